#include "platform/TextConv.h"

#include "tests/support/ArchiveWriter.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>

namespace {

struct Utf8Case {
    const char* name;
    std::string utf8;
    std::u16string utf16;
};

// Well-formed input and each kind of ill-formed piece, with what the Windows decoder makes of it.
const Utf8Case kUtf8Cases[] = {
    {"empty", "", u""},
    {"ascii", "Hello", u"Hello"},
    {"two-byte", "caf\xC3\xA9", u"caf\u00E9"},
    {"three-byte", "\xE6\x97\xA5\xE6\x9C\xAC", u"\u65E5\u672C"},
    {"four-byte", "\xF0\x9F\x98\x80", u"\U0001F600"},
    {"embedded NUL kept", std::string("a\0b", 3), std::u16string(u"a\0b", 3)},
    {"stray continuation",
     "a\x80"
     "b",
     u"a\uFFFD"
     "b"},
    {"truncated three-byte is one piece",
     "\xE2\x82"
     "x",
     u"\uFFFD"
     "x"},
    {"truncated at the end", "x\xF0\x9F\x98", u"x\uFFFD"},
    {"overlong two-byte lead", "\xC0\x80", u"\uFFFD\uFFFD"},
    {"overlong three-byte", "\xE0\x80\x80", u"\uFFFD\uFFFD\uFFFD"},
    {"surrogate encoded", "\xED\xA0\x80", u"\uFFFD\uFFFD\uFFFD"},
    {"above U+10FFFF", "\xF4\x90\x80\x80", u"\uFFFD\uFFFD\uFFFD\uFFFD"},
    {"invalid lead F5",
     "\xF5"
     "a",
     u"\uFFFD"
     "a"},
    {"latin-1 byte alone", "\xE9t\xE9", u"\uFFFDt\uFFFD"},
};

TEST(TextConvTest, Utf8ToUtf16DecodesAndReplacesIllFormedPieces) {
    for (const auto& c : kUtf8Cases)
        EXPECT_EQ(Utf8ToUtf16(c.utf8), c.utf16) << c.name;
}

TEST(TextConvTest, Utf8CodeUnitCountMatchesDecodedLengthPlusTerminator) {
    for (const auto& c : kUtf8Cases) {
        if (c.utf8.find('\0') != std::string::npos)
            continue; // the count stops at the first NUL, like the decoder it stands for
        EXPECT_EQ(Utf8CodeUnitCount(c.utf8.c_str()), c.utf16.size() + 1) << c.name;
    }
    EXPECT_EQ(Utf8CodeUnitCount(nullptr), 0u);
    // Stops at the first NUL.
    EXPECT_EQ(Utf8CodeUnitCount("ab\0cd"), 3u);
    // Plain ASCII and pure Latin-1 bytes: the length comparison the item reader makes.
    EXPECT_EQ(Utf8CodeUnitCount("abc"), 4u);
    EXPECT_EQ(Utf8CodeUnitCount("\xE9\xE8"), 3u);
    EXPECT_EQ(Utf8CodeUnitCount("\xC3\xA9"), 2u);
}

TEST(TextConvTest, WellFormedUtf8IsExactlyWhatDecodesAndEncodesBackUnchanged) {
    for (const auto& c : kUtf8Cases) {
        if (c.utf8.find('\0') != std::string::npos)
            continue; // the test stops at the first NUL
        EXPECT_EQ(IsWellFormedUtf8(c.utf8.c_str()), Utf16ToUtf8(Utf8ToUtf16(c.utf8)) == c.utf8)
            << c.name;
    }
    EXPECT_TRUE(IsWellFormedUtf8("\xEF\xBF\xBD")) << "a U+FFFD of the text's own";
    // Bytes with their length: a NUL among them is a character, the end is where they end.
    EXPECT_TRUE(IsWellFormedUtf8(std::string_view("a\0\xC3\xA9", 4)));
    EXPECT_FALSE(IsWellFormedUtf8(std::string_view("\xC3\xA9", 1)));
    EXPECT_FALSE(IsWellFormedUtf8("\xF4\x8F\xBF")) << "cut short by the terminator";
}

TEST(TextConvTest, WidenedBytesAreDecodedExactlyWhenTheyAreWellFormedUtf8) {
    for (const auto& c : kUtf8Cases) {
        const bool wellFormed = IsWellFormedUtf8(std::string_view(c.utf8));
        EXPECT_EQ(DecodeWidenedUtf8(WidenedName(c.utf8)),
                  wellFormed ? c.utf16 : WidenedName(c.utf8))
            << c.name;
    }
    // Folder names of a German, a Japanese and a Hebrew export; a name from a Latin-1 zipper;
    // a text that holds no bytes.
    const struct {
        const char* name;
        std::string bytes;
        std::u16string shown;
    } names[] = {
        {"german",
         "Entw\xC3\xBC"
         "rfe",
         u"Entw\u00FCrfe"},
        {"japanese", "\xE5\x8F\x97\xE4\xBF\xA1\xE3\x83\x88\xE3\x83\xAC\xE3\x82\xA4",
         u"\u53D7\u4FE1\u30C8\u30EC\u30A4"},
        {"hebrew",
         "\xD7\xAA\xD7\x99\xD7\xA7\xD7\x99\xD7\x99\xD7\x94 "
         "\xD7\x91\xD7\xA2\xD7\x91\xD7\xA8\xD7\x99\xD7\xAA",
         u"\u05EA\u05D9\u05E7\u05D9\u05D9\u05D4 \u05D1\u05E2\u05D1\u05E8\u05D9\u05EA"},
        {"latin-1 e acute", "Caf\xE9/", u"Caf\u00E9/"},
        {"utf-8 cut at the end", "Caf\xC3", u"Caf\u00C3"},
    };
    for (const auto& n : names)
        EXPECT_EQ(DecodeWidenedUtf8(WidenedName(n.bytes)), n.shown) << n.name;
    EXPECT_EQ(DecodeWidenedUtf8(u"\u53D7\u00C3\u00A9"), u"\u53D7\u00C3\u00A9");
    EXPECT_EQ(DecodeWidenedUtf8(std::u16string(u"a\0\u00C3\u00A9", 4)),
              std::u16string(u"a\0\u00E9", 3));
}

TEST(TextConvTest, Utf16ToUtf8RoundTripsAndReplacesLoneSurrogates) {
    for (const auto& c : kUtf8Cases) {
        if (c.utf16.find(u'\uFFFD') == std::u16string::npos) {
            EXPECT_EQ(Utf16ToUtf8(c.utf16), c.utf8) << c.name;
        }
    }
    EXPECT_EQ(Utf16ToUtf8(u"a\xD800"
                          "b"),
              "a\xEF\xBF\xBD"
              "b");
    EXPECT_EQ(Utf16ToUtf8(std::u16string(1, char16_t(0xDC00))), "\xEF\xBF\xBD");
}

TEST(TextConvTest, AnsiIsWindows1252) {
    EXPECT_EQ(AnsiToUtf16("A\x80\x99\xE9\xFF"), u"A\u20AC\u2122\u00E9\u00FF");
    EXPECT_EQ(Utf16ToAnsi(u"A\u20AC\u2122\u00E9\u00FF"), "A\x80\x99\xE9\xFF");
    // The five undefined bytes map to the C1 controls of the same value.
    EXPECT_EQ(AnsiToUtf16("\x81\x8D\x8F\x90\x9D"), u"\u0081\u008D\u008F\u0090\u009D");
    // Code points without a byte become one '?' each.
    EXPECT_EQ(Utf16ToAnsi(u"\u65E5x\U0001F600\u0080"), "?x??");
}

TEST(TextConvTest, EveryByteSurvivesTheAnsiRoundTrip) {
    std::string all;
    for (int b = 0; b < 256; ++b)
        all.push_back(static_cast<char>(b));
    const std::u16string wide = AnsiToUtf16(all);
    ASSERT_EQ(wide.size(), 256u);
    EXPECT_EQ(Utf16ToAnsi(wide), all);
    EXPECT_EQ(Utf16ToMultiByte(CP_ACP, MultiByteToUtf16(CP_ACP, all)), all);
    EXPECT_EQ(Utf16ToMultiByte(CP_WINDOWS_1252, MultiByteToUtf16(CP_WINDOWS_1252, all)), all);
}

TEST(TextConvTest, SurrogateTestsAtTheEdgesOfTheirRanges) {
    struct Case {
        char32_t unit;
        bool lead;
        bool trail;
    };
    const Case cases[] = {
        {0xD7FF, false, false}, {0xD800, true, false},   {0xDBFF, true, false},
        {0xDC00, false, true},  {0xDFFF, false, true},   {0xE000, false, false},
        {0x0000, false, false}, {0x1D800, false, false}, {0x10DC00, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<unsigned>(c.unit));
        EXPECT_EQ(IsLeadSurrogate(c.unit), c.lead);
        EXPECT_EQ(IsTrailSurrogate(c.unit), c.trail);
        EXPECT_EQ(IsSurrogate(c.unit), c.lead || c.trail);
    }
    EXPECT_EQ(SurrogatePairCodePoint(0xD800, 0xDC00), U'\U00010000');
    EXPECT_EQ(SurrogatePairCodePoint(0xD83D, 0xDE00), U'\U0001F600');
    EXPECT_EQ(SurrogatePairCodePoint(0xDBFF, 0xDFFF), U'\U0010FFFF');
}

TEST(TextConvTest, AsciiCaseFoldLeavesEverythingButAsciiLetters) {
    // The units next to the letters, and letters past ASCII whose case Latin-1 would fold.
    EXPECT_EQ(FoldAsciiCase(std::u16string(u"@AZ[`az{\u00C0\u00C9\u0130\u0410")),
              u"@az[`az{\u00C0\u00C9\u0130\u0410");
    EXPECT_EQ(FoldAsciiCase(std::string("@AZ[`az{\xC0\xC9\xDE")), "@az[`az{\xC0\xC9\xDE");

    struct Case {
        std::u16string_view a, b;
        bool equal;
    };
    const Case cases[] = {
        {u"OLM", u"olm", true},   {u"Sent Items", u"sENT iTEMS", true},
        {u"", u"", true},         {u"olm", u"olm ", false},
        {u"olm ", u"olm", false}, {u"\u00C9T\u00C9", u"\u00E9t\u00E9", false},
        {u"@", u"`", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(Utf16ToUtf8(c.a) + " / " + Utf16ToUtf8(c.b));
        EXPECT_EQ(EqualsIgnoringAsciiCase(c.a, c.b), c.equal);
        EXPECT_EQ(EqualsIgnoringAsciiCase(Utf16ToAnsi(c.a), Utf16ToAnsi(c.b)), c.equal);
    }
}

TEST(TextConvTest, CodePageDispatch) {
    EXPECT_EQ(MultiByteToUtf16(CP_UTF8, "\xC3\xA9"), u"\u00E9");
    EXPECT_EQ(MultiByteToUtf16(CP_ACP, "\xC3\xA9"), u"\u00C3\u00A9");
    EXPECT_EQ(Utf16ToMultiByte(CP_UTF8, u"\u00E9"), "\xC3\xA9");
    EXPECT_EQ(Utf16ToMultiByte(CP_ACP, u"\u00E9"), "\xE9");
}

} // namespace

TEST(TextConvTest, StartsWithNoCaseFoldsAsciiLettersOnly) {
    struct Case {
        std::string_view text;
        std::size_t pos;
        std::string_view prefix;
        bool starts;
    };
    const Case cases[] = {
        {"UTF-8", 0, "utf-8", true},
        {"utf8", 0, "UTF8", true},
        {"<?XML version", 0, "<?xml", true},
        {"x cid:part", 2, "CID", true},
        {"cid", 0, "cid:", false},        // the text ends first
        {"cid", 3, "", true},             // the empty prefix at the very end
        {"cid", 4, "", false},            // a position past the end
        {"cid", 7, "c", false},           // far past it
        {"\xC9T\xC9", 0, "\xE9t", false}, // Latin-1 letters keep their case
        {"@BC", 0, "`bc", false},         // the units beside the letters are no letters
        {"[", 0, "{", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.text) + " @" + std::to_string(c.pos) + " " +
                     std::string(c.prefix));
        EXPECT_EQ(StartsWithNoCase(c.text, c.pos, c.prefix), c.starts);
        std::wstring wide(c.text.begin(), c.text.end());
        for (wchar_t& unit : wide)
            unit = static_cast<unsigned char>(unit);
        EXPECT_EQ(StartsWithNoCase(std::wstring_view(wide), c.pos, c.prefix), c.starts);
        if (c.pos == 0) {
            const std::string terminated(c.text);
            EXPECT_EQ(StartsWithNoCase(terminated.c_str(), c.prefix), c.starts);
        }
    }
    // Wide text past Latin-1 matches no ASCII prefix by its low byte.
    EXPECT_FALSE(StartsWithNoCase(std::wstring_view(L"\u0143ID"), 0, "CID"));
    // The NUL-terminated form stops at the NUL, also where the prefix goes on.
    EXPECT_FALSE(StartsWithNoCase("ut", "utf-8"));
    const char embedded[] = {'u', 't', '\0', 'f'};
    EXPECT_FALSE(StartsWithNoCase(embedded, "ut f"));
}

TEST(TextConvTest, TrimBlanksCutsBlanksAndLineEndsAtBothEnds) {
    struct Case {
        std::u16string_view text;
        std::u16string_view trimmed;
    };
    const Case cases[] = {
        {u"  /home/mail  ", u"/home/mail"},
        {u"\t\r\n\v\f/a b\f\v\n\r\t", u"/a b"},
        {u"a \t b", u"a \t b"},
        {u"", u""},
        {u" \t\r\n ", u""},
        {u"\u00A0x\u00A0", u"\u00A0x\u00A0"}, // a no-break space is no blank of a path
        {u"\u3000x", u"\u3000x"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(Utf16ToUtf8(c.text));
        EXPECT_EQ(TrimBlanks(c.text), c.trimmed);
        EXPECT_EQ(TrimBlanks(Utf16ToUtf8(c.text)), Utf16ToUtf8(c.trimmed));
    }
}

TEST(TextConvTest, AsciiLettersAndDigitsWhateverTheLocale) {
    struct Case {
        char32_t c;
        bool letter;
        bool digit;
    };
    const Case cases[] = {
        {U'a', true, false},    {U'z', true, false},    {U'A', true, false},
        {U'Z', true, false},    {U'0', false, true},    {U'9', false, true},
        {U'@', false, false},   {U'[', false, false},   {U'`', false, false},
        {U'{', false, false},   {U'/', false, false},   {U':', false, false},
        {U'_', false, false},   {0xC9, false, false},   {0xE9, false, false},
        {0x0661, false, false}, {0xFF21, false, false}, {0x10041, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<unsigned>(c.c));
        EXPECT_EQ(IsAsciiLetter(c.c), c.letter);
        EXPECT_EQ(IsAsciiDigit(c.c), c.digit);
    }
}

TEST(TextConvTest, CodePointEndTakesAPairTogetherAndALoneSurrogateAlone) {
    struct Case {
        std::u16string_view text;
        std::size_t at;
        std::size_t end;
    };
    const std::u16string_view smile = u"a\U0001F600b";
    const Case cases[] = {
        {smile, 0, 1},
        {smile, 1, 3}, // the pair
        {smile, 2, 3}, // its trail alone
        {smile, 3, 4},
        {smile.substr(0, 2), 1, 2},    // a lead at the end of the text
        {u"\xD83D\xD83D\xDE00", 0, 1}, // a lead before another lead
        {u"\xD83D\xD83D\xDE00", 1, 3},
        {u"\xDE00\xD83D", 0, 1}, // trail then lead: no pair
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.text.size()) + " @" + std::to_string(c.at));
        EXPECT_EQ(CodePointEnd(c.text, c.at), c.end);
    }
}

TEST(TextConvTest, NamedCharsetDecodesWholeTextOrNothing) {
    struct Case {
        std::string bytes;
        const char* charset;
        bool decoded;
        std::wstring text;
    };
    const Case cases[] = {
        {"\xC1\xD2", "koi8-r", true, L"\x0430\x0440"},
        {"\x82\xA0", "SHIFT_JIS", true, L"\x3042"},
        // A stateful charset: the escape shifts into JIS X 0208 and back.
        {"\x1B$B$\"\x1B(Ba", "iso-2022-jp", true,
         L"\x3042"
         L"a"},
        {std::string("\xFF\xFE\x3D\xD8\x00\xDE", 6), "utf-16", true, L"\U0001F600"},
        {"", "koi8-r", true, L""},
        {"\x82", "shift_jis", false, L""},     // cut short
        {"\xFF\xFF", "shift_jis", false, L""}, // no character of the charset
        {"\x81", "windows-1252", false, L""},  // a byte the code page leaves undefined
        {"abc", "x-no-such-charset", false, L""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.charset) + " " + c.bytes);
        std::wstring text = L"left over";
        EXPECT_EQ(DecodeNamedCharset(c.bytes, c.charset, text), c.decoded);
        EXPECT_EQ(text, c.text);
    }
}
