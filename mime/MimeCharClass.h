// The character classes every part of the MIME library uses to classify 7-bit bytes. A byte with
// the high bit set belongs to no class: each test below answers false for it (except IsNonAscii
// and IsTokenChar, which accept it on purpose).
#pragma once

#include <cstdint>

// Class flags of the table, one byte per 7-bit character.
constexpr std::uint8_t kMimeCharControl = 0x01;
constexpr std::uint8_t kMimeCharSpace = 0x02;
constexpr std::uint8_t kMimeCharAlnum = 0x04;
constexpr std::uint8_t kMimeCharPunct = 0x10;
constexpr std::uint8_t kMimeCharSpecial = 0x20;
constexpr std::uint8_t kMimeCharHexDigit = 0x40;

// The flags of byte c; 0 for a byte with the high bit set.
std::uint8_t MimeCharFlags(unsigned char c);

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
