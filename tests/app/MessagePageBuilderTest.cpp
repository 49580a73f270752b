/*
 * Checks how a stored message becomes a viewer page: body bytes are decoded by their charset with
 * fallbacks, text is escaped into HTML, a policy head is put before the message's markup, cid:
 * references are rewritten to part addresses that ReadMessagePageUrl parses back, and local page
 * files are decoded by their byte-order mark and refused past a size limit. Most tests compare
 * whole output strings, so kPolicyHead has to match, byte for byte, what the builder writes in
 * front of every page and notice.
 */
#include "app/MessagePageBuilder.h"

#include "app/HtmlEscape.h"
#include "app/PreviewItemThread.h"
#include "platform/TextConv.h"
#include "tests/support/ScratchFolder.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

using namespace qolm;

// The policy allows no source but inline styles and data: or quillmorn: images and fonts, so a
// page can only load its own parts; every expected page below is built on this exact string.
const char kPolicyHead[] = "<html><head><meta http-equiv=\"Content-Security-Policy\" "
                           "content=\"default-src 'none'; img-src data: quillmorn:; "
                           "style-src 'unsafe-inline'; font-src data: quillmorn:\">"
                           "<meta charset=\"utf-8\"></head>";

// Turns the decoded wide text back into UTF-8 so that the cases can be written as byte strings on
// both sides.
std::string Decoded(const std::string& bytes, const std::string& charset) {
    return WideToUtf8(DecodeMessageText(bytes, charset));
}

// The cases show the fallback order. Text that is not well-formed UTF-8 is read as Windows-1252,
// whatever its label says. If Windows-1252 leaves a byte undefined, the whole text is read as
// ISO-8859-1. For example, in "\x80\x81" the 0x81 is undefined, so 0x80 becomes U+0080 and not the
// euro sign it gives when it stands alone.
TEST(MessagePageText, DecodesByItsCharsetAndShowsTheBytesOfTextThatIsNotSo) {
    const struct {
        std::string bytes, charset;
        const char* expectedUtf8;
    } cases[] = {
        {"Caf\xC3\xA9", "utf-8", "Caf\xC3\xA9"},
        {"Caf\xC3\xA9", "us-ascii", "Caf\xC3\xA9"},
        {"\xF0\x9F\x98\x80", "", "\xF0\x9F\x98\x80"}, // unlabelled, well-formed UTF-8
        {"\x93quoted\x94 \x80", "", "\xE2\x80\x9Cquoted\xE2\x80\x9D \xE2\x82\xAC"},
        {"Caf\xE9", "utf-8", "Caf\xC3\xA9"}, // mislabelled: read as Windows-1252
        {"\xED\xA0\x80", "utf-8", "\xC3\xAD\xC2\xA0\xE2\x82\xAC"}, // a surrogate is no UTF-8
        {"\xC0\xAF", "utf8", "\xC3\x80\xC2\xAF"},                  // nor an overlong form
        {"\xF4\x90\x80\x80", "utf-8", "\xC3\xB4\xC2\x90\xC2\x80\xC2\x80"}, // nor past U+10FFFF
        // A byte Windows-1252 leaves undefined: the whole text as ISO-8859-1.
        {"\x80\x81", "windows-1252", "\xC2\x80\xC2\x81"},
        {"\x80\x9D", "", "\xC2\x80\xC2\x9D"},
        {"\x80", "windows-1252", "\xE2\x82\xAC"},
        {"Caf\xE9", "iso-8859-1", "Caf\xC3\xA9"},
        {"\xC1\xD2", "koi8-r", "\xD0\xB0\xD1\x80"},
        {"\x82\xA0", "shift_jis", "\xE3\x81\x82"},
        {"\x82", "shift_jis", "\xC2\x82"}, // cut short: as ISO-8859-1
        {"Caf\xE9", "x-no-such-charset", "Caf\xC3\xA9"},
        // A name that is no plain charset name reaches no converter.
        {"\x82\xA0", "shift_jis,swap", "\xC2\x82\xC2\xA0"},
        {"\x82\xA0", "../shift_jis", "\xC2\x82\xC2\xA0"},
        {"\x82\xA0", std::string("shift_jis\0x", 11), "\xC2\x82\xC2\xA0"},
        {"", "utf-8", ""},
        {"", "koi8-r", ""},
    };
    // The trace prints the charset and the bytes, because several cases share the same input
    // bytes.
    for (const auto& c : cases)
        EXPECT_EQ(Decoded(c.bytes, c.charset), c.expectedUtf8) << c.charset << " " << c.bytes;
    // An embedded NUL survives, because the length comes from the std::string and not from a
    // terminator.
    EXPECT_EQ(Decoded(std::string("a\0b", 3), "utf-8"), std::string("a\0b", 3));
}

// The report's cells and the preview's pages escape alike, whatever the width of their text.
TEST(HtmlEscape, WritesTheCharactersOfMarkupAsReferencesAndTheRestWhole) {
    // Each text is escaped twice, once from UTF-16 and once from wide text, and both must give the
    // same UTF-8. A single quote stays as it is; only <, >, & and the double quote become
    // references.
    const struct {
        const char16_t* text;
        const char* expected;
    } cases[] = {
        {u"", ""},
        {u"plain", "plain"},
        {u"<script>x()</script>", "&lt;script&gt;x()&lt;/script&gt;"},
        {u"a & b \"c\" 'd'", "a &amp; b &quot;c&quot; 'd'"},
        {u"&amp;", "&amp;amp;"},
        {u"\u00E9<\U0001F600>", "\xC3\xA9&lt;\xF0\x9F\x98\x80&gt;"},
    };
    for (const auto& c : cases) {
        std::string narrow;
        // Plain runs come back in the text's own width and are converted here. References come
        // back as narrow ASCII and are appended unchanged.
        EscapeHtml(
            std::u16string_view(c.text),
            [&narrow](std::u16string_view run) { narrow += Utf16ToUtf8(run); },
            [&narrow](std::string_view reference) { narrow += reference; });
        EXPECT_EQ(narrow, c.expected);
        // Going through DecodeMessageText gives the same characters in wchar_t, so the escaper's
        // runs must not split a character, whatever the width of wchar_t is.
        const std::wstring wide = DecodeMessageText(Utf16ToUtf8(c.text), "utf-8");
        std::wstring escaped;
        EscapeHtml(
            std::wstring_view(wide), [&escaped](std::wstring_view run) { escaped += run; },
            [&escaped](std::string_view reference) {
                // References are ASCII, so widening them byte by byte is exact.
                escaped.append(reference.begin(), reference.end());
            });
        EXPECT_EQ(WideToUtf8(escaped), c.expected);
    }
}

TEST(MessagePageHtml, PlainTextIsEscapedInAPageWhosePolicyComesFirst) {
    CViewerMessagePage plain;
    // The body has no charset, so the lone \xE9 is read as Windows-1252 and comes out as é. The CR
    // LF is kept, and pre-wrap shows it.
    plain.body = "<b>not bold</b> & \"more\"\r\nCaf\xE9";
    plain.resources["logo"] = {"image/png", "PNG"};
    std::vector<std::string> referred;
    EXPECT_EQ(MessagePageHtml(plain, 5, referred),
              std::string(kPolicyHead) +
                  "<body><pre style=\"white-space:pre-wrap;font-family:sans-serif\">"
                  "&lt;b&gt;not bold&lt;/b&gt; &amp; &quot;more&quot;\r\nCaf\xC3\xA9"
                  "</pre></body></html>");
    // Plain text is never searched for cid: references, so the logo resource is not referred to.
    EXPECT_TRUE(referred.empty());
}

// The policy's head comes before all of the message's markup; only a doctype with the blanks,
// comments and declarations before it stays in front.
TEST(MessagePageHtml, TheHtmlOfAMessageFollowsThePolicyAfterItsDoctype) {
    // A byte-order mark and the blanks before a doctype are dropped. An XML declaration and
    // comments before the doctype stay in front of the policy. A doctype that comes after other
    // markup does not count, and the policy goes first.
    const struct {
        const char* body;
        const char* before; // what stands before the policy
        const char* after;
    } cases[] = {
        {"<p>hi</p>", "", "<p>hi</p>"},
        {"<html><HEAD><script>x()</script></head><body>hi</body></html>", "",
         "<html><HEAD><script>x()</script></head><body>hi</body></html>"},
        {"\xEF\xBB\xBF\r\n <!DOCTYPE html><p>hi</p>", "<!DOCTYPE html>", "<p>hi</p>"},
        {"<?xml version=\"1.0\"?><!-- c --><!doctype html><p>hi</p>",
         "<?xml version=\"1.0\"?><!-- c --><!doctype html>", "<p>hi</p>"},
        {"<p>hi</p><!DOCTYPE html>", "", "<p>hi</p><!DOCTYPE html>"},
    };
    for (const auto& c : cases) {
        CViewerMessagePage html;
        html.isHtml = true;
        html.charset = "utf-8";
        html.body = c.body;
        std::vector<std::string> referred;
        EXPECT_EQ(MessagePageHtml(html, 1, referred), std::string(c.before) + kPolicyHead + c.after)
            << c.body;
    }
}

// An index is given in the order of first reference, not in map order. In the third case "c d"
// gets 0 and "a@b" gets 1, and a second reference to the same id reuses its index without a new
// entry in referred.
TEST(MessagePageParts, ReferencesToTheMessagesPartsBecomeTheirAddresses) {
    CViewerMessagePage::ResourceMap parts;
    parts["a@b"] = {"image/png", "A"};
    parts["c d"] = {"image/gif", "C"};
    parts["caf\xC3\xA9"] = {"image/png", "E"};
    const std::string a = "quillmorn:part/9/0";
    const std::string b = "quillmorn:part/9/1";
    const struct {
        std::string html, expected;
        std::vector<std::string> referred;
    } cases[] = {
        {"<img src=\"cid:a@b\">", "<img src=\"" + a + "\">", {"a@b"}},
        {"<img src=\"CID:a%40b\"><img src='cId:a@b'>",
         "<img src=\"" + a + "\"><img src='" + a + "'>",
         {"a@b"}},
        {"<img src=\"cid:c%20d\"><p style=\"background:url(cid:a@b)\">",
         "<img src=\"" + a + "\"><p style=\"background:url(" + b + ")\">",
         {"c d", "a@b"}},
        {"<img src=\"cid:caf%C3%A9\">", "<img src=\"" + a + "\">", {"caf\xC3\xA9"}},
        {"<img src=\"cid:caf\xC3\xA9\">", "<img src=\"" + a + "\">", {"caf\xC3\xA9"}},
        // Escapes that are not two hexadecimal digits, or bytes that are not UTF-8: no part.
        {"<img src=\"cid:a%4\">", "<img src=\"cid:a%4\">", {}},
        {"<img src=\"cid:a%zz\">", "<img src=\"cid:a%zz\">", {}},
        {"<img src=\"cid:caf%E9\">", "<img src=\"cid:caf%E9\">", {}},
        {"<img src=\"cid:other\"><p>cid:a@b</p>", "<img src=\"cid:other\"><p>cid:a@b</p>", {}},
    };
    // The scheme matches in any case and %XX escapes are decoded as UTF-8 before the lookup. A
    // cid: in element text, outside an attribute or url(), is left alone.
    for (const auto& c : cases) {
        std::vector<std::string> referred;
        // ReferToMessageParts works on wide text, so the markup is decoded first.
        const std::wstring html = DecodeMessageText(c.html, "utf-8");
        EXPECT_EQ(WideToUtf8(ReferToMessageParts(html, parts, 9, referred)), c.expected) << c.html;
        EXPECT_EQ(referred, c.referred) << c.html;
    }
}

// The page holds "pic" once even though it is referenced twice. A content type that is not a plain
// type is served as application/octet-stream, so a quote in it cannot reach the markup.
TEST(MessagePageParts, TheBuiltPageHoldsEachPartItReferredToOnceWithAServedType) {
    CViewerMessagePage message;
    message.isHtml = true;
    message.charset = "utf-8";
    message.body = "<img src=\"cid:pic\"><img src=\"cid:pic\"><img src=\"cid:odd\">";
    message.resources["pic"] = {"image/png", std::string(1000, 'p')};
    message.resources["odd"] = {"image/png\"><script>", "o"};
    message.resources["unused"] = {"image/png", "u"};
    const CBuiltMessagePage page = BuildMessagePage(message);
    EXPECT_TRUE(page.shown);
    const std::string pic = MessagePartUrl(page.serial, 0);
    const std::string odd = MessagePartUrl(page.serial, 1);
    // The message's markup had no head or body tags, so the policy is simply put before it and
    // nothing is added after it.
    EXPECT_EQ(page.html, std::string(kPolicyHead) + "<img src=\"" + pic + "\"><img src=\"" + pic +
                             "\"><img src=\"" + odd + "\">");
    ASSERT_EQ(page.parts.size(), 2u);
    EXPECT_EQ(page.parts[0].contentType, "image/png");
    EXPECT_EQ(page.parts[0].data, std::string(1000, 'p'));
    EXPECT_EQ(page.parts[1].contentType, "application/octet-stream");
    EXPECT_EQ(message.resources["unused"].data, "u"); // what the page does not take stays
    // Each build takes a new serial, so the addresses of an earlier page do not name parts of a
    // later one.
    EXPECT_NE(BuildMessagePage(message).serial, page.serial);
}

// The cases show the parsing rules. Only the lowercase scheme is read, and numbers are plain
// decimal digits with no sign, blank or trailing text. Leading zeros are allowed. 2^64-1 is read,
// but 2^64 overflows and is refused. A part address needs both a serial and an index.
TEST(MessagePageAddress, OnlyThePagesAndPartsAddressesNameAnything) {
    const struct {
        std::string url;
        bool read, isPart;
        std::uint64_t serial, index;
    } cases[] = {
        {MessagePageUrl(7), true, false, 7, 0},
        {MessagePartUrl(7, 3), true, true, 7, 3},
        {"quillmorn:page/18446744073709551615", true, false, 18446744073709551615u, 0},
        {"quillmorn:page/18446744073709551616", false, false, 0, 0},
        {"quillmorn:page/007", true, false, 7, 0},
        {"quillmorn:page/", false, false, 0, 0},
        {"quillmorn:page/7x", false, false, 0, 0},
        {"quillmorn:page/7/", false, false, 0, 0},
        {"quillmorn:page/+7", false, false, 0, 0},
        {"quillmorn:page/ 7", false, false, 0, 0},
        {"quillmorn:part/7", false, true, 0, 0},
        {"quillmorn:part/7/", false, true, 0, 0},
        {"quillmorn:part/7/+0", false, true, 0, 0},
        {"quillmorn:part/7/0x", false, true, 0, 0},
        {"quillmorn:part//0", false, true, 0, 0},
        {"QUILLMORN:page/7", false, false, 0, 0},
        {"quillmorn:other/7", false, false, 0, 0},
        {"", false, false, 0, 0},
    };
    for (const auto& c : cases) {
        CMessagePageAddress address;
        ASSERT_EQ(ReadMessagePageUrl(c.url, address), c.read) << c.url;
        // When an address is refused, its fields are not checked, so the isPart of refused cases
        // is never compared.
        if (!c.read)
            continue;
        EXPECT_EQ(address.isPart, c.isPart) << c.url;
        EXPECT_EQ(address.serial, c.serial) << c.url;
        EXPECT_EQ(address.index, c.index) << c.url;
    }
    EXPECT_EQ(MessagePageUrl(12), "quillmorn:page/12");
    EXPECT_EQ(MessagePartUrl(12, 0), "quillmorn:part/12/0");
}

TEST(MessagePageNotice, SaysItsTextEscapedUnderThePolicy) {
    // A notice shows text and holds no parts, so it is marked as not shown. Its text is escaped
    // like a message's plain text.
    const CBuiltMessagePage notice = BuildNoticePage(u"Not <shown> & \u00E9");
    EXPECT_FALSE(notice.shown);
    EXPECT_TRUE(notice.parts.empty());
    EXPECT_EQ(notice.html, std::string(kPolicyHead) +
                               "<body style=\"font-family:sans-serif;color:#555\">"
                               "<p>Not &lt;shown&gt; &amp; \xC3\xA9</p></body></html>");
}

// FF FE means UTF-16 little-endian and FE FF big-endian. An odd byte count, or a lone surrogate,
// gives an empty page. For example, the units D83D DE00 join into U+1F600. After a UTF-8 mark, or
// with no mark at all, bytes that are not UTF-8 fall back as message text does, so \xE9 gives é.
TEST(LocalPage, IsDecodedByItsByteOrderMark) {
    const struct {
        std::string bytes;
        const char* expectedUtf8;
    } cases[] = {
        {std::string("\xFF\xFE<\0p\0>\0\xE9\0", 10), "<p>\xC3\xA9"},
        {std::string("\xFF\xFE=\xD8\0\xDE", 6), "\xF0\x9F\x98\x80"},
        {std::string("\xFE\xFF\0<\0p\0>\0\xE9", 10), "<p>\xC3\xA9"},
        {std::string("\xFF\xFE<\0p", 5), ""},   // cut in a unit
        {std::string("\xFF\xFE\0\xD8", 4), ""}, // a surrogate alone
        {"\xEF\xBB\xBF<p>\xC3\xA9", "<p>\xC3\xA9"},
        {"\xEF\xBB\xBF<p>\xE9", "<p>\xC3\xA9"},
        {"<p>\xC3\xA9", "<p>\xC3\xA9"},
        {"<p>\xE9", "<p>\xC3\xA9"},
        {"", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(WideToUtf8(DecodeLocalPage(c.bytes)), c.expectedUtf8) << c.bytes;
}

// The browser empties itself with the page that the preview writes as its blank page file.
TEST(LocalPage, ThePreviewsBlankPageIsTheEmptyPage) {
    CScratchFolder temp;
    // An empty path means the scratch folder could not be made, and nothing below could be
    // written.
    ASSERT_FALSE(temp.Path().empty());
    // The blank page is written to the working folder, and reading it back must give
    // kEmptyPageHtml exactly.
    const std::string path = Utf16ToUtf8(CreateBlankPreviewPage(Utf8ToUtf16(temp.Path())).Path());
    std::wstring html;
    ASSERT_TRUE(ReadLocalPage(path, html));
    EXPECT_EQ(WideToUtf8(html), kEmptyPageHtml);
}

TEST(LocalPage, IsReadOnlyFromARegularFileOfAtMostItsLimit) {
    CScratchFolder temp;
    ASSERT_FALSE(temp.Path().empty());
    const std::string large = temp.Path() + "/large.html";
    // The temporary stream writes one byte past the limit and is closed at the end of the
    // statement, before ReadLocalPage opens the file.
    std::ofstream(large, std::ios::binary) << std::string(kMaxLocalPageSize + 1, 'x');
    std::wstring html = L"kept";
    EXPECT_FALSE(ReadLocalPage(large, html));
    EXPECT_FALSE(ReadLocalPage(temp.Path() + "/missing.html", html));
    // A folder is refused like a missing file, because only regular files are read.
    EXPECT_FALSE(ReadLocalPage(temp.Path(), html));
    // Each refusal leaves the output as it was, so the caller's earlier page text is still there.
    EXPECT_EQ(html, L"kept");
}

} // namespace
