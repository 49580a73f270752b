// The page the viewer builds for a message renders as the message alone does: in the same mode
// (standards or quirks) whatever stands before its doctype, and with the parts it refers to by
// "cid:" in any case. Each page is shown in a web view of its own, with scripts on so that the
// test can ask the page; the viewer's browser shows the very same page text with scripts off.
#include "ui/QuillmornWebBrowser.h"

#include "ControlsTestSupport.h"
#include "tests/support/ScratchFolder.h"
#include "tests/support/WholeFile.h"

#include <gtest/gtest.h>

#include <wx/base64.h>
#include <wx/frame.h>
#include <wx/sizer.h>
#include <wx/webview.h>

#include <stdlib.h>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

using namespace controls_test;

namespace {

// Every page tells what the test asks of it in its title, when it has loaded: its mode, and the
// width of its image "logo" when it has one. The test cannot ask by RunScript: wx wraps the script
// in eval(), which the message page's content policy refuses. A script injected by the web view
// runs whatever the page's policy.
const char kReportInTitle[] =
    "addEventListener('load', function () {"
    "  var logo = document.getElementById('logo');"
    "  document.title = document.compatMode + (logo ? ' ' + logo.naturalWidth : '');"
    "});";

// A frame with two web views side by side: the message alone, and the page the viewer builds.
class MessagePageRenderingTest : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(EnsureApp());
        m_strFolder = m_scratch.Path();
        ASSERT_FALSE(m_strFolder.empty());
        m_pFrame = new wxFrame(nullptr, wxID_ANY, "pages", wxPoint(0, 0), wxSize(800, 400));
        auto* sizer = new wxBoxSizer(wxHORIZONTAL);
        for (wxWebView** view : {&m_pAlone, &m_pBuilt}) {
            *view = wxWebView::New(m_pFrame, wxID_ANY, wxWebViewDefaultURLStr);
            ASSERT_TRUE((*view)->AddUserScript(kReportInTitle, wxWEBVIEW_INJECT_AT_DOCUMENT_END));
            (*view)->Bind(wxEVT_WEBVIEW_LOADED, [this, view](wxWebViewEvent& event) {
                ++(view == &m_pAlone ? m_nAloneLoads : m_nBuiltLoads);
                event.Skip();
            });
            sizer->Add(*view, 1, wxEXPAND);
        }
        m_pFrame->SetSizer(sizer);
        m_pFrame->Show();
        // The first, empty pages are loaded: a later load notice is the page asked for.
        ASSERT_TRUE(PumpUntil([&] { return m_nAloneLoads > 0 && m_nBuiltLoads > 0; }, 15000));
    }
    void TearDown() override {
        if (m_pFrame != nullptr)
            m_pFrame->Destroy();
        Pump(20);
    }

    // Shows the message's HTML as a page of its own, as an HTML document: a file would be
    // sniffed, and one that begins "<?xml" read as XML. Returns what the page reports (see
    // kReportInTitle), empty when it did not load.
    std::string ShowAlone(const std::string& html) {
        const int before = m_nAloneLoads;
        m_pAlone->SetPage(wxString::FromUTF8(html), "about:blank");
        return Report(m_pAlone, m_nAloneLoads, before);
    }
    // Shows the page the viewer makes of a message file; returns what the page reports.
    std::string ShowBuilt(const std::string& name, const std::string& message) {
        const std::string path = m_strFolder + "/" + name + ".mht";
        std::ofstream(path, std::ios::binary) << message;
        CQuillmornWebBrowser::PreparedPage page =
            CQuillmornWebBrowser::PrepareMessagePage(wxString::FromUTF8(path));
        if (!page.shown)
            return std::string();
        const int before = m_nBuiltLoads;
        CQuillmornWebBrowser::ShowPage(m_pBuilt, std::move(page));
        return Report(m_pBuilt, m_nBuiltLoads, before);
    }
    // A new page's load empties the title, the page's own title can come first, and the report
    // can reach the window just after the notice that the load has ended.
    static std::string Report(wxWebView* view, const int& loads, int before) {
        PumpUntil(
            [&] {
                const wxString title = view->GetCurrentTitle();
                return loads > before &&
                       (title.StartsWith("CSS1Compat") || title.StartsWith("BackCompat"));
            },
            15000);
        return loads > before ? view->GetCurrentTitle().utf8_string() : std::string();
    }

    CScratchFolder m_scratch{"qolm-render"};
    std::string m_strFolder;
    wxFrame* m_pFrame = nullptr;
    wxWebView* m_pAlone = nullptr;
    wxWebView* m_pBuilt = nullptr;
    int m_nAloneLoads = 0;
    int m_nBuiltLoads = 0;
};

TEST_F(MessagePageRenderingTest, RendersInTheModeOfTheMessageAlone) {
    struct Case {
        const char* name;
        const char* lead; // what the message's HTML begins with
        const char* mode; // document.compatMode of the message alone
    } cases[] = {
        {"doctype", "<!DOCTYPE html>", "CSS1Compat"},
        {"xml-declaration",
         "<?xml version=\"1.0\" encoding=\"utf-8\"?>\r\n<!DOCTYPE html PUBLIC \"-//W3C//DTD XHTML "
         "1.0 Transitional//EN\" \"http://www.w3.org/TR/xhtml1/DTD/xhtml1-transitional.dtd\">\r\n"
         "<html xmlns=\"http://www.w3.org/1999/xhtml\">",
         "CSS1Compat"},
        {"comment", "<!-- generated --><!DOCTYPE html>", "CSS1Compat"},
        {"commented-head", "<!-- <head> -->\r\n<!DOCTYPE html>", "CSS1Compat"},
        {"mark-and-blanks", "\xEF\xBB\xBF\r\n <!DOCTYPE html>", "CSS1Compat"},
        {"empty-comments", "<!--><!---><!----><!DOCTYPE html>", "CSS1Compat"},
        {"bang-closed-comment", "<!-- a --!><!DOCTYPE html>", "CSS1Compat"},
        {"bogus-comments", "<![if !mso]><![endif]></ x><?php x ?><!DOCTYPE html>", "CSS1Compat"},
        {"quirky-doctype",
         "<!-- c --><!DOCTYPE HTML PUBLIC \"-//W3C//DTD HTML 4.01 Transitional//EN\">",
         "BackCompat"},
        {"text-after-empty-comment", "<!--->x--><!DOCTYPE html>", "BackCompat"},
        {"open-comment", "<!-- open <!DOCTYPE html>", "BackCompat"},
        {"quote-in-declaration", "<?xml a=\">\" ?><!DOCTYPE html>", "BackCompat"},
        {"no-doctype", "<!-- c --><html>", "BackCompat"},
    };
    for (const Case& c : cases) {
        const std::string html = std::string(c.lead) + "<p>" + c.name + "</p>";
        const std::string alone = ShowAlone(html);
        EXPECT_EQ(alone, c.mode) << c.name;
        EXPECT_EQ(ShowBuilt(c.name, "Content-Type: text/html; charset=\"UTF-8\"\r\n"
                                    "Content-Transfer-Encoding: 8bit\r\n\r\n" +
                                        html + "\r\n"),
                  alone)
            << c.name;
    }
}

TEST_F(MessagePageRenderingTest, PartsReferredToInAnyCaseAreShown) {
    // The image part of this message, referred to as "cid:logo@example.com".
    const std::string message = ReadWholeFile(QOLM_TEST_DATA_DIR "/ui/html_with_cid.mht");
    const std::string reference = "cid:logo@example.com";
    const std::size_t at = message.find(reference);
    ASSERT_NE(at, std::string::npos);
    for (const char* scheme : {"cid", "CID", "Cid", "cID"}) {
        std::string spelled = message;
        spelled.replace(at, 3, scheme);
        // The picture is 48 pixels wide; an image that did not load is 0 wide.
        EXPECT_EQ(ShowBuilt(scheme, spelled), "BackCompat 48") << scheme;
    }
}

// The scheme serves a web view the parts of the page it was given last, and nothing else: not
// another view's page's, not an earlier page's, not an address that names no part, and not to a
// page of another scheme.
TEST_F(MessagePageRenderingTest, APageReachesItsOwnPartsAlone) {
    const std::string message = ReadWholeFile(QOLM_TEST_DATA_DIR "/ui/html_with_cid.mht");
    const std::string path = m_strFolder + "/logo.mht";
    std::ofstream(path, std::ios::binary) << message;
    const CQuillmornWebBrowser::PreparedPage logo =
        CQuillmornWebBrowser::PrepareMessagePage(wxString::FromUTF8(path));
    ASSERT_EQ(logo.parts.size(), 1u); // the 48-pixel picture
    // Numbers far from those the preparation gives.
    const std::uint64_t first = (std::uint64_t(1) << 40) + 1;
    auto page = [&](std::uint64_t serial, const wxString& src) {
        CQuillmornWebBrowser::PreparedPage made;
        made.serial = serial;
        made.html = "<html><body><img id=\"logo\" src=\"" + src.utf8_string() + "\"></body></html>";
        made.parts = logo.parts;
        made.shown = true;
        return made;
    };
    auto show = [&](wxWebView* view, CQuillmornWebBrowser::PreparedPage made) {
        const int& loads = view == m_pAlone ? m_nAloneLoads : m_nBuiltLoads;
        const int before = loads;
        CQuillmornWebBrowser::ShowPage(view, std::move(made));
        return Report(view, loads, before);
    };
    using Browser = CQuillmornWebBrowser;
    // Its own part: shown.
    ASSERT_EQ(show(m_pAlone, page(first, Browser::PartUrl(first, 0))), "BackCompat 48");
    struct Case {
        const char* what;
        std::uint64_t serial;
        wxString src;
    } cases[] = {
        {"another view's page's part", first + 1, Browser::PartUrl(first, 0)},
        {"an earlier page's part", first + 2, Browser::PartUrl(first + 1, 0)},
        {"a part the page does not have", first + 3, Browser::PartUrl(first + 3, 1)},
        {"no part's address", first + 4, Browser::PartUrl(first + 4, 0) + "x"},
        {"no part's address", first + 5, "quillmorn:part/" + std::to_string(first + 5) + "/+0"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(show(m_pBuilt, page(c.serial, c.src)), "BackCompat 0") << c.what;
    // The control: the same page asking for its own part.
    EXPECT_EQ(show(m_pBuilt, page(first + 7, Browser::PartUrl(first + 7, 0))), "BackCompat 48");
    // A page of another scheme in the view that holds the part.
    EXPECT_EQ(
        ShowAlone("<img id=\"logo\" src=\"" + Browser::PartUrl(first, 0).utf8_string() + "\">"),
        "BackCompat 0");
}

TEST(MessagePageParts, ReferencesInAnyCaseBecomeTheirParts) {
    CViewerMessagePage::ResourceMap parts;
    parts["a@b"] = {"image/png", "PNG"};
    parts["c@d"] = {"image/gif", "GIF"};
    const std::string a = "quillmorn:part/7/0";
    const std::string c = "quillmorn:part/7/1";
    struct Case {
        std::string html, expected;
        std::vector<std::string> referred;
    } cases[] = {
        {"<img src=\"cid:a@b\">", "<img src=\"" + a + "\">", {"a@b"}},
        {"<img src=\"CID:a@b\"><img src=\"Cid:a@b\">",
         "<img src=\"" + a + "\"><img src=\"" + a + "\">",
         {"a@b"}},
        {"<img src='cId:a%40b'>", "<img src='" + a + "'>", {"a@b"}},
        {"<td style=\"background:url(CID:a@b)\">",
         "<td style=\"background:url(" + a + ")\">",
         {"a@b"}},
        // Each part has one address, numbered in the order the page first refers to them.
        {"<img src=\"cid:c@d\"><img src=\"cid:a@b\"><img src=\"cid:c@d\">",
         "<img src=\"" + a + "\"><img src=\"" + c + "\"><img src=\"" + a + "\">",
         {"c@d", "a@b"}},
        // Not a part of the message, or no reference at all: left as it stands.
        {"<img src=\"CID:other@b\">", "<img src=\"CID:other@b\">", {}},
        {"CID: a@b, ci, id:a@b, cid:", "CID: a@b, ci, id:a@b, cid:", {}},
    };
    for (const Case& k : cases) {
        std::vector<std::string> referred;
        EXPECT_EQ(CQuillmornWebBrowser::ReferToParts(k.html, parts, 7, referred).utf8_string(),
                  k.expected)
            << k.html;
        EXPECT_EQ(referred, k.referred) << k.html;
    }
}

// A reference is replaced only where the page reads an address: in an attribute value of a tag
// and in the CSS of a <style> element, where the scheme starts the value or a word. The message's
// own text (a plain-text body whole, the text of an HTML one, a comment, a title, a script) says
// what it says: a mail that explains "cid:" keeps its words. The expected page is the one built
// from the expected body with nothing to replace.
TEST(MessagePageParts, OnlyAddressesOfTheMarkupBecomeParts) {
    CViewerMessagePage::ResourceMap parts;
    parts["logo"] = {"image/png", "PNG"};
    const std::string url = CQuillmornWebBrowser::PartUrl(0, 0).utf8_string();
    const struct {
        const char* what;
        bool isHtml;
        std::string body, expected;
    } cases[] = {
        {"plain text", false, "Write cid:logo in your HTML. An acid:logo too.",
         "Write cid:logo in your HTML. An acid:logo too."},
        {"plain text that looks like a tag", false, "<img src=\"cid:logo\">",
         "<img src=\"cid:logo\">"},
        {"HTML text", true, "<p>Write cid:logo in your HTML. An acid:logo too.</p>",
         "<p>Write cid:logo in your HTML. An acid:logo too.</p>"},
        {"text after a tag", true, "<b>cid:logo</b>", "<b>cid:logo</b>"},
        {"double-quoted", true, "<img src=\"cid:logo\">", "<img src=\"" + url + "\">"},
        {"single-quoted", true, "<img src='cid:logo'>", "<img src='" + url + "'>"},
        {"unquoted", true, "<img src=cid:logo>", "<img src=" + url + ">"},
        {"unquoted before a blank", true, "<img src=cid:logo alt=x>",
         "<img src=" + url + " alt=x>"},
        {"blanks around =", true, "<img SRC = \"CID:logo\" >", "<img SRC = \"" + url + "\" >"},
        {"any attribute", true, "<td background=\"cid:logo\" data-x='cid:logo'>",
         "<td background=\"" + url + "\" data-x='" + url + "'>"},
        {"not a scheme of its own", true, "<img src=\"acid:logo\" alt=\"x-cid:logo\">",
         "<img src=\"acid:logo\" alt=\"x-cid:logo\">"},
        {"a part the message lacks", true, "<img src=\"cid:other\">", "<img src=\"cid:other\">"},
        {"CSS url() in a style attribute", true,
         "<td style=\"background:url(cid:logo); color:red\">",
         "<td style=\"background:url(" + url + "); color:red\">"},
        {"CSS url() in a <style> element", true,
         "<style>td { background: url('cid:logo') } p{x:url(cid:logo)}</style><p>cid:logo</p>",
         "<style>td { background: url('" + url + "') } p{x:url(" + url +
             ")}</style><p>cid:logo</p>"},
        {"comment", true, "<!-- <img src=\"cid:logo\"> --><img src=\"cid:logo\">",
         "<!-- <img src=\"cid:logo\"> --><img src=\"" + url + "\">"},
        {"comment closed by --!>", true, "<!-- a --!><img src=\"cid:logo\">",
         "<!-- a --!><img src=\"" + url + "\">"},
        {"a quote in text is no attribute", true, "<p>He said \"cid:logo\" > <i>x</i></p>",
         "<p>He said \"cid:logo\" > <i>x</i></p>"},
        {"'>' inside a quoted value", true, "<img alt=\"a>b\" src=\"cid:logo\">cid:logo",
         "<img alt=\"a>b\" src=\"" + url + "\">cid:logo"},
        {"title, textarea and script keep their text", true,
         "<title>cid:logo</title><textarea><img src=\"cid:logo\"></textarea>"
         "<script>x=\"<img src='cid:logo'>\"</script><img src=\"cid:logo\">",
         "<title>cid:logo</title><textarea><img src=\"cid:logo\"></textarea>"
         "<script>x=\"<img src='cid:logo'>\"</script><img src=\"" +
             url + "\">"},
        {"end tag's attribute", true, "</p title=\"cid:logo\">cid:logo",
         "</p title=\"cid:logo\">cid:logo"},
        {"value left open", true, "<img src=\"cid:logo", "<img src=\"cid:logo"},
    };
    for (const auto& c : cases) {
        CViewerMessagePage page;
        page.isHtml = c.isHtml;
        page.charset = "utf-8";
        page.body = c.body;
        page.resources = parts;
        CViewerMessagePage expected = page;
        expected.body = c.expected;
        expected.resources.clear();
        EXPECT_EQ(CQuillmornWebBrowser::BuildMessageHtml(page).utf8_string(),
                  CQuillmornWebBrowser::BuildMessageHtml(expected).utf8_string())
            << c.what;
    }
}

// A part's type comes from the message: one that is not a plain type/subtype is served as
// octet-stream, so that nothing in it is taken for a parameter or another header.
TEST(MessagePageParts, ATypeThatIsNotPlainIsServedAsOctetStream) {
    const std::string types[] = {"image/png\"><script>x()</script>",
                                 "image/png'",
                                 "image/ png",
                                 "image",
                                 "/png",
                                 "image/png/x",
                                 "image/png>",
                                 "image/png; charset=x",
                                 "image/png\r\nX-A: b",
                                 ""};
    for (const std::string& type : types)
        EXPECT_EQ(CQuillmornWebBrowser::ServedType(type), "application/octet-stream") << type;
    EXPECT_EQ(CQuillmornWebBrowser::ServedType("image/svg+xml"), "image/svg+xml");
    EXPECT_EQ(CQuillmornWebBrowser::ServedType("image/png"), "image/png");
}

} // namespace

// A part that the page refers to a thousand times is held once, and the page is about as long as
// the message.
TEST(PreparedMessagePage, APartReferredToOftenIsHeldOnce) {
    const CScratchFolder folder("qolm-parts");
    ASSERT_FALSE(folder.Path().empty());
    const std::string path = folder.File("often.mht");
    const std::string picture(100 * 1024, '\x7F');
    std::string html = "<p>often</p>";
    for (int i = 0; i < 1000; ++i)
        html += "<img src=\"cid:pic@example\">";
    const std::string message =
        "MIME-Version: 1.0\r\nContent-Type: multipart/related; boundary=\"b\"\r\n\r\n"
        "--b\r\nContent-Type: text/html; charset=utf-8\r\n\r\n" +
        html +
        "\r\n--b\r\nContent-Type: image/png\r\nContent-ID: <pic@example>\r\n"
        "Content-Transfer-Encoding: base64\r\n\r\n" +
        wxBase64Encode(picture.data(), picture.size()).utf8_string() + "\r\n--b--\r\n";
    std::ofstream(path, std::ios::binary) << message;
    const CQuillmornWebBrowser::PreparedPage page =
        CQuillmornWebBrowser::PrepareMessagePage(wxString::FromUTF8(path));
    ASSERT_TRUE(page.shown);
    ASSERT_EQ(page.parts.size(), 1u);
    EXPECT_EQ(page.parts[0].data, picture);
    EXPECT_LT(page.html.size(), message.size());
}

// A message's page can be tens of megabytes; it is handed to the browser on the interface thread
// and must change hands there without a copy of its text.
TEST(PreparedMessagePage, ChangesHandsWithoutACopyOfItsText) {
    CQuillmornWebBrowser::PreparedPage page;
    page.path = "/tmp/message.mht";
    page.html = std::string(std::size_t(1) << 20, 'x');
    page.shown = true;
    const char* const text = page.html.data();

    CQuillmornWebBrowser::PreparedPage moved(std::move(page));
    EXPECT_EQ(moved.html.data(), text);
    EXPECT_TRUE(moved.shown);
    EXPECT_EQ(moved.path, "/tmp/message.mht");

    CQuillmornWebBrowser::PreparedPage assigned;
    assigned.html = "an older page";
    assigned = std::move(moved);
    EXPECT_EQ(assigned.html.data(), text);
    EXPECT_EQ(assigned.html.length(), std::size_t(1) << 20);
    EXPECT_TRUE(moved.html.empty()); // the old page is let go, not kept in the one moved from
}
