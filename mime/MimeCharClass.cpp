#include "mime/MimeCharClass.h"

#include <array>
#include <cstddef>

namespace {

// Built at compile time from the class definitions rather than typed out, so that each row can be
// checked against its definition by reading the code.
constexpr std::array<std::uint8_t, 128> MakeCharTable() {
    std::array<std::uint8_t, 128> flags{};
    for (int c = 0; c < 128; ++c) {
        std::uint8_t f = 0;
        if (c < 0x20 || c == 0x7F)
            f |= kMimeCharControl;
        if ((c >= 0x09 && c <= 0x0D) || c == 0x20)
            f |= kMimeCharSpace;
        if ((c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'))
            f |= kMimeCharAlnum;
        if ((c >= 0x21 && c <= 0x2F) || (c >= 0x3A && c <= 0x40) || (c >= 0x5B && c <= 0x60) ||
            (c >= 0x7B && c <= 0x7E))
            f |= kMimeCharPunct;
        if (c == 0x22 || c == 0x28 || c == 0x29 || c == 0x2C || c == 0x2E ||
            (c >= 0x3A && c <= 0x3E) || c == 0x40 || (c >= 0x5B && c <= 0x5D))
            f |= kMimeCharSpecial;
        if ((c >= '0' && c <= '9') || (c >= 'A' && c <= 'F'))
            f |= kMimeCharHexDigit;
        flags[static_cast<std::size_t>(c)] = f;
    }
    return flags;
}

constexpr std::array<std::uint8_t, 128> kCharTable = MakeCharTable();

} // namespace

std::uint8_t MimeCharFlags(unsigned char c) {
    return (c & 0x80) ? 0 : kCharTable[c];
}
