#include "app/ShownText.h"

#include "platform/TextConv.h"

#include <gtest/gtest.h>

#include <string>

namespace {

std::string Utf8(const std::u16string& text) {
    return Utf16ToUtf8(text);
}

TEST(ShownLine, CutsToOneLineOfAtMostTheGivenCharacters) {
    struct Case {
        const char* name;
        std::u16string text;
        std::size_t maxChars;
        std::u16string shown;
    } cases[] = {
        {"empty", u"", 5, u""},
        {"shorter", u"abc", 5, u"abc"},
        {"exactly at the limit", u"abcde", 5, u"abcde"},
        {"one past the limit", u"abcdef", 5, u"abcde\u2026"},
        {"far past the limit", std::u16string(300000, u'x'), 3, u"xxx\u2026"},
        {"line ends and tabs as blanks", u"a\nb\tc\rd", 10, u"a b c d"},
        {"a CR LF pair is one blank", u"a\r\nb", 10, u"a b"},
        {"a CR LF pair counts as one character", u"a\r\nbc", 3, u"a b\u2026"},
        {"other breaks",
         u"a\u2028b\u2029c\x85"
         u"d\x7f"
         u"e",
         20, u"a b c d e"},
        {"multibyte letters count one each", u"K\u00f6ln\u00e9", 5, u"K\u00f6ln\u00e9"},
        {"a surrogate pair is one character", u"a\U0001F600b", 2, u"a\U0001F600\u2026"},
        {"a pair at the cut is kept whole", u"ab\U0001F600", 2, u"ab\u2026"},
        {"a lone surrogate is one character",
         u"a\xD800"
         u"bc",
         2, u"a\xD800\u2026"},
        {"nothing but the cut", u"abc", 0, u"\u2026"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Utf8(ShownLine(c.text, c.maxChars)), Utf8(c.shown)) << c.name;
    }
}

TEST(ShownLine, ALongToLineKeepsItsBeginningAndTheLimit) {
    // An e-mail to 5,000 people: its To cell holds some 300 KB.
    std::u16string to;
    for (int i = 0; i < 5000; ++i)
        to += u"Person Surname<person.surname@crowd.example.test>,";
    const std::u16string line = ShownLine(to);
    ASSERT_EQ(line.size(), kShownLineLength + 1);
    EXPECT_EQ(line.substr(0, kShownLineLength), to.substr(0, kShownLineLength));
    EXPECT_EQ(line.back(), kShownCutMark);
}

TEST(ShownText, ShowsTheBeginningAndSaysHowMuchIsLeftOut) {
    struct Case {
        const char* name;
        std::string text;
        std::size_t maxChars;
        std::size_t maxLineChars;
        std::string shown;
    } cases[] = {
        {"empty", "", 10, 10, ""},
        {"shown whole", "one\ntwo\n", 10, 10, "one\ntwo\n"},
        {"exactly at the limit", "abcdefghij", 10, 10, "abcdefghij"},
        {"one past the limit", "abcdefghijk", 10, 20,
         "abcdefghij\n[1 characters of this text are not shown]"},
        {"cut after a line end", "abcd\nefgh", 5, 20,
         "abcd\n[4 characters of this text are not shown]"},
        {"two-byte letters at the cut", "\xC3\xA4\xC3\xB6\xC3\xBC", 2, 20,
         "\xC3\xA4\xC3\xB6\n[1 characters of this text are not shown]"},
        {"four-byte letter at the cut",
         "ab\xF0\x9F\x98\x80"
         "c",
         3, 20, "ab\xF0\x9F\x98\x80\n[1 characters of this text are not shown]"},
        {"a long line cut, the next shown", "abcdefgh\nij", 100, 3,
         "abc\xE2\x80\xA6\nij\n[5 characters of this text are not shown]"},
        {"CR and CR LF end lines", "abcdef\r\nabcdef\rxy", 100, 4,
         "abcd\xE2\x80\xA6\r\nabcd\xE2\x80\xA6\rxy\n[4 characters of this text are not shown]"},
        {"a line exactly at the line limit", "abc\nde", 100, 3, "abc\nde"},
        {"thousands grouped", std::string(1234567, 'x') + "\n", 10, 100,
         "xxxxxxxxxx\n[1,234,558 characters of this text are not shown]"},
        // Stray continuation bytes count at most four to a character, so they cannot hide a
        // long text from the cut; the shown bytes decode as the converter decodes them.
        {"stray continuation bytes", std::string(40, '\x80'), 2, 100,
         "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD"
         "\xEF\xBF\xBD\n[8 characters of this text are not shown]"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Utf8(ShownText(c.text, c.maxChars, c.maxLineChars)), c.shown) << c.name;
    }
}

TEST(ShownText, ANoteOfSixtyMegabytesOnOneLineShowsOneLineOfItsBeginning) {
    std::string note;
    note.reserve(60000000);
    while (note.size() < 60000000)
        note += "note text ";
    const std::u16string shown = ShownText(note.c_str());
    const std::u16string expected = Utf8ToUtf16(note.substr(0, kShownTextLineLength)) +
                                    kShownCutMark + u"\n" +
                                    ShownTextLeftOutLine(note.size() - kShownTextLineLength);
    EXPECT_EQ(shown, expected);
}

TEST(ShownText, ALongTextOfShortLinesShowsItsFirstCharacters) {
    std::string lines;
    while (lines.size() < 3 * kShownTextLength)
        lines += "a line of a note\n";
    const std::u16string shown = ShownText(lines);
    EXPECT_EQ(Utf8(shown), lines.substr(0, kShownTextLength) + "\n" +
                               Utf8(ShownTextLeftOutLine(lines.size() - kShownTextLength)));
}

TEST(ShownText, NullRecordTextShowsEmpty) {
    EXPECT_EQ(ShownText(nullptr), u"");
}

} // namespace
