#include "ui/QuillmornWebBrowser.h"

#include "app/FrameTexts.h"
#include "platform/ChildProcesses.h"
#include "ui/GtkCalls.h"
#include "ui/WebPageScheme.h"
#include "ui/WxText.h"

#include <wx/filename.h>
#include <wx/sizer.h>

#include <atomic>

namespace {

using qolm::WebKit;
using qolm::WebKitCalls;

// How long a message page may take to load; a test makes it shorter.
int s_pageTimeBudgetMs = CQuillmornWebBrowser::kDefaultPageTimeBudgetMs;

// The web processes that the memory watches have ended past the ceiling: WebKit then tells only
// that the process went, and the browser tells why from this count.
std::atomic<unsigned> s_endedForMemory{0};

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
        html = qolm::kEmptyPageHtml; // a missing blank page still empties the browser
    }
    m_pWebView->SetPage(html, wxFileName::FileNameToURL(wxFileName(path)));
}

bool CQuillmornWebBrowser::ReadLocalPage(const wxString& path, wxString& html) {
    std::wstring text;
    if (!qolm::ReadLocalPage(WxPathBytes(path), text))
        return false;
    html = wxString(text);
    return true;
}

namespace {

CQuillmornWebBrowser::PreparedPage PreparedFrom(const wxString& path, bool loaded,
                                                CViewerMessagePage& page) {
    CQuillmornWebBrowser::PreparedPage prepared;
    static_cast<qolm::CBuiltMessagePage&>(prepared) =
        loaded ? qolm::BuildMessagePage(page) : qolm::BuildNoticePage(qolm::kMsgMessageNotShown);
    prepared.path = path;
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
    static_cast<qolm::CBuiltMessagePage&>(notice) = qolm::BuildNoticePage(text);
    notice.path = m_strCurrent;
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
    qolm::PreviewWebContext();
}

bool CQuillmornWebBrowser::HasPreviewContext(wxWebView* view) {
    void* native = NativeView(view);
    void* context = qolm::PreviewWebContext();
    return WebKit().Ok() && native != nullptr && context != nullptr &&
           WebKit().viewContext(native) == context;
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
    return wxString(qolm::MessagePageUrl(serial));
}

wxString CQuillmornWebBrowser::PartUrl(std::uint64_t serial, std::size_t index) {
    return wxString(qolm::MessagePartUrl(serial, index));
}

void CQuillmornWebBrowser::ShowPage(wxWebView* view, PreparedPage page) {
    void* native = NativeView(view);
    if (!WebKit().Ok() || native == nullptr) {
        view->SetPage(wxString::FromUTF8(page.html), "about:blank"); // without its parts
        return;
    }
    qolm::ServeMessagePage(native, std::move(static_cast<qolm::CBuiltMessagePage&>(page)));
}

void CQuillmornWebBrowser::ForgetPage(wxWebView* view) {
    qolm::ForgetServedPage(NativeView(view));
}

wxString CQuillmornWebBrowser::DecodeText(const std::string& bytes, const std::string& charset) {
    return wxString(qolm::DecodeMessageText(bytes, charset));
}

wxString CQuillmornWebBrowser::ReferToParts(const wxString& html,
                                            const CViewerMessagePage::ResourceMap& parts,
                                            std::uint64_t serial,
                                            std::vector<std::string>& referred) {
    return wxString(qolm::ReferToMessageParts(std::wstring_view(html.wx_str(), html.length()),
                                              parts, serial, referred));
}

std::string CQuillmornWebBrowser::ServedType(const std::string& type) {
    return qolm::ServedPartType(type);
}

wxString CQuillmornWebBrowser::BuildMessageHtml(const CViewerMessagePage& page) {
    std::vector<std::string> referred;
    const std::string html = qolm::MessagePageHtml(page, 0, referred);
    return wxString::FromUTF8(html.data(), html.size());
}
