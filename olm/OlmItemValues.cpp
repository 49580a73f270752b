/*
 * Turns the text of one XML element, or the children of a list element, into calloc'ed record
 * fields that std::free can release. Each store makes the new copy first and frees the field's old
 * value only after that succeeded, so a missing text or a failed allocation leaves the field as it
 * was. Dates are read through ParseOlmDate, and lists and URLs pass through the ANSI code page.
 */
#include "olm/OlmItemValues.h"

#include "olm/OlmItemReader.h"
#include "platform/TextConv.h"

#include <cstdlib>
#include <cstring>
#include <new>
#include <string>

namespace olm_item {

char* AllocateCopy(const char* bytes, std::size_t length) {
    // calloc of length + 1 zeroes the buffer, so the copy always ends in a terminator; a length of
    // 0 gives a one-byte empty text without any memcpy.
    char* copy = static_cast<char*>(std::calloc(length + 1, 1));
    if (copy && length)
        std::memcpy(copy, bytes, length);
    return copy;
}

bool StoreText(char** field, const char* text, std::size_t* length) {
    if (!text)
        return false;
    const std::size_t size = std::strlen(text);
    char* copy = AllocateCopy(text, size);
    if (!copy)
        return false;
    std::free(*field);
    *field = copy;
    if (length)
        *length = size;
    return true;
}

void CopyElementText(const TiXmlElement* element, char** field) {
    StoreText(field, ElementText(element));
}

void CopyElementText(const TiXmlElement* element, char** field, std::uint64_t* length) {
    std::size_t size = 0;
    // The length is written only when the text was stored, so an element without text leaves both
    // the field and its length unchanged.
    if (StoreText(field, ElementText(element), &size))
        *length = size;
}

void CopyElementText(const TiXmlElement* element, char** field, std::uint32_t* length) {
    std::size_t size = 0;
    // The byte count is cut to the 32 bits of this length field.
    if (StoreText(field, ElementText(element), &size))
        *length = static_cast<std::uint32_t>(size);
}

std::int32_t ReadNumber(const char* text) {
    // strtoll reads like the 64-bit runtime conversion the item files were made for: blanks, a
    // sign, digits, and saturation when the digits do not fit.
    const long long value = std::strtoll(text, nullptr, 10);
    // Casting through unsigned keeps the low 32 bits: "4294967297" gives 1, "-1" gives -1, and a
    // text that saturates to LLONG_MAX also gives -1.
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(static_cast<std::uint64_t>(value)));
}

void CopyElementNumber(const TiXmlElement* element, std::int32_t* field) {
    if (const char* text = ElementText(element))
        *field = ReadNumber(text);
}

void CopyElementDate(const TiXmlElement* element, FILETIME** field) {
    const char* text = ElementText(element);
    if (!text)
        return;
    // The text is decoded through the ANSI code page before it is read as a date.
    const std::optional<FILETIME> date = COlmItemReader::ParseOlmDate(AnsiToUtf16(text));
    if (!date)
        return;
    auto* copy = static_cast<FILETIME*>(std::calloc(1, sizeof(FILETIME)));
    if (!copy)
        return;
    *copy = *date;
    std::free(*field);
    *field = copy;
}

namespace {

const char* AttributeOrEmpty(const TiXmlElement* element, const char* name) {
    const char* value = element->Attribute(name);
    return value ? value : "";
}

// Builds a list text from the children of list: each child's item (appended by appendItem through
// the ANSI code page) followed by ",", trailing commas removed, and stores it back through the
// same code page. A list too long to build leaves the field as it was.
template <typename AppendItem>
void StoreList(const TiXmlElement* list, char** field, AppendItem appendItem) {
    try {
        std::u16string text;
        for (const TiXmlElement* child = list->FirstChildElement(); child;
             child = child->NextSiblingElement()) {
            appendItem(text, child);
            text += u',';
        }
        // Every item is followed by a comma, and empty items at the end leave theirs as well, so
        // all trailing commas go: categories "A", "", "" build "A,,," and are stored as "A".
        while (!text.empty() && text.back() == u',')
            text.pop_back();
        const std::string bytes = Utf16ToAnsi(text);
        if (char* copy = AllocateCopy(bytes.data(), bytes.size())) {
            std::free(*field);
            *field = copy;
        }
    } catch (const std::bad_alloc&) {
    }
}

} // namespace

void StoreAddressList(const TiXmlElement* list, char** field) {
    StoreList(list, field, [](std::u16string& text, const TiXmlElement* child) {
        text += AnsiToUtf16(AttributeOrEmpty(child, "OPFContactEmailAddressName"));
        text += u'<';
        text += AnsiToUtf16(AttributeOrEmpty(child, "OPFContactEmailAddressAddress"));
        text += u'>';
    });
}

void StoreCategoryList(const TiXmlElement* list, char** field) {
    StoreList(list, field, [](std::u16string& text, const TiXmlElement* child) {
        text += AnsiToUtf16(AttributeOrEmpty(child, "OPFCategoryCopyName"));
    });
}

void StoreAnsiRoundTrip(const char* text, char** field) {
    try {
        // A bad_alloc while converting, like a failed copy, leaves *field as it was.
        const std::string bytes = Utf16ToAnsi(AnsiToUtf16(text));
        if (char* copy = AllocateCopy(bytes.data(), bytes.size())) {
            std::free(*field);
            *field = copy;
        }
    } catch (const std::bad_alloc&) {
    }
}

} // namespace olm_item
