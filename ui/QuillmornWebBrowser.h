// The preview pane's browser: the web view, the pages it is sent to, and the watch over a message
// page's memory and time. Local HTML pages are read and shown as text; message files (".mht")
// are shown as the page that app/MessagePageBuilder.h builds of them, because the web view cannot
// render our multipart files; the page and its parts reach the web view from memory through the
// program's own scheme (ui/WebPageScheme.h). The page runs no scripts and fetches nothing from the
// network: only local files, "about:", "data:" and the message's own parts are loaded.
//
// A message page costs the web process what its markup asks, not what its bytes weigh: a picture
// of a few kilobytes can decode to gigabytes, and layers of SVG references grow without end. The
// one web context gives its web processes a memory ceiling, past which the process is ended, and
// the browser gives each message page a time to load, past which it ends the process too.
// Either way, or when the process dies, the browser shows a notice in the page's place and logs
// it once; the next page is shown by a new web process.
//
// The static functions that build pages are the wx face of app/MessagePageBuilder.h.
#pragma once

#include "app/MessagePageBuilder.h"
#include "ui/WebPageScheme.h"

#include <wx/panel.h>
#include <wx/webview.h>

#include <wx/timer.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

class CQuillmornWebBrowser : public wxPanel {
  public:
    CQuillmornWebBrowser(wxWindow* parent, wxWindowID id = wxID_ANY);
    ~CQuillmornWebBrowser() override;

    // Opens a local file path (or a "file:" / "about:" address). A path ending ".mht" is shown
    // through the message rendering; another local page is read at once and shown from memory
    // (an empty page when it cannot be read), so the browser ends on the last page asked for
    // whatever becomes of the files afterwards.
    void Navigate(const wxString& pathOrUrl);
    // Local pages larger than this are not shown.
    static constexpr size_t kMaxLocalPageSize = qolm::kMaxLocalPageSize;
    // Reads a local page, decoded by its byte-order mark (UTF-8 or Windows-1252 without one).
    static bool ReadLocalPage(const wxString& path, wxString& html);
    // Shows a message file; false (and a short notice page) when it cannot be read. A page
    // prepared for the same path is shown instead of reading the file again.
    bool ShowMessageFile(const wxString& path);

    // A message file's page, made away from the interface thread: reading and parsing a message
    // with a large attachment takes longer than the interface may stand still.
    struct PreparedPage : qolm::CBuiltMessagePage {
        wxString path; // the message file the page was made from

        PreparedPage() = default;
        PreparedPage(const PreparedPage&) = default;
        PreparedPage& operator=(const PreparedPage&) = default;
        PreparedPage(PreparedPage&& other) noexcept { *this = std::move(other); }
        // The page changes hands without a copy of its text, and what this page held is let go.
        PreparedPage& operator=(PreparedPage&& other) noexcept {
            if (this != &other) {
                wxString().swap(path);
                path.swap(other.path);
                std::string().swap(html);
                html.swap(other.html);
                std::vector<Part>().swap(parts);
                parts.swap(other.parts);
                serial = other.serial;
                shown = other.shown;
                other.shown = false;
            }
            return *this;
        }
    };
    // Reads and parses the message file and builds its page; touches no window, so any thread
    // may call it.
    static PreparedPage PrepareMessagePage(const wxString& path);
    // The same from the message file open as `fd` (which stays open), for the path `path`.
    static PreparedPage PrepareMessagePage(int fd, const wxString& path);
    // Keeps a prepared page for the next ShowMessageFile of its path (interface thread).
    void SetPreparedPage(PreparedPage page) { m_Prepared = std::move(page); }

    // Sets up the web context that all web views of the process share: website data kept in
    // memory only, no disk cache, the memory ceiling of its web processes and the program's
    // scheme. Made at the first call (the first web view makes it otherwise); later calls do
    // nothing. Interface thread.
    static void PrepareWebContext();
    // Whether the web view keeps its website data in memory only.
    static bool IsEphemeral(wxWebView* view);
    // Whether the web view was made with that one context, and so under its memory ceiling.
    static bool HasPreviewContext(wxWebView* view);
    // The memory ceiling of a web process, in megabytes: WebKit releases what it can from half
    // of it on, and the process is ended past it (ui/WebPageScheme.h). WebKit measures its process
    // every few seconds on the process's own main thread, which a picture being decoded keeps busy
    // for seconds while it grows by a gigabyte a second: the browser looks at every web process of
    // the program from a thread of its own every kWatchMs, and ends the one past the ceiling
    // itself.
    static constexpr unsigned kWebProcessMemoryLimitMb = qolm::kWebProcessMemoryLimitMb;
    static constexpr int kWatchMs = 100;
    // How long a message page may take to load before its web process is ended (milliseconds).
    static constexpr int kDefaultPageTimeBudgetMs = 20000;
    // The time budget of the pages loaded from now on (interface thread).
    static void SetPageTimeBudget(int milliseconds);

    // Where the browser logs that a message page was given up (the frame's log).
    void SetLog(std::function<void(const std::u16string&)> log) { m_Log = std::move(log); }
    // Hands a prepared page and its parts to the web view and loads it at PageUrl(page.serial);
    // until the view is given another page (or goes), the scheme serves them to it alone.
    static void ShowPage(wxWebView* view, PreparedPage page);
    // Drops what the scheme serves to the web view: it shows something else now.
    static void ForgetPage(wxWebView* view);
    // The addresses of a message page and of its parts.
    static wxString PageUrl(std::uint64_t serial);
    static wxString PartUrl(std::uint64_t serial, std::size_t index);

    wxWebView* GetWebView() const { return m_pWebView; }
    // The address of the page last asked for (a message file's path for a message).
    const wxString& GetCurrentPath() const { return m_strCurrent; }
    // The address the web view loads the message page last shown from; empty when none is shown.
    // When the page was given up, the address of the notice shown in its place.
    const wxString& GetMessagePageUrl() const { return m_strPageUrl; }
    // Whether the page shown is the notice of a message page given up.
    bool IsShowingNotice() const { return m_bShowingNotice; }

    // Whether the browser may go to an address: local files and "about:" pages.
    static bool IsAllowedUrl(const wxString& url);
    // The page shown for a message, with its part references at the page 0 (MessagePageHtml).
    static wxString BuildMessageHtml(const CViewerMessagePage& page);
    // A message's text decoded by its charset (DecodeMessageText).
    static wxString DecodeText(const std::string& bytes, const std::string& charset);
    // The HTML with its references to the message's parts replaced (ReferToMessageParts).
    static wxString ReferToParts(const wxString& html, const CViewerMessagePage::ResourceMap& parts,
                                 std::uint64_t serial, std::vector<std::string>& referred);
    // The type a part is served with (ServedPartType).
    static std::string ServedType(const std::string& type);

  private:
    void OnNavigating(wxWebViewEvent& event);
    void OnLoaded(wxWebViewEvent& event);
    void OnPageTooSlow(wxTimerEvent& event);
    static void OnProcessTerminated(void* view, unsigned reason, void* browser);
    // The memory watch's thread: ends each web process of the program past the ceiling.
    void WatchWebProcesses();
    // Hands a message page to the web view, to be gone to once, and starts its time budget.
    void LoadPage(PreparedPage page);
    // A message page still loading after a second is left with its web process, which would
    // make the next page wait behind it.
    void LeaveSlowPage();
    // The web process of the page shown ended (for the reason WebKit gives, or for its time):
    // the page is loaded once more when the page before it may have ended the process, else a
    // notice takes its place, and the log says why.
    void PageEnded(unsigned reason, bool forTime);
    void ShowNotice(const std::u16string& text);

    wxWebView* m_pWebView = nullptr;
    PreparedPage m_Prepared;
    wxString m_strCurrent;
    wxString m_strPageUrl;             // the address of the message page shown last
    bool m_bPageLoadAsked = false;     // its load is asked for and not yet under way
    bool m_bShowingMessage = false;    // a message page: its links lead nowhere
    bool m_bPageLoading = false;       // the message page last given has not loaded yet
    bool m_bShowingNotice = false;     // the page shown is the notice of a page given up
    bool m_bEndedForTime = false;      // the browser ended the web process: the page was too slow
    bool m_bLeaving = false;           // the browser ends the web process of a page it leaves
    bool m_bLastMessageLoaded = false; // the message page shown last loaded: its process may
                                       // still be busy with it when the next page comes
    bool m_bMayHaveWaited = false;     // the page was given after such a page
    bool m_bLoadedAgain = false;       // the page was loaded once more in a new process
    std::chrono::steady_clock::time_point m_PageGiven;
    wxTimer m_PageTimer;            // the time budget of the message page loading
    unsigned m_nMemoryEndsSeen = 0; // web processes ended past the ceiling, as last looked at
    std::mutex m_WatchLock;
    std::condition_variable m_WatchWake;
    bool m_bStopWatch = false; // under m_WatchLock
    std::thread m_Watch;
    unsigned long m_nTerminatedHandler = 0;
    std::function<void(const std::u16string&)> m_Log;
};
