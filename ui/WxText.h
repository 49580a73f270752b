// Conversions between the program's UTF-16 strings and wxString, at the window boundary only.
#pragma once

#include "platform/TextConv.h"

#include <wx/string.h>

#include <string>

inline wxString ToWx(const std::u16string& text) {
    const std::string utf8 = Utf16ToUtf8(text);
    return wxString::FromUTF8(utf8.data(), utf8.size());
}

inline std::u16string FromWx(const wxString& text) {
    const wxScopedCharBuffer utf8 = text.utf8_str();
    return Utf8ToUtf16(std::string_view(utf8.data(), utf8.length()));
}
