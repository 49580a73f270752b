// The value conversions the e-mail, note, contact and group mappings share: how one element's text
// or one list element becomes a record field. Internal to the item reader.
#pragma once

#include "platform/DateTime.h"

#include <tinyxml.h>

#include <cstddef>
#include <cstdint>
#include <cstring>

namespace olm_item {

// The element's text as the parser gives it (first child when that is text), or null.
inline const char* ElementText(const TiXmlElement* element) {
    return element->GetText();
}

// A zero-filled malloc'ed copy of length bytes plus a terminator; null when memory runs out.
char* AllocateCopy(const char* bytes, std::size_t length);

// Replaces *field with a copy of text (releasing what it held before, so an element met twice
// leaves no orphan) and gives its byte length. False, with nothing changed, for a null text or
// when the copy cannot be allocated.
bool StoreText(char** field, const char* text, std::size_t* length = nullptr);

// The element's text copied into *field, the length into *length when the text exists.
void CopyElementText(const TiXmlElement* element, char** field);
void CopyElementText(const TiXmlElement* element, char** field, std::uint64_t* length);
void CopyElementText(const TiXmlElement* element, char** field, std::uint32_t* length);

// The decimal value of text as a 64-bit conversion reads it (leading blanks, one sign, digits up
// to the first other character, 0 when there are none; out of range saturates), low 32 bits.
std::int32_t ReadNumber(const char* text);
void CopyElementNumber(const TiXmlElement* element, std::int32_t* field);

// The element's text read as a date into a newly allocated FILETIME in *field (replacing one held
// before). A text that is not a readable date leaves *field as it was.
void CopyElementDate(const TiXmlElement* element, FILETIME** field);

// Lists built from the children of a list element, through the ANSI code page and back:
// address list: name<address>,name<address> (attributes "OPFContactEmailAddressName" and
// "OPFContactEmailAddressAddress"); category list: name,name ("OPFCategoryCopyName"). Trailing
// commas are removed. A list without children stores an empty text.
void StoreAddressList(const TiXmlElement* list, char** field);
void StoreCategoryList(const TiXmlElement* list, char** field);

// A text through the ANSI code page and back, copied into *field (attachment URLs).
void StoreAnsiRoundTrip(const char* text, char** field);

// The row of a mapping table whose element name equals name exactly (case-sensitive), or null.
template <typename Row, std::size_t N>
const Row* FindElementRow(const Row (&table)[N], const char* name) {
    for (const Row& row : table)
        if (std::strcmp(row.name, name) == 0)
            return &row;
    return nullptr;
}

} // namespace olm_item
