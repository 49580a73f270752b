// The character classes every part of the MIME library uses to classify 7-bit bytes. A byte with
// the high bit set belongs to no class: each test below answers false for it (except IsNonAscii
// and IsTokenChar, which accept it on purpose).
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

// Class flags of the table, one byte per 7-bit character.
constexpr std::uint8_t kMimeCharControl = 0x01;
constexpr std::uint8_t kMimeCharSpace = 0x02;
constexpr std::uint8_t kMimeCharAlnum = 0x04;
constexpr std::uint8_t kMimeCharPunct = 0x10;
constexpr std::uint8_t kMimeCharSpecial = 0x20;
constexpr std::uint8_t kMimeCharHexDigit = 0x40;

// Built at compile time from the class definitions rather than typed out, so that each row can be
// checked against its definition by reading the code.
constexpr std::array<std::uint8_t, 128> MakeMimeCharTable() {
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

// In the header, so that the coders' per-byte tests compile to one table look-up.
inline constexpr std::array<std::uint8_t, 128> kMimeCharTable = MakeMimeCharTable();

// The flags of byte c; 0 for a byte with the high bit set.
inline std::uint8_t MimeCharFlags(unsigned char c) {
    return (c & 0x80) ? 0 : kMimeCharTable[c];
}

inline bool IsNonAscii(unsigned char c) {
    return (c & 0x80) != 0;
}
inline bool IsSpace(unsigned char c) {
    return (MimeCharFlags(c) & kMimeCharSpace) != 0;
}
inline bool IsSpecial(unsigned char c) {
    return (MimeCharFlags(c) & kMimeCharSpecial) != 0;
}
inline bool IsAlnum(unsigned char c) {
    return (MimeCharFlags(c) & kMimeCharAlnum) != 0;
}
inline bool IsHexDigit(unsigned char c) {
    return (MimeCharFlags(c) & kMimeCharHexDigit) != 0;
}
// Bytes that may stand in a token: anything non-ASCII, or above the blank and not special (so
// DEL counts, as it always has for this library).
inline bool IsTokenChar(unsigned char c) {
    return IsNonAscii(c) || (c > 0x20 && !IsSpecial(c));
}
inline bool IsDelimiter(unsigned char c) {
    return IsSpace(c) || IsSpecial(c);
}
