// Conversions between the program's UTF-16 strings and wxString, at the window boundary only.
#pragma once

#include "platform/NativeName.h"
#include "platform/TextConv.h"

#include <wx/strconv.h>
#include <wx/string.h>

#include <string>

// Text to be shown (captions, cells, messages). Never a path: a byte of a file name that is not
// UTF-8 becomes U+FFFD here, and the path would then name a file that does not exist; paths go
// through ToWxPath.
inline wxString ToWxText(const std::u16string& text) {
    const std::string utf8 = Utf16ToUtf8(text);
    return wxString::FromUTF8(utf8.data(), utf8.size());
}

inline std::u16string FromWx(const wxString& text) {
    const wxScopedCharBuffer utf8 = text.utf8_str();
    return Utf8ToUtf16(std::string_view(utf8.data(), utf8.length()));
}

// A path for the toolkit, and back to the bytes the file system names it with: the toolkit keeps
// a byte of a file name that is not UTF-8 as a character of its own (its file-name conversion).
inline wxString ToWxPath(const std::u16string& path) {
    const std::string bytes = Utf16ToNativeName(path);
    return wxString(bytes.data(), *wxConvFileName, bytes.size());
}

inline std::string WxPathBytes(const wxString& path) {
    const wxCharBuffer bytes = path.fn_str();
    return bytes.data() ? std::string(bytes.data(), bytes.length()) : std::string();
}
