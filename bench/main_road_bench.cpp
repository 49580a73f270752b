// The main road's timings in the window, for comparison with olm-bench on the same archive:
//   open ARCHIVE                 Open until the folder tree is complete (also: from the dialog's
//                                OK, the user's wait)
//   list ARCHIVE FOLDER [COLUMN] a folder click until all its rows are shown (FOLDER: the path
//                                below the root, "/"-separated, as olm-bench rows prints it;
//                                COLUMN: the grid is sorted by that column, 0-6, before the click)
//   preview ARCHIVE FOLDER ROW...
//                                the folder listed as by list, then each row (row id) clicked in
//                                turn: until the preview's job has ended, and on until the web
//                                view has loaded the page (or the notice put in its place) and
//                                its web process has gone a second without work, when the
//                                page is painted (what the user waits for); at once for an item
//                                with no page. Also the peak of the whole process tree's
//                                resident memory, web processes included.
//   clicks ARCHIVE FOLDER ROW... the folder listed as by list, then each row (row id) clicked
//                                with the pointer in turn, from the press until the preview's
//                                job has ended and the window has drawn what changed
//   load SNAPSHOT [FOLDER]       Load of a snapshot until its tree is complete (or it is refused),
//                                then, with FOLDER, a click on it as by list
//   export ARCHIVE FOLDER FILE   the folder listed as by list, then Export into FILE until its job
//                                has ended (the shell's open of the report does nothing here)
//   savelog ARCHIVE FOLDER FILE LINES  the folder listed as by list, LINES log lines of the
//                                longest a line may be logged, then Log into FILE until its job
//                                has ended
// Each prints the time and the longest gap between ticks of a 20 ms timer on the interface
// thread while the job ran. A window program: run it under Xvfb (bench/main_road_bench.sh).
// A process tree that passes 3 GB is ended, the bench with it (exit status 3). PAGE_BUDGET_MS in
// the environment sets the time a message page may take to load.
#include "app/AppShared.h"
#include "app/FileDialogs.h"
#include "app/OpenCommand.h"
#include "app/FrameTextLines.h"
#include "app/SaveItemsCommands.h"
#include "app/ShellOpen.h"
#include "app/UiDispatch.h"
#include "platform/ChildProcesses.h"
#include "platform/MessageBox.h"
#include "platform/TextConv.h"
#include "platform/WindowMessages.h"
#include "ui/MainFrame.h"
#include "ui/MainRibbon.h"
#include "ui/TessarinFileSettingDlg.h"
#include "ui/TessarinGridCtrl.h"
#include "ui/TessarinStaticViewer.h"
#include "ui/WxPlatform.h"
#include "ui/XHtmlTree.h"

#include <wx/app.h>
#include <wx/display.h>
#include <wx/log.h>
#include <wx/timer.h>
#include <wx/uiaction.h>
#include <wx/webview.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <string>
#include <thread>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

double Ms(Clock::duration d) {
    return std::chrono::duration<double, std::milli>(d).count();
}

// Measures the longest time the interface thread went without handling a 20 ms timer tick.
class CTickWatch : public wxTimer {
  public:
    void Begin() {
        m_last = Clock::now();
        m_longest = 0;
        Start(20);
    }
    double End() {
        Stop();
        Notify();
        return m_longest;
    }
    void Notify() override {
        const auto now = Clock::now();
        m_longest = std::max(m_longest, Ms(now - m_last));
        m_last = now;
    }

  private:
    Clock::time_point m_last;
    double m_longest = 0;
};

// Samples the process tree below the bench (the web, network and sandbox processes WebKit
// starts) every 20 ms on a thread of its own: the peak of the resident memory of all of them,
// the bench included, and the processor time of those below it.
class CTreeWatch {
  public:
    static constexpr double kStopMb = 3072;
    CTreeWatch() : m_thread([this] { Run(); }) {}
    ~CTreeWatch() {
        m_stop = true;
        m_thread.join();
    }
    void ResetPeak() { m_peakKb = 0; }
    double PeakMb() const { return m_peakKb / 1024.0; }
    long ChildTicks() const { return m_childTicks; }

  private:
    void Run() {
        while (!m_stop) {
            const std::vector<ChildProcessInfo> children = DescendantProcesses();
            long rssKb = long(OwnResidentBytes() / 1024), ticks = 0;
            for (const ChildProcessInfo& child : children) {
                rssKb += long(child.residentBytes / 1024);
                ticks += long(child.cpuTicks);
            }
            m_peakKb = std::max<long>(m_peakKb, rssKb);
            m_childTicks = ticks;
            if (rssKb / 1024.0 > kStopMb) {
                std::fprintf(stderr, "the process tree passed %.0f MB: ended\n", kStopMb);
                for (const ChildProcessInfo& child : children)
                    EndProcessNow(child.pid);
                std::_Exit(3);
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
    }
    std::atomic<bool> m_stop{false};
    std::atomic<long> m_peakKb{0};
    std::atomic<long> m_childTicks{0};
    std::thread m_thread;
};

bool RunUntilIdle(CAppShared& app, double timeoutMs = 600000) {
    const auto start = Clock::now();
    while (!app.m_Jobs.MayStartJob()) {
        if (Ms(Clock::now() - start) > timeoutMs)
            return false;
        wxTheApp->Yield(true);
        wxTheApp->ProcessPendingEvents();
        wxMilliSleep(1);
    }
    return true;
}

wxTreeItemId FindFolder(CXHtmlTree* tree, const std::string& path) {
    wxTreeItemId item = tree->GetRootItem();
    std::size_t begin = 0;
    while (item.IsOk() && begin <= path.size()) {
        const std::size_t slash = path.find('/', begin);
        const std::string part =
            path.substr(begin, slash == std::string::npos ? std::string::npos : slash - begin);
        wxTreeItemIdValue cookie;
        wxTreeItemId child = tree->GetFirstChild(item, cookie);
        while (child.IsOk() && tree->GetItemText(child).utf8_string() != part)
            child = tree->GetNextChild(item, cookie);
        item = child;
        if (slash == std::string::npos)
            break;
        begin = slash + 1;
    }
    return item;
}

class CBenchApp : public wxApp {
  public:
    bool OnInit() override {
        qolm::InstallWxUiThread();
        delete wxLog::SetActiveTarget(new wxLogStderr);
        wxInitAllImageHandlers();
        if (argc < 3)
            return Usage();
        m_mode = argv[1].utf8_string();
        m_archive = argv[2].utf8_string();
        if ((m_mode == "list" && argc != 4 && argc != 5) || (m_mode == "preview" && argc < 5) ||
            (m_mode == "clicks" && argc < 5) || (m_mode == "load" && argc != 3 && argc != 4) ||
            (m_mode == "export" && argc != 5) || (m_mode == "savelog" && argc != 6) ||
            (m_mode != "open" && m_mode != "list" && m_mode != "preview" && m_mode != "clicks" &&
             m_mode != "load" && m_mode != "export" && m_mode != "savelog"))
            return Usage();
        SetMessageBoxHandler(
            [](void*, const std::u16string&, const std::u16string&, unsigned) { return IDOK; });
        qolm::SetShellOpenHandler([](void*, const std::u16string&) { return true; });
        const std::u16string archive = Utf8ToUtf16(m_archive);
        const std::u16string saved =
            m_mode == "export" || m_mode == "savelog" ? Utf8ToUtf16(argv[4].utf8_string()) : u"";
        qolm::SetFileDialogHandler(
            [archive, saved](const qolm::FileDialogRequest& request, std::u16string& out) {
                out = request.kind == qolm::FileDialogRequest::Kind::SaveFile ? saved : archive;
                return true;
            });
        // PAGE_BUDGET_MS: the time a message page may take to load, to see what a page takes
        // past the program's own budget.
        if (const char* budget = std::getenv("PAGE_BUDGET_MS"))
            CQuillmornWebBrowser::SetPageTimeBudget(std::atoi(budget));
        m_frame = new CMainFrame(m_app);
        InstallArchiveJobs(*m_frame);
        InstallSaveCommands(*m_frame);
        m_frame->SetSize(wxDisplay(0u).GetClientArea());
        m_frame->Show();
        CallAfter([this] { Run(); });
        return true;
    }

  private:
    bool Usage() {
        std::fprintf(stderr, "usage: main_road_bench open ARCHIVE | list ARCHIVE FOLDER [COLUMN] | "
                             "preview ARCHIVE FOLDER ROW... | clicks ARCHIVE FOLDER ROW... | "
                             "load SNAPSHOT [FOLDER] | export ARCHIVE FOLDER FILE | "
                             "savelog ARCHIVE FOLDER FILE LINES\n");
        m_status = 2;
        return false;
    }
    void Open() {
        CallAfter([this] {
            for (wxWindow* window : wxTopLevelWindows) {
                if (auto* dialog = dynamic_cast<CTessarinFileSettingDlg*>(window)) {
                    dialog->OnBrowseOlmFile();
                    m_okPressed = Clock::now();
                    dialog->OnBnClickedOk();
                }
            }
        });
        wxCommandEvent open(wxEVT_MENU, ID_OLM_OPEN);
        m_frame->GetEventHandler()->ProcessEvent(open);
    }
    void Report(const char* what, Clock::time_point start, CTickWatch& watch) {
        const double elapsed = Ms(Clock::now() - start);
        std::printf("%s: %.1f ms; longest interface-thread gap %.1f ms\n", what, elapsed,
                    watch.End());
        std::fflush(stdout);
    }
    void Run() {
        CTickWatch watch;
        watch.Begin();
        auto start = Clock::now();
        if (m_mode == "load") {
            // The file dialog answers the snapshot's path.
            wxCommandEvent load(wxEVT_MENU, ID_SNAPSHOT_LOAD);
            m_frame->GetEventHandler()->ProcessEvent(load);
            if (!RunUntilIdle(m_app))
                return Finish(1);
            Report("load until the tree is complete", start, watch);
            std::printf("items in the tree: %u\n", m_frame->GetFolderTree()->GetCount());
            if (argc == 3)
                return Finish(0);
        } else {
            Open();
            if (!RunUntilIdle(m_app))
                return Finish(1);
        }
        if (m_mode == "open") {
            std::printf("OK pressed until the tree is complete: %.1f ms\n",
                        Ms(Clock::now() - m_okPressed));
            Report("open until the tree is complete", start, watch);
            // Counted after the report: the count walks the whole tree.
            std::printf("folders in the tree: %u\n", m_frame->GetFolderTree()->GetCount() - 1);
            return Finish(0);
        }
        const wxTreeItemId folder = FindFolder(m_frame->GetFolderTree(), argv[3].utf8_string());
        if (!folder.IsOk()) {
            std::fprintf(stderr, "no folder %s\n", argv[3].utf8_string().c_str());
            return Finish(1);
        }
        if (m_mode == "list" && argc == 5)
            m_frame->GetGrid()->ClickHeader(std::atoi(argv[4].utf8_str()));
        watch.Begin();
        start = Clock::now();
        m_frame->SendMessage(UM_FOLDER_SELECTED, 4, CXHtmlTree::ItemToParam(folder));
        if (!RunUntilIdle(m_app))
            return Finish(1);
        std::printf("rows: %zu\n", m_frame->GetGrid()->GetRowCount());
        Report("folder click until all rows are shown", start, watch);
        if (m_mode == "list" || m_mode == "load")
            return Finish(0);
        if (m_mode == "clicks")
            return Finish(Clicks(watch));
        if (m_mode == "export" || m_mode == "savelog")
            return Finish(SaveFile(watch));
        return Finish(Previews(watch));
    }
    // Each row given previewed in turn, as by a click.
    int Previews(CTickWatch& watch) {
        CQuillmornWebBrowser& browser = m_frame->GetFileViewer()->GetBrowser();
        wxWebView* view = browser.GetWebView();
        wxString lastLoaded;
        // Only the message page, or the notice in its place, counts: the blank page that the
        // preview shows first, while the message is read, ends its own load some milliseconds
        // after the click.
        view->Bind(wxEVT_WEBVIEW_LOADED, [&lastLoaded](wxWebViewEvent& event) {
            lastLoaded = event.GetURL();
            event.Skip();
        });
        for (int arg = 4; arg < argc; ++arg) {
            const unsigned long row = std::strtoul(argv[arg].utf8_str(), nullptr, 10);
            const std::string name = "row " + std::to_string(row);
            lastLoaded.clear();
            m_tree.ResetPeak();
            watch.Begin();
            const auto start = Clock::now();
            m_frame->SendMessage(UM_PREVIEW_ITEM, row, 0);
            if (!RunUntilIdle(m_app))
                return 1;
            Report((name + " click until the preview's job has ended").c_str(), start, watch);
            if (!browser.IsShown() || browser.GetMessagePageUrl().empty()) {
                std::printf("%s: no page (peak of the process tree %.0f MB)\n", name.c_str(),
                            m_tree.PeakMb());
                continue;
            }
            // The page goes on loading in the web view after the job, and is decoded and painted
            // after its load: on until the page shown (or the notice) has loaded and the web
            // process has had no work for a second.
            watch.Begin();
            long ticks = m_tree.ChildTicks();
            auto quietSince = Clock::now();
            while (Ms(Clock::now() - start) < 600000) {
                wxTheApp->Yield(true);
                wxMilliSleep(1);
                const long now = m_tree.ChildTicks();
                if (now != ticks) {
                    ticks = now;
                    quietSince = Clock::now();
                }
                if (lastLoaded == browser.GetMessagePageUrl() && !view->IsBusy() &&
                    Ms(Clock::now() - quietSince) >= 1000)
                    break;
            }
            m_frame->Update();
            const bool notice = browser.IsShowingNotice();
            Report((name + (notice ? " click until the notice is shown and settled"
                                   : " click until the page is painted and settled"))
                       .c_str(),
                   start, watch);
            std::printf("%s: %s (peak of the process tree %.0f MB)\n", name.c_str(),
                        notice ? Utf16ToUtf8(m_frame->LogLines().back()).c_str() : "page shown",
                        m_tree.PeakMb());
            std::fflush(stdout);
            if (lastLoaded != browser.GetMessagePageUrl())
                return 1;
        }
        return 0;
    }
    // Export or Log, from the command until its job has ended.
    int SaveFile(CTickWatch& watch) {
        if (m_mode == "savelog") {
            const std::u16string line(qolm::kMaxLogLineLength, u'L');
            const long lines = std::strtol(argv[5].utf8_str(), nullptr, 10);
            for (long i = 0; i < lines; ++i)
                m_frame->SendLogLine(line);
            std::printf("log rows: %d\n", m_frame->GetLogList()->GetItemCount());
        }
        std::printf("peak before: %.0f MB\n", PeakMb());
        watch.Begin();
        const auto start = Clock::now();
        wxCommandEvent command(wxEVT_MENU, m_mode == "export" ? ID_OLM_EXPORT : ID_OLM_LOG);
        m_frame->GetEventHandler()->ProcessEvent(command);
        if (!RunUntilIdle(m_app))
            return 1;
        Report(m_mode == "export" ? "export until written" : "log until written", start, watch);
        std::printf("peak after: %.0f MB\n", PeakMb());
        return 0;
    }
    // The process's peak resident size so far.
    static double PeakMb() {
        std::ifstream status("/proc/self/status");
        std::string line;
        while (std::getline(status, line)) {
            if (line.rfind("VmHWM:", 0) == 0)
                return std::strtod(line.c_str() + 6, nullptr) / 1024;
        }
        return 0;
    }
    // Each row given clicked with the real pointer on its Subject cell.
    int Clicks(CTickWatch& watch) {
        int started = 0;
        const std::function<void()> preview = m_frame->Jobs().previewItem;
        m_frame->Jobs().previewItem = [&started, preview] {
            ++started;
            preview();
        };
        CTessarinGridCtrl& grid = *m_frame->GetGrid();
        wxUIActionSimulator mouse;
        for (int arg = 4; arg < argc; ++arg) {
            const int rowId = int(std::strtol(argv[arg].utf8_str(), nullptr, 10));
            const int gridRow = grid.RowIdToGridRow(rowId);
            if (gridRow < 0) {
                std::fprintf(stderr, "no row %d\n", rowId);
                return 1;
            }
            grid.MakeCellVisible(gridRow, CItemGridModel::kColSubject);
            const wxPoint point = RowPoint(grid, gridRow);
            mouse.MouseMove(point);
            const auto moved = Clock::now();
            while (wxGetMousePosition() != point && Ms(Clock::now() - moved) < 2000)
                wxTheApp->Yield(true);
            RunUntilIdle(m_app); // what the move and the scroll made the window draw
            m_frame->Update();
            const int before = started;
            watch.Begin();
            const auto start = Clock::now();
            mouse.MouseClick();
            while (started == before && Ms(Clock::now() - start) < 10000) {
                wxTheApp->Yield(true);
                wxMilliSleep(1);
            }
            if (started == before) {
                std::fprintf(stderr, "row %d: the click started no preview\n", rowId);
                return 1;
            }
            if (!RunUntilIdle(m_app))
                return 1;
            m_frame->Update(); // the rows and the viewer drawn as the preview left them
            wxTheApp->Yield(true);
            const std::string what = "row " + std::to_string(rowId) + " click until shown";
            Report(what.c_str(), start, watch);
        }
        return 0;
    }
    // The middle of a grid row's Subject cell on the screen.
    static wxPoint RowPoint(CTessarinGridCtrl& grid, int gridRow) {
        const wxRect cell = grid.CellToRect(gridRow, CItemGridModel::kColSubject);
        int frozen = 0;
        for (int row = 0; row < grid.GetNumberFrozenRows(); ++row)
            frozen += grid.GetRowSize(row);
        int x = 0, y = 0;
        grid.CalcScrolledPosition(cell.x + cell.width / 2, cell.y + cell.height / 2 - frozen, &x,
                                  &y);
        return grid.GetGridWindow()->ClientToScreen(wxPoint(x, y));
    }
    void Finish(int status) {
        m_status = status;
        m_frame->Destroy();
        ExitMainLoop();
    }
    int OnExit() override { return m_status; }
    int OnRun() override {
        wxApp::OnRun();
        return m_status;
    }

    CTreeWatch m_tree;
    CAppShared m_app;
    CMainFrame* m_frame = nullptr;
    Clock::time_point m_okPressed;
    std::string m_mode;
    std::string m_archive;
    int m_status = 0;
};

} // namespace

wxIMPLEMENT_APP_NO_MAIN(CBenchApp);

int main(int argc, char** argv) {
    setenv("GSETTINGS_BACKEND", "memory", 0);
    return wxEntry(argc, argv);
}
