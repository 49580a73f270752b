/*
 * Tests that NativeNameToUtf16 and Utf16ToNativeName turn any byte name into UTF-16 and back
 * without losing a byte. Valid UTF-8 becomes its characters, and each byte that is not part of
 * valid UTF-8 is kept as its own unit in U+DC80 to U+DCFF.
 */
#include "platform/NativeName.h"

#include "platform/TextConv.h"

#include <gtest/gtest.h>

#include <string>

namespace {

struct NameCase {
    const char* what;
    std::string bytes;
    std::u16string kept;
};

// The "Latin-1 byte" case shows the rule: the byte E9 is kept as U+DCE9, which is U+DC00 plus the
// byte.
const NameCase kNames[] = {
    {"ASCII", "/tmp/a.olm", u"/tmp/a.olm"},
    {"UTF-8", "/tmp/caf\xC3\xA9 \xEC\x9A\xB0.olm", u"/tmp/caf\u00E9 \uC6B0.olm"},
    {"four-byte UTF-8", "\xF0\x9F\x93\xA7.olm", u"\U0001F4E7.olm"},
    {"Latin-1 byte", "/tmp/caf\xE9.olm", u"/tmp/caf\xDCE9.olm"},
    {"cut sequence", "a\xE2\x82", u"a\xDCE2\xDC82"},
    {"overlong", "\xC0\xAF", u"\xDCC0\xDCAF"},
    {"encoded surrogate", "\xED\xA0\x80", u"\xDCED\xDCA0\xDC80"},
    {"U+FFFD itself", "caf\xEF\xBF\xBD", u"caf\uFFFD"},
};

TEST(NativeNameTest, EveryNameComesBackByteForByte) {
    for (const NameCase& c : kNames) {
        EXPECT_EQ(NativeNameToUtf16(c.bytes), c.kept) << c.what;
        EXPECT_EQ(Utf16ToNativeName(c.kept), c.bytes) << c.what;
    }
}

TEST(NativeNameTest, AKeptByteReadsAsAReplacementCharacter) {
    // Utf16ToUtf8 writes a kept unit as U+FFFD, yet the two UTF-16 names still differ, so a round
    // trip through them never merges two files.
    EXPECT_EQ(Utf16ToUtf8(NativeNameToUtf16("caf\xE9")), "caf\xEF\xBF\xBD");
    // Two names that read alike stay two names.
    EXPECT_NE(NativeNameToUtf16("caf\xE9"), NativeNameToUtf16("caf\xEF\xBF\xBD"));
}

TEST(NativeNameTest, SurrogatesThatKeepNoByteAreWrittenAsUtf8Does) {
    // A pair stays a pair; a lone unit outside U+DC80 ... U+DCFF is U+FFFD, as in Utf16ToUtf8.
    EXPECT_EQ(Utf16ToNativeName(u"\xD83D\xDCE7"), "\xF0\x9F\x93\xA7");
    // A lone surrogate that keeps no byte becomes the three UTF-8 bytes of U+FFFD, whether it is a
    // low unit below U+DC80 or a high unit.
    EXPECT_EQ(Utf16ToNativeName(std::u16string(1, char16_t(0xDC00))), "\xEF\xBF\xBD");
    EXPECT_EQ(Utf16ToNativeName(std::u16string(1, char16_t(0xD800))), "\xEF\xBF\xBD");
}

} // namespace
