// Short names for the UTF-16 <-> UTF-8 conversions the application layer uses for paths and
// window texts; the conversions themselves are the platform's.
#pragma once

#include "platform/TextConv.h"

#include <string>

namespace qolm {

inline std::string ToUtf8(const std::u16string& text) {
    return Utf16ToUtf8(text);
}
inline std::u16string FromUtf8(const std::string& text) {
    return Utf8ToUtf16(text);
}

} // namespace qolm
