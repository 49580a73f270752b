/*
 * Converts text between UTF-8, UTF-16, Windows-1252 and, through iconv, any named charset, and
 * offers ASCII-only comparisons and trims. DecodeUtf8 turns bytes into code points with U+FFFD for
 * ill-formed pieces, and DecodeUtf16 turns units into code points with U+FFFD for lone surrogates;
 * each converter pairs one of them with an encoder. IsWellFormedUtf8 accepts exactly what
 * DecodeUtf8 decodes without replacement.
 */
#include "platform/TextConv.h"

#include <cerrno>
#include <cstring>

#include <iconv.h>

namespace {

constexpr char32_t kReplacement = 0xFFFD;

// Decodes UTF-8 and hands each code point (U+FFFD for every ill-formed piece) to emit. An
// ill-formed piece is the longest start of a valid sequence that cannot be completed, or a single
// byte that cannot start one: the rule Unicode recommends and the Windows decoder follows.
template <typename Emit> void DecodeUtf8(const unsigned char* s, std::size_t n, Emit emit) {
    std::size_t i = 0;
    while (i < n) {
        const unsigned char b = s[i];
        if (b < 0x80) {
            emit(b);
            ++i;
            continue;
        }
        int need;
        // lo and hi bound the second byte only, which shuts out overlong forms, surrogates and
        // values above U+10FFFF. After that byte the loop resets them to the plain continuation
        // range.
        unsigned char lo = 0x80, hi = 0xBF;
        char32_t cp;
        if (b >= 0xC2 && b <= 0xDF) {
            need = 1;
            cp = b & 0x1F;
        } else if (b >= 0xE0 && b <= 0xEF) {
            need = 2;
            cp = b & 0x0F;
            if (b == 0xE0)
                lo = 0xA0; // overlong below U+0800
            else if (b == 0xED)
                hi = 0x9F; // surrogates
        } else if (b >= 0xF0 && b <= 0xF4) {
            need = 3;
            cp = b & 0x07;
            if (b == 0xF0)
                lo = 0x90; // overlong below U+10000
            else if (b == 0xF4)
                hi = 0x8F; // above U+10FFFF
        } else {
            emit(kReplacement);
            ++i;
            continue;
        }
        std::size_t j = i + 1;
        bool ok = true;
        for (int k = 0; k < need; ++k, ++j) {
            // On a bad or missing byte j stays on it, so one U+FFFD covers the lead and the good
            // bytes before it, and the bad byte is read again as a new start. For example, E2 82
            // 41 gives U+FFFD, then 'A'.
            if (j >= n || s[j] < lo || s[j] > hi) {
                ok = false;
                break;
            }
            // Each continuation byte adds its low six bits: C3 A9 gives (0x03 << 6) | 0x29 = 0xE9.
            cp = (cp << 6) | (s[j] & 0x3F);
            lo = 0x80;
            hi = 0xBF;
        }
        emit(ok ? cp : kReplacement);
        i = j;
    }
}

void AppendUtf16(std::u16string& out, char32_t cp) {
    if (cp < 0x10000) {
        out.push_back(static_cast<char16_t>(cp));
    } else {
        // The code point less 0x10000 is split into two 10-bit halves. For example, U+1F600 gives
        // 0xF600, so the lead is the first lead surrogate plus 0x3D and the trail is the first
        // trail surrogate plus 0x200.
        cp -= 0x10000;
        out.push_back(static_cast<char16_t>(kFirstLeadSurrogate + (cp >> 10)));
        out.push_back(static_cast<char16_t>(kFirstTrailSurrogate + (cp & 0x3FF)));
    }
}

// Windows-1252 bytes 0x80-0x9F. The five bytes the code page leaves undefined map to the C1
// control of the same value, as Windows' own table does, so that no byte is lost.
constexpr char16_t kHigh1252[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,
};

// The byte for a code point, or -1 when Windows-1252 has none.
int To1252(char32_t cp) {
    // Bytes 00 to 7F and A0 to FF stand for the same code points. Only 80 to 9F need the table,
    // which is searched linearly, and anything not found gives -1.
    if (cp < 0x80 || (cp >= 0xA0 && cp <= 0xFF))
        return static_cast<int>(cp);
    for (int i = 0; i < 32; ++i)
        if (kHigh1252[i] == cp)
            return 0x80 + i;
    return -1;
}

// Walks UTF-16 code points; a lone surrogate comes out as U+FFFD.
template <typename Emit> void DecodeUtf16(std::u16string_view s, Emit emit) {
    for (std::size_t i = 0; i < s.size(); ++i) {
        char32_t c = s[i];
        // A pair is joined only when its trail really follows. A lead at the end or before a
        // non-trail unit, and any trail on its own, become U+FFFD.
        if (IsLeadSurrogate(c) && i + 1 < s.size() && IsTrailSurrogate(s[i + 1])) {
            c = SurrogatePairCodePoint(c, s[i + 1]);
            ++i;
        } else if (IsSurrogate(c)) {
            c = kReplacement;
        }
        emit(c);
    }
}

template <typename View> bool EqualsFolded(View a, View b) {
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (FoldAsciiCase(a[i]) != FoldAsciiCase(b[i]))
            return false;
    }
    return true;
}

} // namespace

std::u16string Utf8ToUtf16(std::string_view utf8) {
    std::u16string out;
    // One unit per byte is enough room, because no UTF-8 sequence yields more UTF-16 units than it
    // has bytes.
    out.reserve(utf8.size());
    DecodeUtf8(reinterpret_cast<const unsigned char*>(utf8.data()), utf8.size(),
               [&](char32_t cp) { AppendUtf16(out, cp); });
    return out;
}

std::string Utf16ToUtf8(std::u16string_view utf16) {
    std::string out;
    out.reserve(utf16.size());
    DecodeUtf16(utf16, [&](char32_t c) {
        char bytes[4];
        // Lone surrogates arrive here as U+FFFD, so EncodeUtf8 never writes a surrogate.
        out.append(bytes, EncodeUtf8(c, bytes));
    });
    return out;
}

std::size_t EncodeUtf8(char32_t cp, char* out) {
    // `out` needs room for four bytes. For example, U+20AC takes the three-byte branch and gives
    // E2 82 AC.
    if (cp < 0x80) {
        out[0] = static_cast<char>(cp);
        return 1;
    }
    if (cp < 0x800) {
        out[0] = static_cast<char>(0xC0 | (cp >> 6));
        out[1] = static_cast<char>(0x80 | (cp & 0x3F));
        return 2;
    }
    if (cp < 0x10000) {
        out[0] = static_cast<char>(0xE0 | (cp >> 12));
        out[1] = static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out[2] = static_cast<char>(0x80 | (cp & 0x3F));
        return 3;
    }
    out[0] = static_cast<char>(0xF0 | (cp >> 18));
    out[1] = static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
    out[2] = static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out[3] = static_cast<char>(0x80 | (cp & 0x3F));
    return 4;
}

std::u16string DecimalText(std::uint64_t value) {
    const std::string digits = std::to_string(value);
    return std::u16string(digits.begin(), digits.end());
}

bool EqualsIgnoringAsciiCase(std::string_view a, std::string_view b) {
    return EqualsFolded(a, b);
}

bool EqualsIgnoringAsciiCase(std::u16string_view a, std::u16string_view b) {
    return EqualsFolded(a, b);
}

namespace {

template <typename Unit>
bool StartsWithFolded(std::basic_string_view<Unit> text, std::size_t pos, std::string_view prefix) {
    // The subtraction runs only once pos <= size is known, so it cannot wrap; a pos past the end,
    // or too little text after it, fails without reading.
    if (pos > text.size() || text.size() - pos < prefix.size())
        return false;
    for (std::size_t i = 0; i < prefix.size(); ++i) {
        // Each prefix byte passes through unsigned char, so a byte above 0x7F widens to 0x80 to
        // 0xFF, not to a negative value.
        const Unit wanted = static_cast<Unit>(static_cast<unsigned char>(prefix[i]));
        if (FoldAsciiCase(text[pos + i]) != FoldAsciiCase(wanted))
            return false;
    }
    return true;
}

template <typename Unit> std::basic_string<Unit> TrimmedBlanks(std::basic_string_view<Unit> text) {
    const auto isBlank = [](Unit c) {
        return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\v' || c == '\f';
    };
    std::size_t first = 0;
    std::size_t last = text.size();
    while (first < last && isBlank(text[first]))
        ++first;
    // The test last > first keeps the two scans from crossing, so an all-blank text gives an empty
    // string.
    while (last > first && isBlank(text[last - 1]))
        --last;
    return std::basic_string<Unit>(text.substr(first, last - first));
}

} // namespace

bool StartsWithNoCase(std::string_view text, std::size_t pos, std::string_view prefix) {
    return StartsWithFolded(text, pos, prefix);
}

bool StartsWithNoCase(std::wstring_view text, std::size_t pos, std::string_view prefix) {
    return StartsWithFolded(text, pos, prefix);
}

bool StartsWithNoCase(const char* text, std::string_view prefix) {
    // A NUL byte ends the text; it matches no character of an ASCII prefix.
    std::size_t length = 0;
    // At most prefix.size() bytes are read, stopping at a NUL. A text cut short by a NUL then
    // fails the length test in StartsWithFolded.
    while (length < prefix.size() && text[length] != '\0')
        ++length;
    return StartsWithFolded(std::string_view(text, length), 0, prefix);
}

std::string TrimBlanks(std::string_view text) {
    return TrimmedBlanks(text);
}

std::u16string TrimBlanks(std::u16string_view text) {
    return TrimmedBlanks(text);
}

std::u16string AnsiToUtf16(std::string_view ansi) {
    std::u16string out;
    out.reserve(ansi.size());
    for (char ch : ansi) {
        const unsigned char b = static_cast<unsigned char>(ch);
        out.push_back(b >= 0x80 && b <= 0x9F ? kHigh1252[b - 0x80] : static_cast<char16_t>(b));
    }
    return out;
}

std::string Utf16ToAnsi(std::u16string_view utf16) {
    std::string out;
    out.reserve(utf16.size());
    DecodeUtf16(utf16, [&](char32_t c) {
        const int b = To1252(c);
        // A code point that Windows-1252 lacks becomes '?'. Output is one byte per code point, so
        // a surrogate pair yields a single '?'.
        out.push_back(b < 0 ? '?' : static_cast<char>(b));
    });
    return out;
}

std::u16string MultiByteToUtf16(unsigned codePage, std::string_view bytes) {
    // Any code page other than CP_UTF8 is read as Windows-1252.
    return codePage == CP_UTF8 ? Utf8ToUtf16(bytes) : AnsiToUtf16(bytes);
}

std::string Utf16ToMultiByte(unsigned codePage, std::u16string_view utf16) {
    return codePage == CP_UTF8 ? Utf16ToUtf8(utf16) : Utf16ToAnsi(utf16);
}

std::size_t Utf8CodeUnitCount(const char* s) {
    if (!s)
        return 0;
    // Counts the UTF-16 units of the decoded text plus one for the terminator. For example, a
    // two-byte and a four-byte sequence give 1 + 1 + 2 = 4; null gives 0.
    std::size_t units = 1; // the terminator
    DecodeUtf8(reinterpret_cast<const unsigned char*>(s), std::strlen(s),
               [&](char32_t cp) { units += cp >= 0x10000 ? 2 : 1; });
    return units;
}

bool IsWellFormedUtf8(const char* s) {
    return IsWellFormedUtf8(std::string_view(s));
}

bool IsWellFormedUtf8(std::string_view s) {
    const auto* p = reinterpret_cast<const unsigned char*>(s.data());
    const auto* const end = p + s.size();
    while (p < end) {
        const unsigned char b = *p;
        if (b < 0x80) {
            ++p;
            continue;
        }
        // The same sequences DecodeUtf8 accepts.
        int need;
        unsigned char lo = 0x80, hi = 0xBF;
        if (b >= 0xC2 && b <= 0xDF) {
            need = 1;
        } else if (b >= 0xE0 && b <= 0xEF) {
            need = 2;
            if (b == 0xE0)
                lo = 0xA0;
            else if (b == 0xED)
                hi = 0x9F;
        } else if (b >= 0xF0 && b <= 0xF4) {
            need = 3;
            if (b == 0xF0)
                lo = 0x90;
            else if (b == 0xF4)
                hi = 0x8F;
        } else {
            return false;
        }
        ++p;
        for (int k = 0; k < need; ++k, ++p) {
            if (p == end || *p < lo || *p > hi)
                return false;
            lo = 0x80;
            hi = 0xBF;
        }
    }
    return true;
}

std::u16string DecodeWidenedUtf8(std::u16string_view widened) {
    std::string bytes;
    bytes.reserve(widened.size());
    // Units of at most 0xFF are treated as bytes, widened one to a unit, and decoded as UTF-8 only
    // when they are well formed and not all ASCII. For example, units C3 A9 become U+00E9, while
    // C3 alone comes back unchanged.
    bool ascii = true;
    for (const char16_t unit : widened) {
        if (unit > 0xFF)
            return std::u16string(widened); // not bytes: already a text
        ascii = ascii && unit < 0x80;
        bytes.push_back(static_cast<char>(unit));
    }
    if (ascii || !IsWellFormedUtf8(bytes))
        return std::u16string(widened);
    return Utf8ToUtf16(bytes);
}

bool DecodeNamedCharset(std::string_view bytes, const char* charset, std::wstring& text) {
    text.clear();
    const iconv_t converter = iconv_open("WCHAR_T", charset);
    // A charset that iconv does not know gives (iconv_t)-1 and a false result, with `text` already
    // cleared.
    if (converter == reinterpret_cast<iconv_t>(-1))
        return false;
    // Most charsets give at most a character a byte; the buffer grows for the few that give more.
    // A stateful charset (ISO-2022-JP) owes nothing at the end: the characters it decodes to are
    // stateless, and a sequence cut short is told as one (EINVAL).
    std::wstring out(bytes.size() + 16, L'\0');
    char* in = const_cast<char*>(bytes.data());
    std::size_t inLeft = bytes.size();
    std::size_t produced = 0;
    bool whole = true;
    for (;;) {
        char* at = reinterpret_cast<char*>(out.data() + produced);
        // outLeft counts bytes, as iconv does, while produced counts wide characters. The drop in
        // outLeft over one call is how much that call wrote.
        std::size_t outLeft = (out.size() - produced) * sizeof(wchar_t);
        const std::size_t room = outLeft;
        const std::size_t result = iconv(converter, &in, &inLeft, &at, &outLeft);
        produced += (room - outLeft) / sizeof(wchar_t);
        if (result != static_cast<std::size_t>(-1))
            break;
        if (errno != E2BIG) {
            whole = false; // EILSEQ or EINVAL: not text of this charset
            break;
        }
        // E2BIG means only that `out` is full. `in` and `inLeft` already point past what was
        // converted, so the buffer grows by the bytes left plus 16 and the loop calls iconv again.
        out.resize(out.size() + inLeft + 16);
    }
    iconv_close(converter);
    if (!whole)
        return false;
    out.resize(produced);
    text.swap(out);
    return true;
}
