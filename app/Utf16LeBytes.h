// UTF-16 text as the little-endian bytes that the snapshot, the HTML report and the log file
// hold: each code unit as two bytes, low byte first, whatever the machine's own byte order.
#pragma once

#include <string>
#include <string_view>

namespace qolm {

inline void AppendUtf16Le(std::string& out, std::u16string_view text) {
    out.reserve(out.size() + 2 * text.size());
    for (char16_t unit : text) {
        out.push_back(static_cast<char>(unit & 0xFF));
        out.push_back(static_cast<char>((unit >> 8) & 0xFF));
    }
}

inline std::string Utf16LeBytes(std::u16string_view text) {
    std::string out;
    AppendUtf16Le(out, text);
    return out;
}

} // namespace qolm
