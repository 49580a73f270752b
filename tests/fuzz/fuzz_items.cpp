// Fuzz target: an item XML file as the archive reader hands it over (a buffer one byte longer than
// the member), parsed by ParseBuffer and mapped as an e-mail, and each root child as a note, a
// contact and a contact group by ordinal, then released and cleared, as the listing and the
// preview do.
//
// Also checks the nesting scan against TinyXML itself: whatever tree TinyXML built, the scan must
// never have judged the text shallower than that tree (or deep inputs could reach TinyXML's
// recursion unbounded).
#include "olm/OlmItemReader.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

int Depth(const TiXmlNode* node) {
    int deepest = 0;
    for (const TiXmlElement* child = node->FirstChildElement(); child;
         child = child->NextSiblingElement()) {
        const int depth = 1 + Depth(child);
        if (depth > deepest)
            deepest = depth;
    }
    return deepest;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size > (1u << 22))
        return 0;
    COlmItemReader reader;
    char* buffer = new char[size + 1];
    if (size)
        std::memcpy(buffer, data, size);
    buffer[size] = 'X';
    reader.ParseBuffer(buffer, static_cast<std::int32_t>(size));

    const int depth = Depth(&reader.m_Document);
    if (depth > kMaxXmlElementDepth) {
        std::fprintf(stderr, "document of depth %d passed the nesting bound\n", depth);
        std::abort();
    }
    if (depth > 0) {
        std::string text(reinterpret_cast<const char*>(data), size);
        text.resize(std::strlen(text.c_str()));
        NormalizeLineEnds(text.data());
        if (XmlNestingWithin(text.c_str(), depth - 1)) {
            std::fprintf(stderr, "nesting scan saw less than depth %d\n", depth);
            std::abort();
        }
    }

    reader.FreeMailRecord(reader.ReadMailItem());
    if (const TiXmlElement* root = reader.m_Document.FirstChildElement()) {
        for (const TiXmlElement* child = root->FirstChildElement(); child;
             child = child->NextSiblingElement()) {
            std::memset(&reader.m_MailRecord, 0, sizeof reader.m_MailRecord);
            reader.ReadNoteItem(child);
            reader.FreeMailRecord(&reader.m_MailRecord);
            std::memset(&reader.m_ContactRecord, 0, sizeof reader.m_ContactRecord);
            reader.ReadContactItem(child);
            reader.FreeContactRecord(&reader.m_ContactRecord);
            std::memset(&reader.m_ContactRecord, 0, sizeof reader.m_ContactRecord);
            reader.ReadGroupItem(child);
            reader.FreeContactRecord(&reader.m_ContactRecord);
        }
    }
    reader.ClearDocument();
    return 0;
}
