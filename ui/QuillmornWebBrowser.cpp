#include "ui/QuillmornWebBrowser.h"

#include "app/FrameTexts.h"
#include "platform/ChildProcesses.h"
#include "platform/File.h"
#include "platform/TextConv.h"
#include "ui/GtkCalls.h"
#include "ui/WxText.h"

#include <wx/filename.h>
#include <wx/uri.h>
#include <wx/sizer.h>
#include <wx/strconv.h>

#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <cstring>

namespace {

using qolm::WebKit;
using qolm::WebKitCalls;

// How long a message page may take to load; a test makes it shorter.
int s_pageTimeBudgetMs = CQuillmornWebBrowser::kDefaultPageTimeBudgetMs;

// The web processes that the memory watches have ended past the ceiling: WebKit then tells only
// that the process went, and the browser tells why from this count.
std::atomic<unsigned> s_endedForMemory{0};

// The program's scheme: "quillmorn:page/SERIAL" is a message page, "quillmorn:part/SERIAL/INDEX"
// one of its parts.
const char kScheme[] = "quillmorn";
const char kPagePrefix[] = "quillmorn:page/";
const char kPartPrefix[] = "quillmorn:part/";

// What the scheme serves to one web view: the page it was given last and that page's parts.
struct ServedPage {
    std::uint64_t serial = 0;
    void* html = nullptr;                             // GBytes
    std::vector<std::pair<std::string, void*>> parts; // type, GBytes
    ServedPage() = default;
    ServedPage(const ServedPage&) = delete;
    ServedPage& operator=(const ServedPage&) = delete;
    ~ServedPage() {
        if (html)
            WebKit().bytesUnref(html);
        for (auto& part : parts)
            WebKit().bytesUnref(part.second);
    }
};

// By web view (a WebKitWebView): a view is in it from the first page it is given until it is
// finalized, with no page while it shows something else. Interface thread only, as WebKit's
// requests are.
std::map<void*, std::unique_ptr<ServedPage>>& Served() {
    static std::map<void*, std::unique_ptr<ServedPage>> served;
    return served;
}

void OnViewFinalized(void*, void* view) {
    Served().erase(view);
}

// Bytes that WebKit reads from a string of ours, which they take over: nothing is copied.
void* BytesOf(std::string text) {
    auto* owned = new std::string(std::move(text));
    return WebKit().bytesNew(
        owned->data(), owned->size(),
        [](void* string) { delete static_cast<std::string*>(string); }, owned);
}

// Reads the unsigned decimal number at text[pos...] up to `end` (a character, or '\0' for the end
// of the text); false unless there is one and only it.
bool ReadNumber(const char* text, char end, std::uint64_t& number, const char** after) {
    if (*text < '0' || *text > '9')
        return false;
    char* stop = nullptr;
    errno = 0;
    number = std::strtoull(text, &stop, 10);
    if (errno != 0 || *stop != end)
        return false;
    *after = stop;
    return true;
}

void Refuse(void* request) {
    void* error = WebKit().errorNew(WebKit().ioErrorQuark(), 1 /* G_IO_ERROR_NOT_FOUND */,
                                    "Not part of the page.");
    WebKit().finishError(request, error);
    WebKit().errorFree(error);
}

// Answers a request of the scheme from the page last given to the web view that asks, and from
// nothing else: another view's page, an earlier page of the same view and an address that is not
// one of the page's get nothing.
void OnSchemeRequest(void* request, void*) {
    const WebKitCalls& api = WebKit();
    const char* uri = api.requestUri(request);
    const auto found = Served().find(api.requestView(request));
    const ServedPage* page = found == Served().end() ? nullptr : found->second.get();
    void* bytes = nullptr;
    const char* type = nullptr;
    std::uint64_t serial = 0;
    const char* after = nullptr;
    if (page == nullptr || uri == nullptr) {
    } else if (std::strncmp(uri, kPagePrefix, sizeof kPagePrefix - 1) == 0) {
        if (ReadNumber(uri + sizeof kPagePrefix - 1, '\0', serial, &after) &&
            serial == page->serial) {
            bytes = page->html;
            type = "text/html";
        }
    } else if (std::strncmp(uri, kPartPrefix, sizeof kPartPrefix - 1) == 0) {
        std::uint64_t index = 0;
        if (ReadNumber(uri + sizeof kPartPrefix - 1, '/', serial, &after) &&
            serial == page->serial && ReadNumber(after + 1, '\0', index, &after) &&
            index < page->parts.size()) {
            bytes = page->parts[index].second;
            type = page->parts[index].first.c_str();
        }
    }
    if (bytes == nullptr) {
        Refuse(request);
        return;
    }
    // The stream holds the bytes for as long as WebKit reads them, whatever becomes of the page.
    void* stream = api.streamFromBytes(bytes);
    api.finish(request, stream, static_cast<std::int64_t>(api.bytesSize(bytes)), type);
    api.objectUnref(stream);
}

// The one web context of the process, made at the first call: its website data (cookies, caches,
// storage, HSTS) are kept in memory and go with the process, pages are not cached for going back,
// its web processes live under a memory ceiling, and the scheme is registered, to be shown only by
// pages of its own.
void* PreviewContext() {
    static void* context = nullptr;
    static bool making = false;
    const WebKitCalls& api = WebKit();
    if (context == nullptr && !making && api.Ok()) {
        making = true;
        // WebKit releases caches from half the ceiling on, urgently from three quarters, and ends
        // the process past the ceiling; the context copies the settings.
        void* pressure = api.pressureNew();
        api.pressureLimit(pressure, CQuillmornWebBrowser::kWebProcessMemoryLimitMb);
        api.pressureKill(pressure, 1.0); // each above the one set after it: WebKit checks
        api.pressureStrict(pressure, 0.75);
        api.pressureConservative(pressure, 0.5);
        // Each measure reads the process's whole memory map: not more often than this.
        api.pressurePoll(pressure, 2.0);
        void* data = api.newEphemeralDataManager();
        context =
            api.objectNew(api.contextType(), "website-data-manager", data,
                          "memory-pressure-settings", pressure, static_cast<const char*>(nullptr));
        api.objectUnref(data);
        api.pressureFree(pressure);
        api.setCacheModel(context, 0 /* WEBKIT_CACHE_MODEL_DOCUMENT_VIEWER */);
        api.registerScheme(context, kScheme, OnSchemeRequest, nullptr, nullptr);
        api.displayIsolated(api.securityManager(context), kScheme);
        making = false;
    }
    return context;
}

void* NativeView(wxWebView* view) {
    return view == nullptr ? nullptr : view->GetNativeBackend();
}

// WebKitGTK offers no switch for scripts through wx. The page's content policy forbids scripts too.
void DisableScripts(wxWebView* view) {
    const WebKitCalls& api = WebKit();
    void* native = NativeView(view);
    if (api.settings && api.setScripts && native) {
        if (void* settings = api.settings(native)) {
            api.setScripts(settings, 0);
        }
    }
}

} // namespace

// wx 3.2 makes its web view with webkit_web_view_new(), which takes WebKit's default web context,
// and has no other way; WebKit has no way to give its default context a memory ceiling or to make
// it keep its website data off the disk. This definition takes the place of WebKit's own (an
// executable's symbols come first, and the build exports it), for the toolkit and for WebKit
// itself, whose web view calls it through its symbol table too: every web view of the process is
// made with the one context above.
extern "C" __attribute__((visibility("default"))) void* webkit_web_context_get_default(void) {
    if (void* context = PreviewContext())
        return context;
    return WebKit().defaultContext ? WebKit().defaultContext() : nullptr;
}

namespace {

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

const char kContentPolicy[] =
    "<meta http-equiv=\"Content-Security-Policy\" content=\"default-src 'none'; "
    "img-src data: quillmorn:; style-src 'unsafe-inline'; font-src data: quillmorn:\">"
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

} // namespace

CQuillmornWebBrowser::CQuillmornWebBrowser(wxWindow* parent, wxWindowID id) : wxPanel(parent, id) {
    PrepareWebContext();
    m_pWebView = wxWebView::New(this, wxID_ANY, wxWebViewDefaultURLStr);
    m_pWebView->EnableContextMenu(false);
    m_pWebView->EnableHistory(false);
    DisableScripts(m_pWebView);
    m_pWebView->Bind(wxEVT_WEBVIEW_NAVIGATING, &CQuillmornWebBrowser::OnNavigating, this);
    m_pWebView->Bind(wxEVT_WEBVIEW_NEWWINDOW, [](wxWebViewEvent&) {}); // no pop-ups
    m_pWebView->Bind(wxEVT_WEBVIEW_LOADED, &CQuillmornWebBrowser::OnLoaded, this);
    m_PageTimer.SetOwner(this);
    Bind(wxEVT_TIMER, &CQuillmornWebBrowser::OnPageTooSlow, this, m_PageTimer.GetId());
    const WebKitCalls& api = WebKit();
    if (void* native = NativeView(m_pWebView); api.Ok() && native != nullptr) {
        m_nMemoryEndsSeen = s_endedForMemory;
        m_Watch = std::thread([this] { WatchWebProcesses(); });
        m_nTerminatedHandler = api.signalConnect(
            native, "web-process-terminated",
            reinterpret_cast<void (*)()>(&CQuillmornWebBrowser::OnProcessTerminated), this, nullptr,
            0);
    }
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    sizer->Add(m_pWebView, 1, wxEXPAND);
    SetSizer(sizer);
    // No context menu and no system keys reach the page.
    Bind(wxEVT_CONTEXT_MENU, [](wxContextMenuEvent&) {});
}

CQuillmornWebBrowser::~CQuillmornWebBrowser() {
    if (m_Watch.joinable()) {
        {
            std::lock_guard<std::mutex> lock(m_WatchLock);
            m_bStopWatch = true;
        }
        m_WatchWake.notify_all();
        m_Watch.join();
    }
    m_PageTimer.Stop();
    if (m_nTerminatedHandler != 0)
        WebKit().signalDisconnect(NativeView(m_pWebView), m_nTerminatedHandler);
}

bool CQuillmornWebBrowser::IsAllowedUrl(const wxString& url) {
    const wxString lower = url.Lower();
    return lower.StartsWith("file:") || lower.StartsWith("about:");
}

void CQuillmornWebBrowser::OnNavigating(wxWebViewEvent& event) {
    // Previews fetch nothing from the network, and a link in a message leads nowhere: the
    // browser goes only where the program sends it. A message page is gone to once, when the
    // program loads it; a link to it, or to one of its parts, is refused like any other.
    if (m_bShowingMessage) {
        if (m_bPageLoadAsked && event.GetURL() == m_strPageUrl)
            m_bPageLoadAsked = false;
        else
            event.Veto();
        return;
    }
    if (!IsAllowedUrl(event.GetURL())) {
        event.Veto();
    }
}

void CQuillmornWebBrowser::Navigate(const wxString& pathOrUrl) {
    m_strCurrent = pathOrUrl;
    if (pathOrUrl.Lower().EndsWith(".mht")) {
        ShowMessageFile(pathOrUrl);
        return;
    }
    LeaveSlowPage();
    m_PageTimer.Stop();
    m_bPageLoading = false;
    m_bShowingNotice = false;
    m_bShowingMessage = false;
    m_bPageLoadAsked = false;
    m_strPageUrl.clear();
    ForgetPage(m_pWebView); // the message page and its parts are not needed any more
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
wxString PageFromText(wxString& text, bool isHtml, const CViewerMessagePage::ResourceMap& parts,
                      std::uint64_t serial, std::vector<std::string>& referred) {
    if (isHtml && !parts.empty()) // plain text has no addresses; without parts, none is replaced
        CQuillmornWebBrowser::ReferToParts(text, parts, serial, referred).swap(text);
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

// Each page its own number, whatever thread makes it: its addresses are its alone.
std::uint64_t NextPageSerial() {
    static std::atomic<std::uint64_t> s_nextSerial{1};
    return s_nextSerial++;
}

CQuillmornWebBrowser::PreparedPage PreparedFrom(const wxString& path, bool loaded,
                                                CViewerMessagePage& page) {
    CQuillmornWebBrowser::PreparedPage prepared;
    prepared.path = path;
    prepared.shown = loaded;
    prepared.serial = NextPageSerial();
    if (loaded) {
        wxString text = CQuillmornWebBrowser::DecodeText(page.body, page.charset);
        std::string().swap(page.body); // its decoded text is all the page needs of it
        std::vector<std::string> referred;
        // Made UTF-8 here, on the worker: the web view takes nothing else.
        prepared.html = PageFromText(text, page.isHtml, page.resources, prepared.serial, referred)
                            .ToStdString(wxConvUTF8);
        // The parts change hands: each is held once, by the page, whatever refers to it.
        prepared.parts.reserve(referred.size());
        for (const std::string& id : referred) {
            CViewerMessagePage::Resource& part = page.resources[id];
            prepared.parts.push_back(
                {CQuillmornWebBrowser::ServedType(part.contentType), std::move(part.data)});
        }
    } else {
        prepared.html = NoticePage(ToWxText(qolm::kMsgMessageNotShown)).ToStdString(wxConvUTF8);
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
    const bool shown = prepared.shown;
    LoadPage(std::move(prepared));
    return shown;
}

void CQuillmornWebBrowser::LoadPage(PreparedPage page) {
    LeaveSlowPage();
    m_bShowingNotice = false;
    m_bEndedForTime = false;
    m_bLoadedAgain = false;
    m_bMayHaveWaited = m_bLastMessageLoaded;
    m_bLastMessageLoaded = false;
    m_strPageUrl = PageUrl(page.serial);
    m_bPageLoadAsked = true;
    m_bPageLoading = true;
    m_PageGiven = std::chrono::steady_clock::now();
    ShowPage(m_pWebView, std::move(page));
    m_PageTimer.StartOnce(s_pageTimeBudgetMs);
}

void CQuillmornWebBrowser::LeaveSlowPage() {
    if (!m_bShowingMessage || !m_bPageLoading ||
        std::chrono::steady_clock::now() - m_PageGiven < std::chrono::seconds(1))
        return;
    m_PageTimer.Stop();
    m_bPageLoading = false;
    void* native = NativeView(m_pWebView);
    if (WebKit().Ok() && native != nullptr) {
        // WebKit says that the process ended before the call returns: not a page given up.
        m_bLeaving = true;
        WebKit().terminateWebProcess(native);
        m_bLeaving = false;
    }
}

void CQuillmornWebBrowser::OnLoaded(wxWebViewEvent& event) {
    if (m_bShowingMessage && !m_bShowingNotice && m_bPageLoading &&
        event.GetURL() == m_strPageUrl) {
        m_PageTimer.Stop();
        m_bPageLoading = false;
        m_bLastMessageLoaded = true;
    }
    event.Skip();
}

void CQuillmornWebBrowser::OnPageTooSlow(wxTimerEvent&) {
    void* native = NativeView(m_pWebView);
    if (!m_bPageLoading || !WebKit().Ok() || native == nullptr)
        return;
    m_bEndedForTime = true;
    WebKit().terminateWebProcess(native);
}

void CQuillmornWebBrowser::WatchWebProcesses() {
    constexpr std::uint64_t limit = std::uint64_t(kWebProcessMemoryLimitMb) << 20;
    std::unique_lock<std::mutex> lock(m_WatchLock);
    while (!m_WatchWake.wait_for(lock, std::chrono::milliseconds(kWatchMs),
                                 [this] { return m_bStopWatch; })) {
        lock.unlock();
        for (const ChildProcessInfo& process : DescendantProcesses()) {
            // The system keeps the first 15 characters of a program's name.
            if (process.name.rfind("WebKitWebProces", 0) == 0 && process.residentBytes > limit &&
                EndProcessNow(process.pid))
                ++s_endedForMemory;
        }
        lock.lock();
    }
}

void CQuillmornWebBrowser::OnProcessTerminated(void*, unsigned reason, void* data) {
    auto* browser = static_cast<CQuillmornWebBrowser*>(data);
    const unsigned endedForMemory = s_endedForMemory;
    if (endedForMemory != browser->m_nMemoryEndsSeen) {
        browser->m_nMemoryEndsSeen = endedForMemory;
        reason = 1; // EXCEEDED_MEMORY_LIMIT, as WebKit would say had it seen it first
    }
    if (browser->m_bLeaving)
        return;
    // Not within WebKit's own call: the notice is another load of the view. A call still pending
    // when the browser goes goes with it.
    const bool forTime = browser->m_bEndedForTime;
    browser->CallAfter([browser, reason, forTime] { browser->PageEnded(reason, forTime); });
}

void CQuillmornWebBrowser::PageEnded(unsigned reason, bool forTime) {
    if (!m_bShowingMessage || m_bShowingNotice || m_strPageUrl.empty())
        return; // no message page was lost, or the notice itself was
    m_PageTimer.Stop();
    void* native = NativeView(m_pWebView);
    if (!forTime && m_bMayHaveWaited && !m_bLoadedAgain && native != nullptr) {
        // The page before it may have kept the process busy since its own load (a picture is
        // decoded when it is painted), until the process ended for it: once more, in a new
        // process. A page that ends its process itself ends it again.
        m_bLoadedAgain = true;
        m_bPageLoadAsked = true;
        m_bPageLoading = true;
        m_PageGiven = std::chrono::steady_clock::now();
        WebKit().loadUri(native, m_strPageUrl.utf8_str());
        m_PageTimer.StartOnce(s_pageTimeBudgetMs);
        return;
    }
    m_bPageLoading = false;
    const char16_t* text =
        forTime                                   ? qolm::kMsgPageNeededMoreTime
        : reason == 1 /* EXCEEDED_MEMORY_LIMIT */ ? qolm::kMsgPageNeededMoreMemory
                                                  : qolm::kMsgPageEngineStopped;
    if (m_Log)
        m_Log(text);
    ShowNotice(text);
}

void CQuillmornWebBrowser::ShowNotice(const std::u16string& text) {
    PreparedPage notice;
    notice.path = m_strCurrent;
    notice.serial = NextPageSerial();
    notice.html = NoticePage(ToWxText(text)).ToStdString(wxConvUTF8);
    notice.shown = true;
    m_bShowingNotice = true;
    m_strPageUrl = PageUrl(notice.serial);
    m_bPageLoadAsked = true;
    ShowPage(m_pWebView, std::move(notice));
}

void CQuillmornWebBrowser::SetPageTimeBudget(int milliseconds) {
    s_pageTimeBudgetMs = milliseconds;
}

void CQuillmornWebBrowser::PrepareWebContext() {
    PreviewContext();
}

bool CQuillmornWebBrowser::HasPreviewContext(wxWebView* view) {
    void* native = NativeView(view);
    return WebKit().Ok() && native != nullptr && PreviewContext() != nullptr &&
           WebKit().viewContext(native) == PreviewContext();
}

bool CQuillmornWebBrowser::IsEphemeral(wxWebView* view) {
    const WebKitCalls& api = WebKit();
    void* native = NativeView(view);
    if (!api.Ok() || native == nullptr)
        return false;
    void* manager = api.dataManager(api.viewContext(native));
    return manager != nullptr && api.isEphemeral(manager) != 0;
}

wxString CQuillmornWebBrowser::PageUrl(std::uint64_t serial) {
    return wxString(kPagePrefix) + ToWxText(DecimalText(serial));
}

wxString CQuillmornWebBrowser::PartUrl(std::uint64_t serial, std::size_t index) {
    return wxString(kPartPrefix) + ToWxText(DecimalText(serial) + u"/" + DecimalText(index));
}

void CQuillmornWebBrowser::ShowPage(wxWebView* view, PreparedPage page) {
    const WebKitCalls& api = WebKit();
    void* native = NativeView(view);
    if (!api.Ok() || native == nullptr) {
        view->SetPage(wxString::FromUTF8(page.html), "about:blank"); // without its parts
        return;
    }
    auto served = std::make_unique<ServedPage>();
    served->serial = page.serial;
    served->html = BytesOf(std::move(page.html));
    served->parts.reserve(page.parts.size());
    for (PreparedPage::Part& part : page.parts)
        served->parts.emplace_back(std::move(part.contentType), BytesOf(std::move(part.data)));
    auto& all = Served();
    if (all.find(native) == all.end())
        api.weakRef(native, OnViewFinalized, nullptr); // the view's entry goes with the view
    all[native] = std::move(served);
    api.loadUri(native, PageUrl(page.serial).utf8_str());
}

void CQuillmornWebBrowser::ForgetPage(wxWebView* view) {
    const auto found = Served().find(NativeView(view));
    if (found != Served().end())
        found->second.reset();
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

wxString CQuillmornWebBrowser::ReferToParts(const wxString& html,
                                            const CViewerMessagePage::ResourceMap& parts,
                                            std::uint64_t serial,
                                            std::vector<std::string>& referred) {
    std::map<std::string, std::size_t> indexes; // of the parts referred to so far
    wxString out;
    out.reserve(html.length());
    size_t pos = 0; // what the page holds of html up to here
    FindPartReferences(
        std::wstring_view(html.wx_str(), html.length()), [&](std::size_t begin, std::size_t end) {
            const std::string id =
                wxURI::Unescape(html.substr(begin + 4, end - begin - 4)).utf8_string();
            if (parts.find(id) == parts.end())
                return; // not a part of the message: left as it stands
            out.append(html, pos, begin - pos);
            const auto index = indexes.emplace(id, referred.size());
            if (index.second)
                referred.push_back(id);
            out += PartUrl(serial, index.first->second);
            pos = end;
        });
    out.append(html, pos, wxString::npos);
    return out;
}

std::string CQuillmornWebBrowser::ServedType(const std::string& type) {
    return IsPlainMediaType(type) ? type : "application/octet-stream";
}

wxString CQuillmornWebBrowser::BuildMessageHtml(const CViewerMessagePage& page) {
    wxString text = DecodeText(page.body, page.charset);
    std::vector<std::string> referred;
    return PageFromText(text, page.isHtml, page.resources, 0, referred);
}
