/*
 * Drives a shown main frame in window tests. Pump and PumpUntil run the wx event loop, through
 * which workers' results arrive, and nearly every other helper waits on them. The handler objects
 * swap the platform's shell, file dialog and message box handlers for recording or answering ones,
 * and put the previous handler back in their destructors. Other helpers turn tree folders, grid
 * rows and ribbon buttons into screen points for the real pointer. ShownFrameTest gives the app
 * its temporary path before it builds the frame, and at teardown waits for jobs before it destroys
 * the frame.
 */
#include "UiTestSupport.h"

#include "ScreenProbe.h"

#include "app/OpenCommand.h"
#include "platform/TextConv.h"
#include "ui/GtkCalls.h"
#include "ui/MainFrame.h"
#include "ui/MainRibbon.h"
#include "ui/TessarinFileSettingDlg.h"
#include "ui/TessarinGridCtrl.h"
#include "ui/TessarinListCtrl.h"
#include "ui/WxPlatform.h"
#include "ui/XHtmlTree.h"

#include <wx/app.h>
#include <wx/ribbon/buttonbar.h>
#include <wx/dialog.h>
#include <wx/display.h>
#include <wx/uiaction.h>
#include <wx/utils.h>
#include <wx/webview.h>

#include <cstdlib>
#include <filesystem>
#include <thread>

#include <dlfcn.h>
#include <stdlib.h>

namespace uitest {

// RTLD_DEFAULT searches every library already loaded in the global scope, so no handle to a
// toolkit library is needed.
void* ToolkitEntryPoint(const char* name) {
    return dlsym(RTLD_DEFAULT, name);
}

// The do-while yields at least once even for ms = 0; Yield(true) skips a yield already in progress
// instead of failing on recursion.
void Pump(int ms) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    do {
        wxTheApp->Yield(true);
        wxTheApp->ProcessPendingEvents();
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    } while (std::chrono::steady_clock::now() < end);
}

// An already-true condition returns without pumping; past the deadline, done is asked once more so
// a result from the last pump still counts.
bool PumpUntil(const std::function<bool()>& done, int timeoutMs) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    while (!done()) {
        if (std::chrono::steady_clock::now() > end)
            return done();
        Pump(10);
    }
    return true;
}

RecordingPlatform::RecordingPlatform() {
    // The lambda captures this, so the object must outlive every shell request made while it is
    // installed.
    m_previousShell = qolm::SetShellOpenHandler([this](void*, const std::u16string& target) {
        opened.push_back(target);
        return true;
    });
}

RecordingPlatform::~RecordingPlatform() {
    qolm::SetShellOpenHandler(m_previousShell);
}

// The message box handlers are cleared and saved first, so the platform install below puts in the
// toolkit's boxes and the destructor can restore the recorder's.
ToolkitMessageBoxes::ToolkitMessageBoxes()
    : m_previousBox(SetMessageBoxHandler(nullptr)),
      m_previousBoxWhile(SetMessageBoxWhileHandler(nullptr)) {
    // The install also sets the shell and file dialog handlers; saving them around it and
    // restoring them after keeps only its message boxes.
    const qolm::ShellOpenHandler shell = qolm::SetShellOpenHandler(nullptr);
    const qolm::FileDialogHandler files = qolm::SetFileDialogHandler(nullptr);
    qolm::InstallWxPlatformHandlers();
    qolm::SetShellOpenHandler(shell);
    qolm::SetFileDialogHandler(files);
}

ToolkitMessageBoxes::~ToolkitMessageBoxes() {
    SetMessageBoxHandler(m_previousBox);
    SetMessageBoxWhileHandler(m_previousBoxWhile);
}

CMainFrame* CreateShownFrame(CAppShared& app) {
    auto* frame = new CMainFrame(app);
    // Display 0's client area is the work area without panels, so the whole frame is visible and
    // clickable.
    frame->SetSize(wxDisplay(0u).GetClientArea());
    frame->Show();
    frame->Update();
    // Gives the frame time to lay out and paint before a test looks at it or clicks on it.
    Pump(200);
    return frame;
}

void DestroyFrame(CMainFrame* frame) {
    // Destroy only schedules deletion for idle time; the pump lets it happen before the next test
    // builds a frame.
    frame->Destroy();
    Pump(50);
}

FileDialogAnswer::FileDialogAnswer(std::u16string path) {
    // The path is captured by value, so the lambda keeps its own copy after the constructor
    // returns.
    m_previous =
        qolm::SetFileDialogHandler([path](const qolm::FileDialogRequest&, std::u16string& chosen) {
            chosen = path;
            return true;
        });
}

FileDialogAnswer::~FileDialogAnswer() {
    qolm::SetFileDialogHandler(m_previous);
}

bool ShownFrameTest::WaitIdle(int timeoutMs) {
    return PumpUntil([this] { return app.m_Jobs.MayStartJob(); }, timeoutMs);
}

void ShownFrameTest::OpenThroughDialog(const std::string& archive) {
    FileDialogAnswer answer(Utf8ToUtf16(archive));
    const std::u16string folder = Utf8ToUtf16(temp.Path());
    // Posted before the menu command because ProcessEvent runs the dialog's modal loop and returns
    // only after it closes; the posted call runs inside that loop while `answer` is still
    // installed.
    WhenShown<CTessarinFileSettingDlg>([folder](CTessarinFileSettingDlg& dialog) {
        dialog.OnBrowseOlmFile();
        {
            // Installed after `answer`, so it answers the folder browse, and its destructor brings
            // back the archive answer before OK.
            FileDialogAnswer inner(folder);
            dialog.OnBrowseTempFolder();
        }
        dialog.OnBnClickedOk();
    });
    wxCommandEvent command(wxEVT_MENU, ID_OLM_OPEN);
    frame->GetEventHandler()->ProcessEvent(command);
}

void ShownFrameTest::ClickFolderWithPointer(const std::vector<wxString>& path) {
    CXHtmlTree* tree = frame->GetFolderTree();
    const wxTreeItemId item = FindTreeFolder(*tree, path);
    ASSERT_TRUE(item.IsOk());
    MouseClickAt(FolderLabelPoint(*tree, item));
    // A listing can take long, hence 20 s for the first row, then the jobs must finish too.
    ASSERT_TRUE(PumpUntil([&] { return frame->GetGrid()->GetRowCount() > 0; }, 20000));
    ASSERT_TRUE(WaitIdle());
}

void ShownFrameTest::SetUp() {
    // Set before the frame is built, so the frame starts with the test's own folder.
    app.m_strTempPath = Utf8ToUtf16(temp.Path());
    frame = CreateShownFrame(app);
}

void RealFileDialogsTest::SetUp() {
    ShownFrameTest::SetUp();
    InstallArchiveJobs(*frame);
    // Set after the base SetUp and restored before the base TearDown, so the handlers come back in
    // reverse order.
    m_previousDialogs = qolm::SetFileDialogHandler(qolm::ShowWxFileDialog);
}

void RealFileDialogsTest::TearDown() {
    qolm::SetFileDialogHandler(m_previousDialogs);
    ShownFrameTest::TearDown();
}

void ShownFrameTest::TearDown() {
    // Waits at most 10 s; the frame is destroyed whether or not the jobs have ended by then.
    app.m_Jobs.WaitUntilIdle(std::chrono::seconds(10));
    DestroyFrame(frame);
}

// Matches exact item texts one level at a time, taking the first sibling that matches; an empty
// path gives the root.
wxTreeItemId FindTreeFolder(CXHtmlTree& tree, const std::vector<wxString>& path) {
    wxTreeItemId item = tree.GetRootItem();
    for (const wxString& text : path) {
        wxTreeItemIdValue cookie;
        wxTreeItemId child = tree.GetFirstChild(item, cookie);
        while (child.IsOk() && tree.GetItemText(child) != text)
            child = tree.GetNextChild(item, cookie);
        if (!child.IsOk())
            return child;
        item = child;
    }
    return item;
}

void MouseClickAt(const wxPoint& screen) {
    wxUIActionSimulator mouse;
    mouse.MouseMove(screen);
    // The simulated move arrives asynchronously, so this waits up to 3 s for the pointer; the
    // click happens even if it never got there.
    PumpUntil([&] { return wxGetMousePosition() == screen; }, 3000);
    mouse.MouseClick();
}

void MouseClickOn(wxWindow* window) {
    ASSERT_NE(window, nullptr);
    const wxRect rect = window->GetScreenRect();
    // For a window at (100, 40) of 80 x 30 pixels the click lands at (140, 55).
    MouseClickAt(rect.GetPosition() + rect.GetSize() / 2);
}

void CancelModalDialog(wxDialog& dialog) {
    if (dialog.IsModal()) {
        dialog.EndModal(wxID_CANCEL);
        return;
    }
    // A toolkit dialog is not modal to wx; it is cancelled through the GTK response call, which is
    // skipped when that entry point or the native handle is missing.
    const auto respond = qolm::GtkDialog().response;
    if (respond != nullptr && dialog.GetHandle() != nullptr)
        respond(dialog.GetHandle(), qolm::kGtkResponseCancel);
}

UserStep::UserStep(std::function<bool()> step, int intervalMs) : m_step(std::move(step)) {
    m_timer.Bind(wxEVT_TIMER, [this](wxTimerEvent&) {
        if (m_running)
            return; // the step's own waiting handles events; not again inside it
        m_running = true;
        // The timer keeps firing until the step reports success.
        if (m_step())
            m_timer.Stop();
        m_running = false;
    });
    m_timer.Start(intervalMs);
}

wxPoint FolderLabelPoint(CXHtmlTree& tree, const wxTreeItemId& item) {
    tree.EnsureVisible(item);
    Pump(20);
    wxRect label;
    if (!tree.GetBoundingRect(item, label, true))
        return wxDefaultPosition;
    // Six pixels into the label and halfway down its height, which keeps the point off the expand
    // button and check box.
    return tree.ClientToScreen(label.GetPosition() + wxPoint(6, label.height / 2));
}

wxPoint FolderPartPoint(CXHtmlTree& tree, const wxTreeItemId& item, unsigned part) {
    tree.EnsureVisible(item);
    Pump(20);
    wxRect row;
    if (!tree.GetBoundingRect(item, row, false))
        return wxDefaultPosition;
    const int y = row.y + row.height / 2;
    int first = -1, last = -1;
    // Every column at the row's middle height is hit-tested; for a part spanning x = 20 to 32 the
    // point is x = 26.
    for (int x = 0; x < tree.GetClientSize().x; ++x) {
        unsigned flags = 0;
        if (tree.HitTestFlags(wxPoint(x, y), flags) == item && (flags & part) != 0) {
            first = first < 0 ? x : first;
            last = x;
        }
    }
    return first < 0 ? wxDefaultPosition : tree.ClientToScreen(wxPoint((first + last) / 2, y));
}

wxImage FolderPartOnScreen(CXHtmlTree& tree, const wxTreeItemId& item, unsigned part) {
    const wxPoint middle = FolderPartPoint(tree, item, part);
    if (middle == wxDefaultPosition)
        return wxImage();
    tree.Update();
    // Centred on the point: from (x - 4, y - 4) across 9 pixels each way.
    return screenprobe::Capture(wxRect(middle - wxPoint(4, 4), wxSize(9, 9)));
}

wxPoint GridRowPoint(CTessarinGridCtrl& grid, int rowId) {
    const int gridRow = grid.RowIdToGridRow(rowId);
    const wxRect cell = grid.CellToRect(gridRow, CItemGridModel::kColSubject);
    // The grid window's coordinates start below the frozen rows, so their heights are subtracted;
    // two frozen rows of 25 pixels move the point 50 pixels up.
    int frozen = 0;
    for (int row = 0; row < grid.GetNumberFrozenRows(); ++row)
        frozen += grid.GetRowSize(row);
    int x = 0, y = 0;
    grid.CalcScrolledPosition(cell.x + cell.width / 2, cell.y + cell.height / 2 - frozen, &x, &y);
    return grid.GetGridWindow()->ClientToScreen(wxPoint(x, y));
}

wxRect RibbonButtonRect(CMainFrame& frame, int id) {
    wxRibbonButtonBar* bar = frame.GetRibbonBar()->ButtonBarOf(id);
    if (bar == nullptr) {
        // A non-fatal failure; the empty rect makes RibbonButtonCentre answer (0, 0).
        ADD_FAILURE() << "no ribbon button " << id;
        return wxRect();
    }
    const wxRect rect = bar->GetItemRect(id);
    return wxRect(bar->ClientToScreen(rect.GetPosition()), rect.GetSize());
}

wxPoint RibbonButtonCentre(CMainFrame& frame, int id) {
    const wxRect rect = RibbonButtonRect(frame, id);
    return rect.GetPosition() + rect.GetSize() / 2;
}

void CountPreviewStarts(CMainFrame& frame, std::atomic<int>& started) {
    // The previous preview job is copied and still called after counting; `started` is held by
    // reference and must outlive the frame's jobs.
    std::function<void()> preview = frame.Jobs().previewItem;
    frame.Jobs().previewItem = [&started, preview] {
        ++started;
        preview();
    };
}

bool ClickRowUntilPreviewStarts(CMainFrame& frame, int rowId, const std::atomic<int>& started) {
    // Taken before the click, so a preview counted earlier cannot satisfy the wait.
    const int before = started;
    MouseClickAt(GridRowPoint(*frame.GetGrid(), rowId));
    return PumpUntil([&] { return started > before; }, 5000);
}

std::vector<std::string> LogLines(CMainFrame& frame) {
    std::vector<std::string> lines;
    for (int i = 0; i < frame.GetLogList()->GetItemCount(); ++i)
        lines.push_back(frame.GetLogList()->GetItemText(i).utf8_string());
    return lines;
}

bool PageShows(wxWebView& view, const wxString& text) {
    // The letter-case flag alternates so that every call is a new search rather than a step to
    // the next match of the last one.
    static bool matchCase = false;
    matchCase = !matchCase;
    return view.Find(text, matchCase ? wxWEBVIEW_FIND_MATCH_CASE : wxWEBVIEW_FIND_DEFAULT) > 0;
}

namespace {

// Whether the screen shows dark pixels (text) inside the window: the web process paints some time
// after its page is laid out, so a found text is not yet a drawn one.
bool ScreenShowsText(const wxWindow& window) {
    const wxImage image = screenprobe::Capture(window.GetScreenRect());
    if (!image.IsOk())
        return false;
    const unsigned char* rgb = image.GetData();
    const long pixels = static_cast<long>(image.GetWidth()) * image.GetHeight();
    long dark = 0;
    for (long i = 0; i < pixels; ++i, rgb += 3)
        dark += rgb[0] + rgb[1] + rgb[2] < 3 * 128 ? 1 : 0;
    return dark > 30;
}

} // namespace

bool WaitUntilPageShows(wxWebView& view, const std::vector<wxString>& texts, int timeoutMs) {
    return PumpUntil(
        [&] {
            if (view.IsBusy())
                return false;
            bool found = false;
            for (const wxString& text : texts)
                found = found || PageShows(view, text);
            // Found text alone is not enough; the pixels must show it too.
            return found && ScreenShowsText(view);
        },
        timeoutMs);
}

std::string ScreenshotFile(const std::string& name) {
    return std::string(QOLM_UI_TEST_OUTPUT_DIR) + "/" + name;
}

bool CaptureScreen(const std::string& name) {
    // Gives up without a display or without ImageMagick's import command on the path.
    if (std::getenv("DISPLAY") == nullptr || std::system("command -v import >/dev/null") != 0)
        return false;
    const std::string file = ScreenshotFile(name);
    // Removes any earlier screenshot so a failed capture cannot leave a stale file under this
    // name.
    std::filesystem::remove(file);
    return std::system(("import -window root '" + file + "'").c_str()) == 0;
}

} // namespace uitest
