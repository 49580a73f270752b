/*
 * Checks the functions that fit text to the screen. ShownLine turns line ends, tabs and other
 * breaks into blanks, drops direction embeddings, overrides and isolates, keeps a few code points
 * of each cluster, and cuts after a count of characters with kShownCutMark. ShownText takes UTF-8
 * and keeps the beginning of a text. It cuts each long line with the mark and ends with a line
 * from ShownTextLeftOutLine that counts what it left out. ShownFileName also drops the direction
 * marks that ShownLine keeps. The limits come from the header's constants, so these tests follow a
 * changed figure.
 */
#include "app/ShownText.h"

#include "platform/TextConv.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// ShownLine and ShownText give UTF-16, while some expectations are written as UTF-8 bytes, so
// every comparison here is made in UTF-8.
std::string Utf8(const std::u16string& text) {
    return Utf16ToUtf8(text);
}

// Counts are of code points. A surrogate pair, a lone surrogate and a CR LF pair each take one
// place, and a pair is never split at the cut. With a limit of 5, 'abcdef' keeps five letters and
// the mark. With 0, only the mark is left. Text within the limit gets no mark.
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

// With no limit given, ShownLine cuts at kShownLineLength. Here 5,000 pieces of 50 ASCII units
// make 250,000 units, of which the first kShownLineLength are kept, followed by the mark.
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

// maxChars bounds the whole text and maxLineChars bounds each line; a cut line keeps its own line
// end after the mark. The count covers everything not shown, including the tails of cut lines. So
// 'abcdefgh\nij' with a line limit of 3 leaves out 'defgh', which is 5. Likewise 1,234,567 letters
// and a newline with a limit of 10 leave out 1,234,558. A newline goes before the count line only
// when the kept text lacks one, as the 'abcd\n' case shows.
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
         "abcdefghij\n[1 character of this text is not shown]"},
        {"cut after a line end", "abcd\nefgh", 5, 20,
         "abcd\n[4 characters of this text are not shown]"},
        {"two-byte letters at the cut", "\xC3\xA4\xC3\xB6\xC3\xBC", 2, 20,
         "\xC3\xA4\xC3\xB6\n[1 character of this text is not shown]"},
        {"four-byte letter at the cut",
         "ab\xF0\x9F\x98\x80"
         "c",
         3, 20, "ab\xF0\x9F\x98\x80\n[1 character of this text is not shown]"},
        {"a long line cut, the next shown", "abcdefgh\nij", 100, 3,
         "abc\xE2\x80\xA6\nij\n[5 characters of this text are not shown]"},
        {"CR and CR LF end lines", "abcdef\r\nabcdef\rxy", 100, 4,
         "abcd\xE2\x80\xA6\r\nabcd\xE2\x80\xA6\rxy\n[4 characters of this text are not shown]"},
        {"a line exactly at the line limit", "abc\nde", 100, 3, "abc\nde"},
        {"numbers written without grouping", std::string(1234567, 'x') + "\n", 10, 100,
         "xxxxxxxxxx\n[1234558 characters of this text are not shown]"},
        // Stray continuation bytes count at most four to a character, so they cannot hide a
        // long text from the cut; the shown bytes decode as the converter decodes them.
        {"stray continuation bytes", std::string(40, '\x80'), 2, 100,
         "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD"
         "\xEF\xBF\xBD\n[8 characters of this text are not shown]"},
    };
    // In the stray-bytes case, 40 bytes count as 10 characters: the 2 kept take 8 bytes, and the
    // other 32 bytes are reported as 8 characters.
    for (const Case& c : cases) {
        EXPECT_EQ(Utf8(ShownText(c.text, c.maxChars, c.maxLineChars)), c.shown) << c.name;
    }
}

// The note is one ASCII line, so kShownTextLineLength cuts before the text limit is reached, and
// the count is the byte count minus the kept line.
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

// Lines of 17 bytes stay under the line limit, so only kShownTextLength cuts; the text runs to
// three times that length.
TEST(ShownText, ALongTextOfShortLinesShowsItsFirstCharacters) {
    std::string lines;
    while (lines.size() < 3 * kShownTextLength)
        lines += "a line of a note\n";
    const std::u16string shown = ShownText(lines);
    // The '\n' is written here because the cut falls inside a line: the stated 262,144 is 15,420
    // lines of 17 bytes plus 4 bytes more.
    EXPECT_EQ(Utf8(shown), lines.substr(0, kShownTextLength) + "\n" +
                               Utf8(ShownTextLeftOutLine(lines.size() - kShownTextLength)));
}

TEST(ShownText, NullRecordTextShowsEmpty) {
    EXPECT_EQ(ShownText(nullptr), u"");
}

std::u16string Repeated(std::u16string_view piece, std::size_t count) {
    std::u16string text;
    for (std::size_t i = 0; i < count; ++i)
        text += piece;
    return text;
}

// A letter followed by thousands of marks is one cluster, which the toolkit shapes as one piece,
// at a cost that grows with the square of its length.
TEST(ShownLine, KeepsAFewCodePointsOfEachCluster) {
    // kept is the most code points shown of one cluster. The rest of that cluster is dropped,
    // including the vowel after 100 leading jamo, while the next cluster starts afresh.
    const std::size_t kept = kShownClusterLength;
    struct Case {
        const char* name;
        std::u16string text;
        std::u16string shown;
    } cases[] = {
        {"combining accents on one letter", u"a" + Repeated(u"\u0301", 100) + u"bc",
         u"a" + Repeated(u"\u0301", kept - 1) + u"bc"},
        {"marks of several kinds", u"x" + Repeated(u"\u0301\u0316\u0360", 50),
         u"x" + Repeated(u"\u0301\u0316\u0360", 50).substr(0, kept - 1)},
        {"marks without a letter", Repeated(u"\u0301", 100), Repeated(u"\u0301", kept)},
        {"vowel signs that are not combining", u"\u0915" + Repeated(u"\u093E", 100),
         u"\u0915" + Repeated(u"\u093E", kept - 1)},
        {"variation selectors", u"a" + Repeated(u"\uFE0F", 100),
         u"a" + Repeated(u"\uFE0F", kept - 1)},
        {"emoji joined without end", Repeated(u"\U0001F44D\u200D", 100),
         Repeated(u"\U0001F44D\u200D", 100).substr(0, kept + kept / 2 + 1)},
        {"leading jamo without end", Repeated(u"\u1100", 100) + u"\u1161",
         Repeated(u"\u1100", kept)},
        {"each letter with its own accents", Repeated(u"a\u0301\u0302", 300),
         Repeated(u"a\u0301\u0302", 300)},
        {"the next cluster shown whole", u"a" + Repeated(u"\u0301", 40) + u"e\u0301\u0302",
         u"a" + Repeated(u"\u0301", kept - 1) + u"e\u0301\u0302"},
    };
    // For the joined emoji, each step is a surrogate pair and a joiner. The 31 kept code points
    // are therefore 16 emoji and 15 joiners, or 47 units, which is kept + kept / 2 + 1.
    for (const Case& c : cases) {
        EXPECT_EQ(Utf8(ShownLine(c.text)), Utf8(c.shown)) << c.name;
    }
}

// The mark comes from the line limit, which a million code points pass. The table above stays
// under that limit, and dropping code points of a cluster adds no mark by itself.
TEST(ShownLine, ALetterWithAMillionMarksShowsAFewOfThemAndTheCut) {
    const std::u16string text = u"a" + std::u16string(1000000, u'\u0301');
    EXPECT_EQ(Utf8(ShownLine(text)),
              Utf8(u"a" + std::u16string(kShownClusterLength - 1, u'\u0301') + kShownCutMark));
}

// Real text in any script: what the clusters of real writing hold stays whole.
TEST(ShownLine, RealScriptsShowAsTheyAre) {
    const std::u16string texts[] = {
        u"\u65E5\u672C\u8A9E\u306E\u30E1\u30FC\u30EB\uFF08\u30C6\u30B9\u30C8\uFF09",
        u"\u05E9\u05B8\u05C1\u05DC\u05D5\u05B9\u05DD \u05E2\u05D5\u05B9\u05DC\u05B8\u05DD",
        u"\uD55C\uAD6D\uC5B4 \uBA54\uC77C",
        u"\u1112\u1161\u11AB\u1100\u1173\u11AF \u1107\u1175\u11BC", // Hangul in jamo
        u"\u0915\u094D\u0937\u0924\u094D\u0930\u093F\u092F \u0939\u093F\u0928\u094D\u0926\u0940",
        u"\u0E20\u0E32\u0E29\u0E32\u0E44\u0E17\u0E22 \u0E17\u0E35\u0E48\u0E19\u0E35\u0E48",
        u"\u0628\u0650\u0633\u0652\u0645\u0650 \u0671\u0644\u0644\u0651\u064E\u0670\u0647\u0650",
        u"\u0F56\u0F66\u0F92\u0FB2\u0F74\u0F56\u0F66", // Tibetan stacks
        u"Tie\u0302\u0301ng Vie\u0323\u0302t",          // decomposed Vietnamese
        u"\U0001F468\u200D\U0001F469\u200D\U0001F467\u200D\U0001F466",
        u"\U0001F469\U0001F3FB\u200D\u2764\uFE0F\u200D\U0001F48B\u200D\U0001F468\U0001F3FC",
        u"\U0001F1EF\U0001F1F5 \U0001F3F4\U000E0067\U000E0062\U000E0065\U000E006E\U000E0067"
        u"\U000E007F",
    };
    // These clusters are each shorter than kShownClusterLength and each text is one short line, so
    // ShownLine and ShownText both return it unchanged.
    for (const std::u16string& text : texts) {
        EXPECT_EQ(Utf8(ShownLine(text)), Utf8(text));
        EXPECT_EQ(Utf8(ShownText(Utf8(text))), Utf8(text));
    }
}

// A note of 27 lines, each a letter and 9,999 marks.
TEST(ShownText, KeepsAFewCodePointsOfEachClusterOnEveryLine) {
    // Each line is 10,000 code points plus a newline, 270,027 in all, which is under the limit of
    // 300,000. Each line loses 10,000 − kShownClusterLength marks, and ShownText, unlike
    // ShownLine, counts them.
    std::u16string note;
    std::u16string expected;
    for (int line = 0; line < 27; ++line) {
        note += u"a" + std::u16string(9999, u'\u0301') + u"\n";
        expected += u"a" + std::u16string(kShownClusterLength - 1, u'\u0301') + u"\n";
    }
    expected += ShownTextLeftOutLine(27 * (10000 - kShownClusterLength));
    // Each line fits the line limit, and the whole fits this text limit: the marks alone are cut.
    EXPECT_EQ(Utf8(ShownText(Utf8(note), 300000, 10000)), Utf8(expected));
}

// A line of a cell joins several texts (the names and addresses of a To): a direction that one
// of them opens must not run on over the others or the cut mark.
TEST(ShownLine, OpensNoDirectionThatRunsPastItsText) {
    // A removed override still takes a place: one override and 2,000 letters keep kShownLineLength
    // − 1 letters before the mark.
    struct Case {
        const char* name;
        std::u16string text;
        std::u16string shown;
    } cases[] = {
        {"an override in a name", u"\u202EyrallaM<mallory@example.test>,Bob<bob@example.test>",
         u"yrallaM<mallory@example.test>,Bob<bob@example.test>"},
        {"embeddings, overrides, isolates and their ends",
         u"a\u202Ab\u202Bc\u202Cd\u202De\u2066f\u2067g\u2068h\u2069i", u"abcdefghi"},
        {"an override before the cut", u"\u202E" + std::u16string(2000, u'x'),
         std::u16string(kShownLineLength - 1, u'x') + kShownCutMark},
        {"marks that open nothing stay", u"a\u200Eb\u200Fc\u061Cd", u"a\u200Eb\u200Fc\u061Cd"},
        {"right-to-left letters stay", u"\u05E9\u05DC\u05D5\u05DD<a@b.c>",
         u"\u05E9\u05DC\u05D5\u05DD<a@b.c>"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Utf8(ShownLine(c.text)), Utf8(c.shown)) << c.name;
    }
}

// Unlike ShownLine, ShownFileName also removes LRM, RLM and ALM. It cuts at kShownFileNameLength,
// keeps the cluster limit and turns a line end into a blank.
TEST(ShownFileName, ShowsNoDirectionControlAndAFileNameLength) {
    struct Case {
        const char* name;
        std::u16string text;
        std::u16string shown;
    } cases[] = {
        {"the override trick", u"invoice\u202Efdp.exe", u"invoicefdp.exe"},
        {"every direction control", u"a\u200Eb\u200Fc\u061Cd\u202Be\u2067f.txt", u"abcdef.txt"},
        {"a plain name", u"Quarterly report.pdf", u"Quarterly report.pdf"},
        {"a Hebrew name", u"\u05D3\u05D5\u05D7.pdf", u"\u05D3\u05D5\u05D7.pdf"},
        {"a long name", std::u16string(1505, u'n'),
         std::u16string(kShownFileNameLength, u'n') + kShownCutMark},
        {"marks on one letter", u"a" + std::u16string(100, u'\u0301') + u".txt",
         u"a" + std::u16string(kShownClusterLength - 1, u'\u0301') + u".txt"},
        {"a line end", u"a\nb.txt", u"a b.txt"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Utf8(ShownFileName(c.text)), Utf8(c.shown)) << c.name;
    }
}

TEST(ShownText, LinesThatSayWhatIsLeftOutCountInOneWay) {
    // A count of one takes the singular, anything else the plural, and numbers are written without
    // grouping.
    EXPECT_EQ(Utf8(ShownTextLeftOutLine(1)), "[1 character of this text is not shown]");
    EXPECT_EQ(Utf8(ShownTextLeftOutLine(590000)), "[590000 characters of this text are not shown]");
    EXPECT_EQ(Utf8(AttachmentsLeftOutLine(1)), "[1 more attachment is not listed]");
    EXPECT_EQ(Utf8(AttachmentsLeftOutLine(9700)), "[9700 more attachments are not listed]");
}

} // namespace
