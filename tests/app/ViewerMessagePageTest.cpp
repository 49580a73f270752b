#include "app/ViewerMessagePage.h"

#include "mime/MimeBody.h"
#include "tests/support/WholeFile.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <fstream>
#include <iterator>

namespace {

std::string DataPath(const char* name) {
    return std::string(QOLM_TEST_DATA_DIR) + "/ui/" + name;
}

TEST(ViewerMessagePage, TakesTheHtmlPartDecodedAndThePartsByContentId) {
    CViewerMessagePage page;
    ASSERT_TRUE(LoadViewerMessagePage(DataPath("html_with_cid.mht"), page));
    EXPECT_TRUE(page.isHtml);
    EXPECT_EQ(page.charset, "utf-8");
    // Quoted-printable undone: the UTF-8 bytes of the text, soft line breaks gone.
    EXPECT_NE(page.body.find("Gr\xC3\xBC\xC3\x9F"
                             "e aus K\xC3\xB6ln"),
              std::string::npos);
    EXPECT_NE(page.body.find("src=\"cid:logo@example.com\""), std::string::npos);
    ASSERT_EQ(page.resources.count("logo@example.com"), 1u);
    const CViewerMessagePage::Resource& logo = page.resources.at("logo@example.com");
    EXPECT_EQ(logo.contentType, "image/png");
    EXPECT_EQ(logo.data, ReadWholeFile(std::string(QOLM_SOURCE_DIR) + "/res/grid/header.png"));
}

TEST(ViewerMessagePage, FallsBackToThePlainPartWithItsCharset) {
    CViewerMessagePage page;
    ASSERT_TRUE(LoadViewerMessagePage(DataPath("plain_latin1.mht"), page));
    EXPECT_FALSE(page.isHtml);
    EXPECT_EQ(page.charset, "iso-8859-1");
    EXPECT_EQ(page.body.substr(0, 5), "Caf\xE9 ");
    EXPECT_TRUE(page.resources.empty());
}

TEST(ViewerMessagePage, UnlabelledHtmlPartKeepsNoCharset) {
    CViewerMessagePage page;
    ASSERT_TRUE(LoadViewerMessagePage(DataPath("html_unlabelled.mht"), page));
    EXPECT_TRUE(page.isHtml);
    EXPECT_EQ(page.charset, "");
    EXPECT_NE(page.body.find("na\xC3\xAFve"), std::string::npos);
}

TEST(ViewerMessagePage, AMessageWithoutTextPartGivesAnEmptyPage) {
    const std::string message = "Subject: only a picture\r\n"
                                "Content-Type: image/png\r\nContent-ID: <pic>\r\n"
                                "Content-Transfer-Encoding: base64\r\n\r\niVBORw0K\r\n";
    CViewerMessagePage page;
    ASSERT_TRUE(ParseViewerMessagePage(message.data(), message.size(), page));
    EXPECT_TRUE(page.body.empty());
    EXPECT_FALSE(page.isHtml);
    EXPECT_EQ(page.resources.count("pic"), 1u); // angle brackets taken off
}

// The page as the whole message parsed by the MIME library gives it: every part decoded, then
// the first HTML and plain-text parts that are not attachments and the parts by Content-ID.
// The viewer's own walk decodes only those parts and must give the same page.
std::string Lower(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return text;
}

std::string Trim(const std::string& text) {
    const std::size_t first = text.find_first_not_of(" \t\r\n");
    return first == std::string::npos
               ? std::string()
               : text.substr(first, text.find_last_not_of(" \t\r\n") - first + 1);
}

void CollectWhole(const CMimeBody& part, const CMimeBody*& html, const CMimeBody*& plain,
                  CViewerMessagePage& page) {
    const char* value = part.GetContentType();
    const std::string full = value ? value : "text/plain";
    const std::string type = Lower(Trim(full.substr(0, full.find(';'))));
    if (type.rfind("multipart/", 0) == 0) {
        for (const auto& child : part.GetParts())
            CollectWhole(*child, html, plain, page);
        return;
    }
    const char* cid = part.GetFieldValue("Content-ID");
    std::string id = cid ? Trim(cid) : std::string();
    if (id.size() >= 2 && id.front() == '<' && id.back() == '>')
        id = id.substr(1, id.size() - 2);
    if (!id.empty()) {
        CViewerMessagePage::Resource& resource = page.resources[id];
        resource.contentType = type;
        if (part.GetContent())
            resource.data.assign(part.GetContent(), part.GetContentLength());
    }
    const char* disposition = part.GetFieldValue("Content-Disposition");
    if (disposition && Lower(disposition).rfind("attachment", 0) == 0)
        return;
    if (type == "text/html" && !html)
        html = &part;
    else if (type == "text/plain" && !plain)
        plain = &part;
}

bool ParseWhole(const std::string& message, CViewerMessagePage& page) {
    page = CViewerMessagePage();
    CMimeBody body;
    if (body.Load(message.data(), message.size()) <= 0)
        return false;
    const CMimeBody* html = nullptr;
    const CMimeBody* plain = nullptr;
    CollectWhole(body, html, plain, page);
    const CMimeBody* shown = html ? html : plain;
    page.isHtml = html != nullptr;
    if (shown) {
        if (shown->GetContent())
            page.body.assign(shown->GetContent(), shown->GetContentLength());
        page.charset = Lower(Trim(shown->GetParameter("Content-Type", "charset")));
    }
    return true;
}

std::string Nested(int depth) {
    std::string text = "Content-Type: text/html\r\n\r\n<p>deep</p>";
    for (int i = depth; i > 0; --i) {
        const std::string b = "b" + std::to_string(i);
        text = "Content-Type: multipart/mixed; boundary=\"" + b + "\"\r\n\r\n--" + b + "\r\n" +
               text + "\r\n--" + b + "--\r\n";
    }
    return text;
}

TEST(ViewerMessagePage, DecodingOnlyTheShownPartsGivesTheWholeParsesPage) {
    const std::string mixed =
        "Subject: s\r\nContent-Type: multipart/mixed; boundary=\"OUT\"\r\n\r\n"
        "preamble\r\n--OUT\r\n"
        "Content-Type: multipart/alternative; boundary=\"IN\"\r\n\r\n--IN\r\n"
        "Content-Type: text/plain; charset=\"us-ascii\"\r\n\r\nplain text\r\n--IN\r\n"
        "Content-Type: text/html; charset=\"UTF-8\"\r\nContent-Transfer-Encoding: "
        "quoted-printable\r\n\r\n<p>Gr=C3=BC=C3=9Fe <img src=3D\"cid:a@b\"></p>\r\n--IN--\r\n"
        "--OUT\r\n"
        "Content-Type: text/html; name=\"page.html\"\r\nContent-Disposition: attachment\r\n"
        "Content-Transfer-Encoding: base64\r\n\r\nPHA+YXR0YWNoZWQ8L3A+\r\n--OUT\r\n"
        "Content-Type: application/octet-stream\r\nContent-Disposition: attachment; "
        "filename=\"big.bin\"\r\nContent-Transfer-Encoding: base64\r\n\r\n" +
        std::string(4000, 'A') +
        "\r\n--OUT\r\n"
        "Content-Type: image/png\r\nContent-ID: <a@b>\r\nContent-Transfer-Encoding: "
        "base64\r\n\r\niVBORw0KGgo=\r\n--OUT\r\n"
        "Content-Type: image/gif\r\nContent-ID: <a@b>\r\n\r\n--OUT--\r\nepilogue";
    const std::string cases[] = {
        ReadWholeFile(DataPath("html_with_cid.mht")),
        ReadWholeFile(DataPath("plain_latin1.mht")),
        ReadWholeFile(DataPath("html_unlabelled.mht")),
        mixed,
        mixed.substr(0, mixed.size() / 2), // cut inside the attachment: no closing delimiter
        // An attached HTML part comes first; the shown one after it.
        "Content-Type: Multipart/Mixed; boundary=x\r\n\r\n--x\r\nContent-Type: text/html\r\n"
        "Content-Disposition: attachment\r\n\r\n<p>no</p>\r\n--x\r\nContent-Type: "
        "text/html\r\n\r\n<p>yes</p>\r\n--x--\r\n",
        // A plain part with a Content-ID is a resource and the shown text at once.
        "Content-Type: text/plain; charset=ISO-8859-1\r\nContent-ID: <t>\r\n\r\nCaf\xE9",
        // A multipart without boundary shows nothing; one whose part header cannot be read.
        "Content-Type: multipart/mixed\r\n\r\n--x\r\nContent-Type: text/html\r\n\r\nhi",
        "Content-Type: multipart/mixed; boundary=x\r\n\r\n--x\r\n \r\n\r\nlost\r\n--x\r\n"
        "Content-Type: text/plain\r\n\r\nplain\r\n--x--",
        // No text part at all, an empty content, a header only.
        "Content-Type: image/png\r\nContent-ID: <p>\r\n\r\n",
        "Content-Type: multipart/related; boundary=\"q\"\r\n\r\n--q\r\n\r\n\r\n--q--\r\n",
        "Subject: only a header\r\n",
        // Nesting past the parser's limit: the innermost levels stay unsplit.
        Nested(3),
        Nested(kMimeMaxNestingDepth + 3),
    };
    for (const std::string& message : cases) {
        CViewerMessagePage expected;
        CViewerMessagePage page;
        const bool expectedParsed = ParseWhole(message, expected);
        EXPECT_EQ(ParseViewerMessagePage(message.data(), message.size(), page), expectedParsed)
            << message.substr(0, 80);
        EXPECT_EQ(page.body, expected.body) << message.substr(0, 80);
        EXPECT_EQ(page.charset, expected.charset) << message.substr(0, 80);
        EXPECT_EQ(page.isHtml, expected.isHtml) << message.substr(0, 80);
        ASSERT_EQ(page.resources.size(), expected.resources.size()) << message.substr(0, 80);
        for (const auto& [id, resource] : expected.resources) {
            ASSERT_EQ(page.resources.count(id), 1u) << id;
            EXPECT_EQ(page.resources.at(id).contentType, resource.contentType) << id;
            EXPECT_EQ(page.resources.at(id).data, resource.data) << id;
        }
    }
}

TEST(ViewerMessagePage, UnreadableMessagesAreRefused) {
    // A folded line that continues no field, and nothing after it.
    const std::string unreadable = " \r\n\r\nbody";
    CViewerMessagePage page;
    EXPECT_FALSE(ParseViewerMessagePage(unreadable.data(), unreadable.size(), page));
    EXPECT_FALSE(ParseViewerMessagePage("", 0, page));
    EXPECT_FALSE(ParseViewerMessagePage(nullptr, 0, page));
}

// What the page keeps in front of its own head: everything up to and with a doctype that the
// HTML parser meets before any markup, cut where the parser cuts it, or nothing.
TEST(ViewerMessagePage, KeepsInFrontOnlyWhatStandsBeforeTheDoctype) {
    const std::wstring xhtml = L"<!DOCTYPE html PUBLIC \"-//W3C//DTD XHTML 1.0 Transitional//EN\" "
                               L"\"http://www.w3.org/TR/xhtml1/DTD/xhtml1-transitional.dtd\">";
    struct Case {
        std::wstring text;
        std::size_t skipped; // a byte-order mark and blanks dropped from the front
        std::wstring kept;   // what stands before our head, after them
    } cases[] = {
        {L"<!DOCTYPE html><html><head>", 0, L"<!DOCTYPE html>"},
        {L"\xFEFF\r\n <!doctype HTML><p>", 4, L"<!doctype HTML>"},
        {L"<?xml version=\"1.0\" encoding=\"utf-8\"?>\r\n" + xhtml + L"\r\n<html>", 0,
         L"<?xml version=\"1.0\" encoding=\"utf-8\"?>\r\n" + xhtml},
        {L"<!-- generated --><!DOCTYPE html><p>", 0, L"<!-- generated --><!DOCTYPE html>"},
        {L"<!-- <head><meta http-equiv=refresh> -->\n<!DOCTYPE html><p>", 0,
         L"<!-- <head><meta http-equiv=refresh> -->\n<!DOCTYPE html>"},
        // Comments as the parser ends them: empty ones, "--!>", dashes that end nothing.
        {L"<!--><!---><!----><!DOCTYPE html>", 0, L"<!--><!---><!----><!DOCTYPE html>"},
        {L"<!-- a --!><!-- -- > --- -!> <!-- --><!DOCTYPE html><p>", 0,
         L"<!-- a --!><!-- -- > --- -!> <!-- --><!DOCTYPE html>"},
        // Bogus comments: a processing instruction, "<!" and "</" that open nothing else.
        {L"<?php x ?><![if !mso]><![endif]></ x></><!DOCTYPE html>", 0,
         L"<?php x ?><![if !mso]><![endif]></ x></><!DOCTYPE html>"},
        // A ">" in a quoted identifier ends the doctype as it ends it for the parser.
        {L"<!DOCTYPE html PUBLIC \"a>b\"><p>", 0, L"<!DOCTYPE html PUBLIC \"a>"},

        // Nothing kept: markup, text or an open comment before a doctype, or no doctype.
        {L"<!-- open <!DOCTYPE html><p>", 0, L""},
        {L"<!--->x--><!DOCTYPE html>", 0, L""},
        {L"<!--><head><meta http-equiv=refresh> --><!DOCTYPE html>", 0, L""},
        {L"<!-- a --!><img src=x> --><!DOCTYPE html>", 0, L""},
        {L"<?xml a=\">\" ?><!DOCTYPE html>", 0, L""},
        {L"<p>hi</p><!DOCTYPE html>", 0, L""},
        {L"</p><!DOCTYPE html>", 0, L""},
        {L"\r\nx<!DOCTYPE html>", 2, L""},
        {L"\v<!DOCTYPE html>", 0, L""},      // not a blank to the parser
        {L" \xFEFF<!DOCTYPE html>", 1, L""}, // a mark after the start is text
        {L"<!DOCTYPE html", 0, L""},
        {L"<!-- only a comment --><html>", 0, L""},
        {L"<!-- only a comment -->", 0, L""},
        {L"", 0, L""},
    };
    for (const Case& c : cases) {
        const CViewerPagePrologue prologue = FindViewerPagePrologue(c.text);
        const std::string shown(c.text.begin(), c.text.end()); // ASCII but for the mark
        EXPECT_EQ(prologue.begin, c.skipped) << shown;
        ASSERT_GE(prologue.end, prologue.begin) << shown;
        EXPECT_EQ(c.text.substr(prologue.begin, prologue.end - prologue.begin), c.kept) << shown;
    }
}

TEST(ViewerMessagePage, MissingFileIsRefused) {
    CViewerMessagePage page;
    EXPECT_FALSE(LoadViewerMessagePage(DataPath("no_such_file.mht"), page));
}

} // namespace
