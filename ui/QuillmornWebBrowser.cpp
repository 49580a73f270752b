#include "ui/QuillmornWebBrowser.h"

#include <wx/filename.h>
#include <wx/filesys.h>
#include <wx/mstream.h>
#include <wx/uri.h>
#include <wx/sizer.h>
#include <wx/strconv.h>

#include <dlfcn.h>

namespace {

// Serves the shown message's parts by their Content-ID.
class CCidSchemeHandler : public wxWebViewHandler {
  public:
    explicit CCidSchemeHandler(std::shared_ptr<CQuillmornWebBrowser::ResourceMap> resources)
        : wxWebViewHandler("cid"), m_pResources(std::move(resources)) {}

    wxFSFile* GetFile(const wxString& uri) override {
        wxString id = uri.AfterFirst(':');
        // The page may percent-encode the identifier; the part's header does not.
        const std::string key = wxURI::Unescape(id).utf8_string();
        auto it = m_pResources->find(key);
        if (it == m_pResources->end()) {
            return nullptr;
        }
        wxMemoryOutputStream copy;
        copy.Write(it->second.data.data(), it->second.data.size());
        return new wxFSFile(new wxMemoryInputStream(copy), uri,
                            wxString::FromUTF8(it->second.contentType), wxString(),
                            wxDateTime::Now());
    }

  private:
    std::shared_ptr<CQuillmornWebBrowser::ResourceMap> m_pResources;
};

// WebKitGTK offers no switch for scripts through wx; its own settings call is looked up at run
// time so that the build needs no WebKit headers. The page's content policy forbids scripts too.
void DisableScripts(wxWebView* view) {
    using GetSettings = void* (*)(void*);
    using SetBool = void (*)(void*, int);
    auto getSettings =
        reinterpret_cast<GetSettings>(dlsym(RTLD_DEFAULT, "webkit_web_view_get_settings"));
    auto setScripts =
        reinterpret_cast<SetBool>(dlsym(RTLD_DEFAULT, "webkit_settings_set_enable_javascript"));
    void* native = view->GetNativeBackend();
    if (getSettings && setScripts && native) {
        if (void* settings = getSettings(native)) {
            setScripts(settings, 0);
        }
    }
}

bool IsValidUtf8(const std::string& bytes) {
    return bytes.empty() || !wxString::FromUTF8(bytes.data(), bytes.size()).empty();
}

wxString EscapeHtml(const wxString& text) {
    wxString out;
    out.reserve(text.length());
    for (wxUniChar c : text) {
        switch (c.GetValue()) {
        case '&':
            out += "&amp;";
            break;
        case '<':
            out += "&lt;";
            break;
        case '>':
            out += "&gt;";
            break;
        case '"':
            out += "&quot;";
            break;
        default:
            out += c;
        }
    }
    return out;
}

const char kContentPolicy[] =
    "<meta http-equiv=\"Content-Security-Policy\" content=\"default-src 'none'; "
    "img-src cid: data:; style-src 'unsafe-inline' cid:; font-src cid: data:\">"
    "<meta charset=\"utf-8\">";

wxString NoticePage(const wxString& text) {
    return wxString("<html><head>") + kContentPolicy +
           "</head><body style=\"font-family:sans-serif;color:#555\"><p>" + EscapeHtml(text) +
           "</p></body></html>";
}

} // namespace

CQuillmornWebBrowser::CQuillmornWebBrowser(wxWindow* parent, wxWindowID id)
    : wxPanel(parent, id), m_pResources(std::make_shared<ResourceMap>()) {
    m_pWebView = wxWebView::New(this, wxID_ANY, wxWebViewDefaultURLStr);
    m_pWebView->EnableContextMenu(false);
    m_pWebView->EnableHistory(false);
    DisableScripts(m_pWebView);
    m_pWebView->RegisterHandler(wxSharedPtr<wxWebViewHandler>(new CCidSchemeHandler(m_pResources)));
    m_pWebView->Bind(wxEVT_WEBVIEW_NAVIGATING, &CQuillmornWebBrowser::OnNavigating, this);
    m_pWebView->Bind(wxEVT_WEBVIEW_NEWWINDOW, [](wxWebViewEvent&) {}); // no pop-ups
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    sizer->Add(m_pWebView, 1, wxEXPAND);
    SetSizer(sizer);
    // No context menu and no system keys reach the page.
    Bind(wxEVT_CONTEXT_MENU, [](wxContextMenuEvent&) {});
}

bool CQuillmornWebBrowser::IsAllowedUrl(const wxString& url) {
    const wxString lower = url.Lower();
    return lower.StartsWith("file:") || lower.StartsWith("about:") || lower.StartsWith("cid:") ||
           lower.StartsWith("data:");
}

void CQuillmornWebBrowser::OnNavigating(wxWebViewEvent& event) {
    if (!IsAllowedUrl(event.GetURL())) {
        event.Veto(); // previews fetch nothing from the network
    }
}

void CQuillmornWebBrowser::Navigate(const wxString& pathOrUrl) {
    m_strCurrent = pathOrUrl;
    if (pathOrUrl.Lower().EndsWith(".mht")) {
        ShowMessageFile(pathOrUrl);
        return;
    }
    if (pathOrUrl.Lower().StartsWith("about:") || pathOrUrl.Lower().StartsWith("file:")) {
        m_pWebView->LoadURL(pathOrUrl);
        return;
    }
    m_pWebView->LoadURL(wxFileName::FileNameToURL(wxFileName(pathOrUrl)));
}

bool CQuillmornWebBrowser::ShowMessageFile(const wxString& path) {
    m_strCurrent = path;
    CViewerMessagePage page;
    if (!LoadViewerMessagePage(path.utf8_string(), page)) {
        m_pResources->clear();
        m_pWebView->SetPage(NoticePage("The message could not be shown."), "about:blank");
        return false;
    }
    *m_pResources = std::move(page.resources);
    page.resources.clear();
    m_pWebView->SetPage(BuildMessageHtml(page), "about:blank");
    return true;
}

wxString CQuillmornWebBrowser::DecodeText(const std::string& bytes, const std::string& charset) {
    if (bytes.empty()) {
        return wxString();
    }
    std::string name = charset;
    if (name.empty()) {
        name = IsValidUtf8(bytes) ? "utf-8" : "windows-1252";
    }
    if (name == "utf-8" || name == "utf8" || name == "us-ascii") {
        wxString text = wxString::FromUTF8(bytes.data(), bytes.size());
        if (!text.empty()) {
            return text;
        }
        name = "windows-1252"; // mislabelled: show the bytes rather than nothing
    }
    wxCSConv conv(wxString::FromAscii(name.c_str()));
    if (conv.IsOk()) {
        wxString text(bytes.data(), conv, bytes.size());
        if (!text.empty()) {
            return text;
        }
    }
    return wxString(bytes.data(), wxConvISO8859_1, bytes.size());
}

wxString CQuillmornWebBrowser::BuildMessageHtml(const CViewerMessagePage& page) {
    const wxString text = DecodeText(page.body, page.charset);
    if (!page.isHtml) {
        return wxString("<html><head>") + kContentPolicy +
               "</head><body><pre style=\"white-space:pre-wrap;font-family:sans-serif\">" +
               EscapeHtml(text) + "</pre></body></html>";
    }
    // The policy goes into the page's head, before anything that could run.
    const wxString lower = text.Lower();
    int head = lower.Find("<head");
    if (head != wxNOT_FOUND) {
        const size_t close = lower.find('>', static_cast<size_t>(head));
        if (close != wxString::npos) {
            return text.substr(0, close + 1) + kContentPolicy + text.substr(close + 1);
        }
    }
    return wxString("<head>") + kContentPolicy + "</head>" + text;
}
