#include "ui/QuillmornWebBrowser.h"

#include "platform/File.h"
#include "ui/WxText.h"

#include <wx/filename.h>
#include <wx/base64.h>
#include <wx/uri.h>
#include <wx/sizer.h>
#include <wx/strconv.h>

#include <cstring>
#include <dlfcn.h>

namespace {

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

// Appends text to out with the characters that HTML would read as markup escaped; the runs
// between them are appended whole.
void AppendEscapedHtml(const wxString& text, wxString& out) {
    size_t from = 0;
    while (true) {
        const size_t at = text.find_first_of("&<>\"", from);
        if (at == wxString::npos) {
            out.append(text, from, wxString::npos);
            return;
        }
        out.append(text, from, at - from);
        switch (text[at].GetValue()) {
        case '&':
            out += "&amp;";
            break;
        case '<':
            out += "&lt;";
            break;
        case '>':
            out += "&gt;";
            break;
        default:
            out += "&quot;";
        }
        from = at + 1;
    }
}

wxString EscapeHtml(const wxString& text) {
    wxString out;
    out.reserve(text.length());
    AppendEscapedHtml(text, out);
    return out;
}

// The address of a message page: what SetPage loads, and the only address a message page may go to.
const char kMessagePageUrl[] = "about:blank";

const char kContentPolicy[] =
    "<meta http-equiv=\"Content-Security-Policy\" content=\"default-src 'none'; "
    "img-src data:; style-src 'unsafe-inline'; font-src data:\">"
    "<meta charset=\"utf-8\">";

const char kEmptyPage[] = "<html><head><title></title></head><body></body></html>";

wxString NoticePage(const wxString& text) {
    return wxString("<html><head>") + kContentPolicy +
           "</head><body style=\"font-family:sans-serif;color:#555\"><p>" + EscapeHtml(text) +
           "</p></body></html>";
}

// A media type whose two names use only the characters that registered names may (RFC 6838):
// nothing in it can end the address, quoted either way, or the attribute it is written into.
bool IsPlainMediaType(const std::string& type) {
    auto isNameChar = [](unsigned char c) {
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
               (c != 0 && std::strchr("!#$&-^_.+", c) != nullptr);
    };
    const std::size_t slash = type.find('/');
    if (slash == std::string::npos || slash == 0 || slash + 1 == type.size()) {
        return false;
    }
    for (std::size_t i = 0; i < type.size(); ++i) {
        if (i != slash && !isNameChar(static_cast<unsigned char>(type[i]))) {
            return false;
        }
    }
    return true;
}

// Where the next "cid:" address starts at or after pos; npos when there is none. A URL scheme is
// case-insensitive: mail refers to its parts as "CID:" too.
size_t FindCidScheme(const wxString& html, size_t pos) {
    for (size_t colon = html.find(':', pos + 3); colon != wxString::npos;
         colon = html.find(':', colon + 1)) {
        if (html.Mid(colon - 3, 3).IsSameAs("cid", false))
            return colon - 3;
    }
    return wxString::npos;
}

} // namespace

CQuillmornWebBrowser::CQuillmornWebBrowser(wxWindow* parent, wxWindowID id) : wxPanel(parent, id) {
    m_pWebView = wxWebView::New(this, wxID_ANY, wxWebViewDefaultURLStr);
    m_pWebView->EnableContextMenu(false);
    m_pWebView->EnableHistory(false);
    DisableScripts(m_pWebView);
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
    return lower.StartsWith("file:") || lower.StartsWith("about:");
}

void CQuillmornWebBrowser::OnNavigating(wxWebViewEvent& event) {
    // Previews fetch nothing from the network, and a link in a message leads nowhere: the
    // browser goes only where the program sends it.
    if (!IsAllowedUrl(event.GetURL()) || (m_bShowingMessage && event.GetURL() != kMessagePageUrl)) {
        event.Veto();
    }
}

void CQuillmornWebBrowser::Navigate(const wxString& pathOrUrl) {
    m_strCurrent = pathOrUrl;
    if (pathOrUrl.Lower().EndsWith(".mht")) {
        ShowMessageFile(pathOrUrl);
        return;
    }
    m_bShowingMessage = false;
    if (pathOrUrl.Lower().StartsWith("about:")) {
        m_pWebView->LoadURL(pathOrUrl);
        return;
    }
    // A local page is read here and handed to the browser as text. Left to the browser, the file
    // would be read later, on its own schedule: the preview deletes its blank page right after
    // showing it, and WebKit's late failure on the vanished file then put its error page in
    // place of the message page that had been shown after it.
    const wxString path = pathOrUrl.Lower().StartsWith("file:")
                              ? wxFileName::URLToFileName(pathOrUrl).GetFullPath()
                              : pathOrUrl;
    wxString html;
    if (!ReadLocalPage(path, html)) {
        html = kEmptyPage; // a missing blank page still empties the browser
    }
    m_pWebView->SetPage(html, wxFileName::FileNameToURL(wxFileName(path)));
}

bool CQuillmornWebBrowser::ReadLocalPage(const wxString& path, wxString& html) {
    // The file class opens without blocking and only a regular file: a FIFO put in the page's
    // place would otherwise hold the interface thread for ever.
    CFile file;
    std::string bytes;
    try {
        if (!file.Open(WxPathBytes(path), CFile::modeRead | CFile::shareDenyNone) ||
            file.GetLengthAtOpen() > kMaxLocalPageSize) {
            return false;
        }
        bytes.resize(static_cast<size_t>(file.GetLengthAtOpen()));
        bytes.resize(file.Read(bytes.data(), bytes.size()));
    } catch (const CFileException&) {
        return false;
    }
    // Our blank pages are UTF-16LE with a byte-order mark; other pages UTF-8 or by their mark.
    if (bytes.compare(0, 2, "\xFF\xFE") == 0) {
        html = wxString(bytes.data() + 2, wxMBConvUTF16LE(), bytes.size() - 2);
    } else if (bytes.compare(0, 2, "\xFE\xFF") == 0) {
        html = wxString(bytes.data() + 2, wxMBConvUTF16BE(), bytes.size() - 2);
    } else if (bytes.compare(0, 3, "\xEF\xBB\xBF") == 0) {
        html = DecodeText(bytes.substr(3), "utf-8");
    } else {
        html = DecodeText(bytes, std::string());
    }
    return true;
}

namespace {

// The page around a message's decoded text, which it may take over. A message's text can be tens
// of megabytes, four bytes a character here, and wxString only copies: it is copied once, into
// the page, and not through temporaries.
wxString PageFromText(wxString& text, bool isHtml, const CViewerMessagePage::ResourceMap& parts) {
    if (!parts.empty()) // without parts, no reference is replaced
        CQuillmornWebBrowser::InlineParts(text, parts).swap(text);
    wxString page;
    if (!isHtml) {
        const char head[] =
            "</head><body><pre style=\"white-space:pre-wrap;font-family:sans-serif\">";
        const char tail[] = "</pre></body></html>";
        page.reserve(text.length() + 256 + sizeof kContentPolicy);
        page += "<html><head>";
        page += kContentPolicy;
        page += head;
        AppendEscapedHtml(text, page);
        page += tail;
        return page;
    }
    // The policy opens a head of our own, before any of the message's markup: the message's own
    // head may be missing, or what looks like one may sit in a comment or be a "<header>". The
    // parser keeps ours as the document's head; a later "<head>" of the message is dropped and
    // what it holds (styles, title) is taken into ours after the policy. Only a doctype with the
    // comments before it stays in front, so that the message keeps its rendering mode.
    const CViewerPagePrologue prologue =
        FindViewerPagePrologue(std::wstring_view(text.wx_str(), text.length()));
    page.reserve(text.length() + 32 + sizeof kContentPolicy);
    page.append(text, prologue.begin, prologue.end - prologue.begin);
    page += "<html><head>";
    page += kContentPolicy;
    page += "</head>";
    page.append(text, prologue.end, wxString::npos);
    return page;
}

CQuillmornWebBrowser::PreparedPage PreparedFrom(const wxString& path, bool loaded,
                                                CViewerMessagePage& page) {
    CQuillmornWebBrowser::PreparedPage prepared;
    prepared.path = path;
    prepared.shown = loaded;
    if (loaded) {
        wxString text = CQuillmornWebBrowser::DecodeText(page.body, page.charset);
        std::string().swap(page.body); // its decoded text is all the page needs of it
        // Made UTF-8 here, on the worker: the web view takes nothing else.
        prepared.html = PageFromText(text, page.isHtml, page.resources).ToStdString(wxConvUTF8);
    } else {
        prepared.html = NoticePage("The message could not be shown.").ToStdString(wxConvUTF8);
    }
    return prepared;
}

} // namespace

CQuillmornWebBrowser::PreparedPage CQuillmornWebBrowser::PrepareMessagePage(const wxString& path) {
    CViewerMessagePage page;
    const bool loaded = LoadViewerMessagePage(WxPathBytes(path), page);
    return PreparedFrom(path, loaded, page);
}

CQuillmornWebBrowser::PreparedPage CQuillmornWebBrowser::PrepareMessagePage(int fd,
                                                                            const wxString& path) {
    CViewerMessagePage page;
    const bool loaded = LoadViewerMessagePage(fd, page);
    return PreparedFrom(path, loaded, page);
}

bool CQuillmornWebBrowser::ShowMessageFile(const wxString& path) {
    m_strCurrent = path;
    m_bShowingMessage = true;
    PreparedPage prepared;
    if (!m_Prepared.path.empty() && m_Prepared.path == path) {
        prepared = std::move(m_Prepared);
    } else {
        prepared = PrepareMessagePage(path);
    }
    m_Prepared = PreparedPage(); // a page serves once: the file may change before the next show
    LoadPage(m_pWebView, prepared.html, kMessagePageUrl);
    return prepared.shown;
}

void CQuillmornWebBrowser::LoadPage(wxWebView* view, const std::string& html, const char* baseUrl) {
    // wx's SetPage hands the page to this same WebKit call, after converting all of it to UTF-8
    // on the interface thread; the call is looked up at run time, as for the scripts switch.
    using LoadHtml = void (*)(void*, const char*, const char*);
    static const auto loadHtml =
        reinterpret_cast<LoadHtml>(dlsym(RTLD_DEFAULT, "webkit_web_view_load_html"));
    void* native = view->GetNativeBackend();
    if (loadHtml && native) {
        loadHtml(native, html.c_str(), baseUrl);
        return;
    }
    view->SetPage(wxString::FromUTF8(html), baseUrl);
}

wxString CQuillmornWebBrowser::DecodeText(const std::string& bytes, const std::string& charset) {
    // One text, filled by swapping: wxString has no move, and a message's text is returned
    // without a copy only when the function returns this one variable.
    wxString text;
    if (bytes.empty()) {
        return text;
    }
    std::string name = charset;
    if (name.empty()) {
        name = IsValidUtf8(bytes) ? "utf-8" : "windows-1252";
    }
    if (name == "utf-8" || name == "utf8" || name == "us-ascii") {
        wxString::FromUTF8(bytes.data(), bytes.size()).swap(text);
        if (!text.empty()) {
            return text;
        }
        name = "windows-1252"; // mislabelled: show the bytes rather than nothing
    }
    wxCSConv conv(wxString::FromAscii(name.c_str()));
    if (conv.IsOk()) {
        wxString(bytes.data(), conv, bytes.size()).swap(text);
        if (!text.empty()) {
            return text;
        }
    }
    wxString(bytes.data(), wxConvISO8859_1, bytes.size()).swap(text);
    return text;
}

wxString CQuillmornWebBrowser::InlineParts(const wxString& html,
                                           const CViewerMessagePage::ResourceMap& parts) {
    wxString out;
    out.reserve(html.length());
    size_t pos = 0;
    while (true) {
        const size_t found = FindCidScheme(html, pos);
        if (found == wxString::npos) {
            out.append(html, pos, wxString::npos);
            return out;
        }
        out.append(html, pos, found - pos);
        // The identifier runs to the closing quote, a blank or the end of a CSS url(...).
        size_t end = found + 4;
        while (end < html.length() && wxString("\"' \t\r\n)>").Find(html[end]) == wxNOT_FOUND) {
            ++end;
        }
        const wxString id = wxURI::Unescape(html.substr(found + 4, end - found - 4));
        auto part = parts.find(id.utf8_string());
        if (part == parts.end()) {
            out += html.substr(found, end - found);
        } else {
            const std::string& type = part->second.contentType;
            out += "data:" +
                   wxString::FromUTF8(IsPlainMediaType(type) ? type : "application/octet-stream") +
                   ";base64," + wxBase64Encode(part->second.data.data(), part->second.data.size());
        }
        pos = end;
    }
}

wxString CQuillmornWebBrowser::BuildMessageHtml(const CViewerMessagePage& page) {
    wxString text = DecodeText(page.body, page.charset);
    return PageFromText(text, page.isHtml, page.resources);
}
