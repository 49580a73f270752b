#include "ui/TessarinStaticViewer.h"
#include "app/ShownText.h"
#include "ui/UseShGetFileInfo.h"

#include "ControlsTestSupport.h"
#include "tests/support/ScratchFolder.h"
#include "ViewerFrameTest.h"

#include <gtest/gtest.h>
#include <wx/filename.h>

#include <sys/stat.h>

#include <fstream>
#include <string>
#include <vector>

using namespace controls_test;

namespace {

wxString DataPath(const char* name) {
    return wxString::FromUTF8(QOLM_TEST_DATA_DIR) + "/ui/" + name;
}

class TessarinStaticViewerTest : public ViewerFrameTest {
  protected:
    void SetUp() override {
        ViewerFrameTest::SetUp();
        if (HasFatalFailure())
            return;
        wxWebView* view = m_pViewer->GetBrowser().GetWebView();
        view->Bind(wxEVT_WEBVIEW_LOADED, [this](wxWebViewEvent& event) {
            m_strLoaded = event.GetURL();
            event.Skip();
        });
        // Bound after the browser's own handler, so this one runs first: it sees every
        // navigation, also those the browser then refuses.
        view->Bind(wxEVT_WEBVIEW_NAVIGATING, [this](wxWebViewEvent& event) {
            m_Navigations.push_back(event.GetURL());
            event.Skip();
        });
        Pump(100);
    }

    // Opens a file and waits until its page has loaded (a message: until its own page has).
    // Shows the file and waits until the browser has loaded an address ending in loadedUrl (the
    // message page the browser made, when loadedUrl is empty).
    bool ShowAndWait(const wxString& path, const wxString& loadedUrl) {
        // The start page (or the page before) may still be loading: wait for it first.
        wxWebView* view = m_pViewer->GetBrowser().GetWebView();
        PumpUntil([&] { return !m_strLoaded.empty() && !view->IsBusy(); }, 15000);
        m_strLoaded.clear();
        m_pViewer->ShowFile(path);
        const wxString& page = m_pViewer->GetBrowser().GetMessagePageUrl();
        return PumpUntil(
            [&] {
                return loadedUrl.empty() ? !page.empty() && m_strLoaded == page
                                         : m_strLoaded.EndsWith(loadedUrl);
            },
            15000);
    }

    // A navigation the program did not ask for: waits until the browser has answered it (it is
    // no longer busy with it); true when it was refused and the page stayed.
    bool Refuses(const wxString& url) {
        wxWebView* view = m_pViewer->GetBrowser().GetWebView();
        const wxString before = view->GetCurrentURL();
        m_Navigations.clear();
        view->LoadURL(url);
        const bool answered = PumpUntil(
            [&] {
                return !m_Navigations.empty() && m_Navigations.back() == url && !view->IsBusy();
            },
            15000);
        return answered && view->GetCurrentURL() == before;
    }

    wxString m_strLoaded;
    std::vector<wxString> m_Navigations;
};

TEST_F(TessarinStaticViewerTest, StartPageFillsThePaneUntilTheFirstClearView) {
    const wxSize client = m_pViewer->GetClientSize();
    EXPECT_TRUE(m_pViewer->IsStartPage());
    EXPECT_EQ(m_pViewer->GetBrowser().GetRect(), wxRect(10, 10, client.x - 20, client.y - 20));
    EXPECT_FALSE(m_pViewer->GetAttachmentList().IsShown());

    m_pViewer->ClearView();
    EXPECT_FALSE(m_pViewer->IsStartPage());
    EXPECT_EQ(m_pViewer->GetBrowser().GetRect(), wxRect(10, 125, client.x - 20, client.y - 145));
    EXPECT_EQ(m_pViewer->GetAttachmentList().GetRect(), wxRect(120, 75, client.x - 130, 40));
    EXPECT_TRUE(m_pViewer->GetAttachmentList().IsShown());
    EXPECT_FALSE(m_pViewer->GetDetailsList().IsShown());
    EXPECT_FALSE(m_pViewer->GetTextView().IsShown());

    m_pViewer->ShowParts(false, true);
    EXPECT_FALSE(m_pViewer->GetBrowser().IsShown());
    EXPECT_TRUE(m_pViewer->GetDetailsList().IsShown());
    EXPECT_EQ(m_pViewer->GetTextView().GetRect(), wxRect(10, 125, 490, client.y - 135));
    EXPECT_EQ(m_pViewer->GetDetailsList().GetRect(),
              wxRect(500, 125, client.x - 510, client.y - 135));
}

TEST_F(TessarinStaticViewerTest, ClearViewEmptiesTextsAndLists) {
    m_pViewer->ClearView();
    m_pViewer->SetHeaderTexts("Subject", "From", "To", "01/05/2014 09:00:00");
    m_pViewer->AddAttachment("report.pdf");
    m_pViewer->AddDetail("E-mail", "anna@example.com");
    m_pViewer->GetTextView().SetValue("note");
    m_pViewer->ShowParts(true, true);
    m_pViewer->ClearView();
    EXPECT_TRUE(m_pViewer->m_strSubject.empty());
    EXPECT_TRUE(m_pViewer->m_strDate.empty());
    EXPECT_EQ(m_pViewer->GetAttachmentList().GetItemCount(), 0);
    EXPECT_EQ(m_pViewer->GetDetailsList().GetItemCount(), 0);
    EXPECT_TRUE(m_pViewer->GetTextView().GetValue().empty());
    EXPECT_FALSE(m_pViewer->GetDetailsList().IsShown());
    EXPECT_TRUE(m_pViewer->GetBrowser().IsShown()); // the browser is not touched
}

// An attachment name of a megabyte is listed as one line of its beginning, with the icon of its
// file kind, which its end names.
TEST_F(TessarinStaticViewerTest, ALongAttachmentNameIsListedCutWithTheIconOfItsKind) {
    m_pViewer->ClearView();
    m_pViewer->AddAttachment(wxString('n', 1000000) + "\nname.pdf");
    CTessarinListCtrl& list = m_pViewer->GetAttachmentList();
    ASSERT_EQ(list.GetItemCount(), 1);
    EXPECT_EQ(list.GetItemText(0),
              wxString('n', kShownFileNameLength) + wxString::FromUTF8("\xE2\x80\xA6"));
    wxListItem item;
    item.SetId(0);
    item.SetMask(wxLIST_MASK_IMAGE);
    ASSERT_TRUE(list.GetItem(item));
    EXPECT_EQ(item.GetImage(), CUseShGetFileInfo::GetFileIconIndex("name.pdf", true));
}

TEST_F(TessarinStaticViewerTest, HtmlPageIsOpenedDirectly) {
    ASSERT_TRUE(ShowAndWait(DataPath("blank.html"), "blank.html"));
    wxWebView* view = m_pViewer->GetBrowser().GetWebView();
    EXPECT_TRUE(view->GetCurrentURL().StartsWith("file://"));
    // The source can lag the load notice by a moment.
    EXPECT_TRUE(PumpUntil(
        [&] { return view->GetPageSource().Find("blank page marker") != wxNOT_FOUND; }, 5000));
}

TEST_F(TessarinStaticViewerTest, MessageFileIsRenderedDecodedWithItsPartsAndNoScripts) {
    ASSERT_TRUE(ShowAndWait(DataPath("html_with_cid.mht"), ""));
    wxWebView* view = m_pViewer->GetBrowser().GetWebView();
    EXPECT_EQ(view->GetCurrentURL(), m_pViewer->GetBrowser().GetMessagePageUrl());
    // The page's source can lag the load notice, above all on a busy machine.
    const wxString greeting = wxString::FromUTF8("Gr\xC3\xBC\xC3\x9F"
                                                 "e aus K\xC3\xB6ln");
    ASSERT_TRUE(
        PumpUntil([&] { return view->GetPageSource().Find(greeting) != wxNOT_FOUND; }, 15000))
        << view->GetPageSource();
    const wxString source = view->GetPageSource();
    EXPECT_NE(source.Find("Content-Security-Policy"), wxNOT_FOUND);
    // The image part is referred to at the page's own address for it; the remote image stays a
    // remote address the policy blocks.
    EXPECT_NE(source.Find("src=\"quillmorn:part/"), wxNOT_FOUND);
    EXPECT_EQ(source.Find("cid:logo@example.com"), wxNOT_FOUND);
    // The page's script did not run: it would have renamed the page while it was read, before
    // the page's own title reached the browser.
    EXPECT_TRUE(PumpUntil([&] { return view->GetCurrentTitle() == "t"; }, 15000))
        << view->GetCurrentTitle();
    // A link in the message (a navigation the program did not ask for) goes nowhere.
    EXPECT_TRUE(Refuses(wxFileName::FileNameToURL(wxFileName(DataPath("blank.html")))));
    EXPECT_EQ(view->GetPageSource().Find("blank page marker"), wxNOT_FOUND);
    // The program's own next page still opens.
    ASSERT_TRUE(ShowAndWait(DataPath("blank.html"), "blank.html"));
}

// Neither a message page nor one of its parts is gone to from a link: only the program loads the
// page, once.
TEST_F(TessarinStaticViewerTest, AMessagePageAndItsPartsAreNotGoneToFromALink) {
    ASSERT_TRUE(ShowAndWait(DataPath("html_with_cid.mht"), ""));
    const wxString page = m_pViewer->GetBrowser().GetMessagePageUrl();
    wxString serial;
    ASSERT_TRUE(page.StartsWith("quillmorn:page/", &serial)) << page;
    const wxString part = "quillmorn:part/" + serial + "/0";
    for (const wxString& url : {part, page, wxString("quillmorn:page/1"), wxString("quillmorn:x")})
        EXPECT_TRUE(Refuses(url)) << url;
    EXPECT_EQ(m_pViewer->GetBrowser().GetWebView()->GetCurrentURL(), page);
}

// Every web view of the process is made with the program's one context, the ones wx makes for
// others too: it keeps website data (caches, storage, HSTS) in memory, and its web processes live
// under the memory ceiling.
TEST_F(TessarinStaticViewerTest, WebViewsKeepTheirDataInMemory) {
    EXPECT_TRUE(CQuillmornWebBrowser::IsEphemeral(m_pViewer->GetBrowser().GetWebView()));
    EXPECT_TRUE(CQuillmornWebBrowser::HasPreviewContext(m_pViewer->GetBrowser().GetWebView()));
    wxWebView* other = wxWebView::New(m_pFrame, wxID_ANY, wxWebViewDefaultURLStr);
    EXPECT_TRUE(CQuillmornWebBrowser::IsEphemeral(other));
    EXPECT_TRUE(CQuillmornWebBrowser::HasPreviewContext(other));
    other->Destroy();
}

TEST_F(TessarinStaticViewerTest, NetworkAddressesAreRefused) {
    struct Case {
        const char* url;
        bool allowed;
    } cases[] = {
        {"file:///tmp/Tmp1.html", true}, {"about:blank", true},   {"data:text/html,x", false},
        {"http://example.com/", false},  {"https://a.b/", false}, {"ftp://x/", false},
        {"javascript:alert(1)", false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(CQuillmornWebBrowser::IsAllowedUrl(c.url), c.allowed) << c.url;
    }
    ASSERT_TRUE(ShowAndWait(DataPath("blank.html"), "blank.html"));
    EXPECT_TRUE(Refuses("http://example.com/"));
    EXPECT_TRUE(m_pViewer->GetBrowser().GetWebView()->GetCurrentURL().StartsWith("file://"));
}

TEST_F(TessarinStaticViewerTest, APreparedMessagePageServesOnceAndOnlyItsOwnPath) {
    const wxString reserved = wxFileName::CreateTempFileName("viewer");
    wxRemoveFile(reserved);
    const wxString copy = reserved + ".mht";
    ASSERT_TRUE(wxCopyFile(DataPath("html_with_cid.mht"), copy));
    CQuillmornWebBrowser::PreparedPage prepared = CQuillmornWebBrowser::PrepareMessagePage(copy);
    EXPECT_TRUE(prepared.shown);
    EXPECT_EQ(prepared.path, copy);
    EXPECT_NE(prepared.html.find("Content-Security-Policy"), std::string::npos);
    EXPECT_NE(prepared.html.find("quillmorn:part/"), std::string::npos);
    ASSERT_EQ(prepared.parts.size(), 1u);
    EXPECT_EQ(prepared.parts[0].contentType, "image/png");
    EXPECT_EQ(prepared.parts[0].data.compare(0, 4, "\x89PNG"), 0);
    ASSERT_TRUE(wxRemoveFile(copy));
    EXPECT_FALSE(CQuillmornWebBrowser::PrepareMessagePage(copy).shown);

    CQuillmornWebBrowser& browser = m_pViewer->GetBrowser();
    browser.SetPreparedPage(prepared);
    EXPECT_FALSE(browser.ShowMessageFile(copy + ".other")); // not its path: read, and missing
    browser.SetPreparedPage(prepared);
    EXPECT_TRUE(browser.ShowMessageFile(copy));  // the file is gone: the prepared page shows
    EXPECT_FALSE(browser.ShowMessageFile(copy)); // served once
    Pump(100);
}

TEST(ViewerText, DecodesByCharsetWithUtf8AndWindows1252Fallbacks) {
    struct Case {
        std::string bytes, charset;
        const char* expectedUtf8;
    } cases[] = {
        {"Caf\xE9", "iso-8859-1", "Caf\xC3\xA9"},
        {"Caf\xC3\xA9", "utf-8", "Caf\xC3\xA9"},
        {"Caf\xC3\xA9", "", "Caf\xC3\xA9"},                       // unlabelled, valid UTF-8
        {"\x93quoted\x94", "", "\xE2\x80\x9Cquoted\xE2\x80\x9D"}, // unlabelled, not UTF-8
        {"Caf\xE9", "utf-8", "Caf\xC3\xA9"}, // mislabelled: the bytes still show
        {"", "utf-8", ""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(CQuillmornWebBrowser::DecodeText(c.bytes, c.charset).utf8_string(),
                  c.expectedUtf8)
            << c.charset;
    }
}

TEST(ViewerText, PlainTextIsEscapedAndThePolicyGoesIntoTheHead) {
    CViewerMessagePage plain;
    plain.body = "<b>not bold</b> & more";
    const wxString plainHtml = CQuillmornWebBrowser::BuildMessageHtml(plain);
    EXPECT_NE(plainHtml.Find("&lt;b&gt;not bold&lt;/b&gt; &amp; more"), wxNOT_FOUND);

    // The policy heads the page, before anything of the message, whatever its markup.
    const wxString policyHead =
        wxString("<html><head><meta http-equiv=\"Content-Security-Policy\"");
    struct Case {
        const char* body;
        const char* prefix; // what stands before our head
    } cases[] = {
        {"<html><HEAD class=\"x\"><script>x()</script></head><body>hi</body></html>", ""},
        {"<html><body><header>hi</header></body></html>", ""},
        {"<!-- <head> --><html><head></head><body>hi</body></html>", ""},
        {"<p>hi</p>", ""},
        {"\r\n <!DOCTYPE html><html><head></head><body>hi</body></html>", "<!DOCTYPE html>"},
        {"<p>hi</p><!DOCTYPE html>", ""},
    };
    for (const Case& c : cases) {
        CViewerMessagePage html;
        html.isHtml = true;
        html.body = c.body;
        const wxString page = CQuillmornWebBrowser::BuildMessageHtml(html);
        EXPECT_TRUE(page.StartsWith(wxString(c.prefix) + policyHead)) << page;
        EXPECT_TRUE(page.EndsWith("</head>" + wxString(c.body).Trim(false).Mid(strlen(c.prefix))))
            << page;
    }
}

TEST(ViewerText, LocalPagesAreReadByTheirByteOrderMark) {
    const CScratchFolder scratch("qolm-page");
    const std::string folder = scratch.Path();
    ASSERT_FALSE(folder.empty());
    struct Case {
        std::string bytes;
        const char* expectedUtf8;
    } cases[] = {
        {std::string("\xFF\xFE<\0p\0>\0\xE9\0", 10), "<p>\xC3\xA9"}, // our blank pages
        {std::string("\xFE\xFF\0<\0p\0>\0\xE9", 10), "<p>\xC3\xA9"},
        {"\xEF\xBB\xBF<p>\xC3\xA9", "<p>\xC3\xA9"},
        {"<p>\xC3\xA9", "<p>\xC3\xA9"},
        {"<p>\xE9", "<p>\xC3\xA9"}, // not UTF-8: Windows-1252
        {"", ""},
    };
    int n = 0;
    for (const Case& c : cases) {
        const std::string path = folder + "/" + std::to_string(n++) + ".html";
        std::ofstream(path, std::ios::binary) << c.bytes;
        wxString html;
        ASSERT_TRUE(CQuillmornWebBrowser::ReadLocalPage(path, html)) << n;
        EXPECT_EQ(html.utf8_string(), c.expectedUtf8) << n;
    }
    wxString html;
    EXPECT_FALSE(CQuillmornWebBrowser::ReadLocalPage(folder + "/missing.html", html));
    EXPECT_FALSE(CQuillmornWebBrowser::ReadLocalPage(folder, html));
    ASSERT_EQ(mkfifo((folder + "/fifo.html").c_str(), 0600), 0);
    EXPECT_FALSE(CQuillmornWebBrowser::ReadLocalPage(folder + "/fifo.html", html)); // at once
}

TEST(AttachmentIcons, FollowTheExtensionOnly) {
    ASSERT_TRUE(EnsureApp());
    struct Case {
        const char* name;
        CUseShGetFileInfo::Kind kind;
    } cases[] = {
        {"ContactPicture.jpg", CUseShGetFileInfo::kImage},
        {"REPORT.PDF", CUseShGetFileInfo::kPdf},
        {"minutes.docx", CUseShGetFileInfo::kDocument},
        {"song.mp3", CUseShGetFileInfo::kAudio},
        {"noextension", CUseShGetFileInfo::kGeneric},
        {"archive.unknownkind", CUseShGetFileInfo::kGeneric},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(CUseShGetFileInfo::GetFileIconIndex(c.name, true), c.kind) << c.name;
    }
    wxImageList* list = CUseShGetFileInfo::GetSystemImageList(true);
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->GetImageCount(), CUseShGetFileInfo::kKindCount);
}

} // namespace
