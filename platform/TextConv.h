// Text conversions between the encodings the program meets: UTF-8 (item XML, file names on disk),
// UTF-16 (what the user sees, entry names, the files the program writes) and the ANSI code page.
// The ANSI code page is Windows-1252 here, whatever the machine's locale: the item records go
// through it and back, and that round trip must keep every byte.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

// Code page numbers, as the conversions below accept them.
constexpr unsigned CP_ACP = 0; // the ANSI code page: Windows-1252
constexpr unsigned CP_WINDOWS_1252 = 1252;
constexpr unsigned CP_UTF8 = 65001;

// UTF-8 to UTF-16. Each ill-formed piece (a maximal subpart of a sequence that cannot complete, a
// stray continuation byte, an overlong form, a surrogate, a value above U+10FFFF) becomes one
// U+FFFD, as the Windows decoder does. Embedded NUL bytes are kept.
std::u16string Utf8ToUtf16(std::string_view utf8);

// UTF-16 to UTF-8. A lone surrogate becomes U+FFFD (EF BF BD).
std::string Utf16ToUtf8(std::u16string_view utf16);

// Writes the UTF-8 of the code point cp (at most U+10FFFF, no surrogate) at out, which has room for
// four bytes; returns how many it wrote (1 to 4).
std::size_t EncodeUtf8(char32_t cp, char* out);

// value in decimal digits, without grouping: the program writes every number of its texts so.
std::u16string DecimalText(std::uint64_t value);

// UTF-16 surrogates: a lead unit (U+D800 ... U+DBFF) followed by a trail unit (U+DC00 ... U+DFFF)
// stand together for one code point past U+FFFF; either alone stands for no character. The tests
// take 32 bits, so a character reference's number is tested as it was read, not cut to a unit.
inline constexpr char32_t kFirstLeadSurrogate = 0xD800;
inline constexpr char32_t kFirstTrailSurrogate = 0xDC00;
inline constexpr char32_t kLastTrailSurrogate = 0xDFFF;
constexpr bool IsLeadSurrogate(char32_t unit) {
    return unit >= kFirstLeadSurrogate && unit < kFirstTrailSurrogate;
}
constexpr bool IsTrailSurrogate(char32_t unit) {
    return unit >= kFirstTrailSurrogate && unit <= kLastTrailSurrogate;
}
constexpr bool IsSurrogate(char32_t unit) {
    return unit >= kFirstLeadSurrogate && unit <= kLastTrailSurrogate;
}
// The code point of a lead and a trail surrogate.
constexpr char32_t SurrogatePairCodePoint(char32_t lead, char32_t trail) {
    return 0x10000 + ((lead - kFirstLeadSurrogate) << 10) + (trail - kFirstTrailSurrogate);
}
// Where the code point that starts at `at` (before the end of text) ends: past a lead surrogate
// and the trail unit after it, otherwise past the one unit, a lone surrogate being a unit alone.
constexpr std::size_t CodePointEnd(std::u16string_view text, std::size_t at) {
    return IsLeadSurrogate(text[at]) && at + 1 < text.size() && IsTrailSurrogate(text[at + 1])
               ? at + 2
               : at + 1;
}

// Letter case of the ASCII letters A-Z alone: the names the program compares without regard to
// case (file extensions, folder names, MIME names, tag names) are ASCII by nature, and a byte or
// unit past ASCII stays as it is whatever the locale.
constexpr char FoldAsciiCase(char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}
constexpr char16_t FoldAsciiCase(char16_t c) {
    return c >= u'A' && c <= u'Z' ? static_cast<char16_t>(c - u'A' + u'a') : c;
}
constexpr wchar_t FoldAsciiCase(wchar_t c) {
    return c >= L'A' && c <= L'Z' ? static_cast<wchar_t>(c - L'A' + L'a') : c;
}
inline std::string FoldAsciiCase(std::string text) {
    for (char& c : text)
        c = FoldAsciiCase(c);
    return text;
}
inline std::u16string FoldAsciiCase(std::u16string text) {
    for (char16_t& c : text)
        c = FoldAsciiCase(c);
    return text;
}
bool EqualsIgnoringAsciiCase(std::string_view a, std::string_view b);
bool EqualsIgnoringAsciiCase(std::u16string_view a, std::u16string_view b);
// Whether `text` holds `prefix` (ASCII) at `pos`, letter case of A-Z aside; false when it runs
// past the end of text, or pos does. The NUL-terminated form reads text no further than the
// prefix.
bool StartsWithNoCase(std::string_view text, std::size_t pos, std::string_view prefix);
bool StartsWithNoCase(std::wstring_view text, std::size_t pos, std::string_view prefix);
bool StartsWithNoCase(const char* text, std::string_view prefix);

// The ASCII letters and digits alone, whatever the locale: the letters of names in markup and
// headers, which a locale's own letters must not join.
constexpr bool IsAsciiLetter(char32_t c) {
    return (c >= U'a' && c <= U'z') || (c >= U'A' && c <= U'Z');
}
constexpr bool IsAsciiDigit(char32_t c) {
    return c >= U'0' && c <= U'9';
}

// text without the blanks (space, tab, CR, LF, vertical tab, form feed) at either end.
std::string TrimBlanks(std::string_view text);
std::u16string TrimBlanks(std::u16string_view text);

// Whether part occurs in text (case-sensitive).
inline bool Contains(std::u16string_view text, std::u16string_view part) {
    return text.find(part) != std::u16string_view::npos;
}

// Windows-1252 to UTF-16 and back. Every byte has a code unit: the five bytes 1252 leaves
// undefined (81, 8D, 8F, 90, 9D) become U+0081 ... U+009D, so any byte string survives the round
// trip. A code point that has no byte becomes '?' (one per code point).
std::u16string AnsiToUtf16(std::string_view ansi);
std::string Utf16ToAnsi(std::u16string_view utf16);

// The same by code page number (CP_ACP, CP_WINDOWS_1252 or CP_UTF8; any other is taken as CP_ACP).
std::u16string MultiByteToUtf16(unsigned codePage, std::string_view bytes);
std::string Utf16ToMultiByte(unsigned codePage, std::u16string_view utf16);

// The number of UTF-16 code units that decoding the NUL-terminated UTF-8 string s yields, its
// terminator included: what MultiByteToWideChar(CP_UTF8, 0, s, -1, NULL, 0) answers. Ill-formed
// pieces count one unit each (their U+FFFD), code points above U+FFFF two. A null s counts 0.
std::size_t Utf8CodeUnitCount(const char* s);

// Whether the NUL-terminated UTF-8 string s has no ill-formed piece: exactly when decoding it and
// encoding it again gives back the same bytes.
bool IsWellFormedUtf8(const char* s);
// The same for the bytes of s, every NUL byte among them taken as the character U+0000.
bool IsWellFormedUtf8(std::string_view s);

// A text of bytes, each widened to the code unit of its value (as archive member names are kept:
// a name is compared and stored byte for byte), as it is meant to be read: decoded from UTF-8 when
// its bytes are well-formed UTF-8 and not all ASCII, otherwise unchanged, each byte the character
// of its value. A text holding a unit above U+00FF is no such text and comes back unchanged.
//
// The ZIP flag that marks a name as UTF-8 (general-purpose bit 11) is not asked for: the Mac's
// export sets it on every member, but a snapshot keeps no flags, and its folders must read as the
// scan's did. Nothing is lost by going without it: bytes of another code page (a cp437 or Latin-1
// zipper's) all but never form well-formed UTF-8 by chance (their accented letters would have to
// stand in exact lead-and-continuation pairs, as "Ã©" does), and a name that does not keeps its
// bytes as they always showed.
std::u16string DecodeWidenedUtf8(std::u16string_view widened);

// bytes decoded from the charset of that name by the C library's converter (the names and tables
// of glibc's iconv, as a mail charset parameter gives them); false when the library knows no such
// charset, or when a byte sequence is illegal, unassigned or cut short at the end: such text is
// no text of that charset, and the caller decides what to show instead.
bool DecodeNamedCharset(std::string_view bytes, const char* charset, std::wstring& text);
