// Helpers for the item reader's tests: item XML handed over the way the archive reader hands it.
#pragma once

#include "olm/OlmItemReader.h"
#include "tests/platform/TimeTestSupport.h"
#include "tests/support/WholeFile.h"

#include <cstring>
#include <fstream>
#include <sstream>
#include <string>

namespace item_test {

// A buffer shaped like ReadEntry's: the bytes, then one spare byte, allocated with new[].
inline char* EntryBuffer(const std::string& bytes) {
    char* buffer = new char[bytes.size() + 1];
    std::memcpy(buffer, bytes.data(), bytes.size());
    buffer[bytes.size()] = 'X'; // the parse must terminate the text itself
    return buffer;
}

inline bool Parse(COlmItemReader& reader, const std::string& xml) {
    return reader.ParseBuffer(EntryBuffer(xml), static_cast<std::int32_t>(xml.size()));
}

inline std::string ReadDataFile(const std::string& name) {
    return ReadWholeFile(std::string(QOLM_TEST_DATA_DIR) + "/olm/items/" + name);
}

// The n-th (1-based) element child of the document's root.
inline const TiXmlElement* RootChild(COlmItemReader& reader, int n) {
    const TiXmlElement* child = reader.m_Document.FirstChildElement()->FirstChildElement();
    while (child && --n > 0)
        child = child->NextSiblingElement();
    return child;
}

inline std::string Str(const char* text) {
    return text ? std::string(text) : std::string("<null>");
}

} // namespace item_test
