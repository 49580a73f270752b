// Shared helpers of the window tests: event pumping and a shown main frame whose message boxes
// and shell requests are recorded instead of shown.
#pragma once

#include "app/AppShared.h"
#include "app/FileDialogs.h"
#include "app/ShellOpen.h"
#include "platform/MessageBox.h"
#include "tests/support/MessageBoxRecorder.h"
#include "tests/support/ScratchFolder.h"

#include <gtest/gtest.h>

#include <wx/app.h>
#include <wx/image.h>
#include <wx/timer.h>
#include <wx/toplevel.h>
#include <wx/treebase.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <string>
#include <vector>

class CMainFrame;
class CTessarinGridCtrl;
class CXHtmlTree;
class wxDialog;
class wxWebView;

namespace uitest {

// An entry point of the toolkit below wx (GTK, GDK, GLib) that a test calls where the program
// calls none, found by name in the libraries that wx has loaded, as ui/GtkCalls finds the
// program's own; null when there is no such entry point. The tests look names up here only.
void* ToolkitEntryPoint(const char* name);
template <typename Fn> Fn ToolkitCall(const char* name) {
    return reinterpret_cast<Fn>(ToolkitEntryPoint(name));
}

// Handles events (also the calls marshalled from workers) for about `ms` milliseconds.
void Pump(int ms = 50);
// Handles events until `done` answers true or `timeoutMs` passes; returns the last answer.
bool PumpUntil(const std::function<bool()>& done, int timeoutMs = 5000);

// Records the message boxes (see CMessageBoxRecorder) and the shell requests instead of showing
// or starting them, for the life of the object.
class RecordingPlatform : public CMessageBoxRecorder {
  public:
    RecordingPlatform();
    ~RecordingPlatform();
    std::vector<std::u16string> opened;

  private:
    qolm::ShellOpenHandler m_previousShell;
};

// The message boxes shown by the toolkit, as the program shows them, for the life of the object;
// the shell and the file dialogs stay as they were, and the recording handlers come back after.
class ToolkitMessageBoxes {
  public:
    ToolkitMessageBoxes();
    ~ToolkitMessageBoxes();

  private:
    MessageBoxHandler m_previousBox;
    MessageBoxWhileHandler m_previousBoxWhile;
};

// Answers every file or folder dialog with one path for the life of the object.
class FileDialogAnswer {
  public:
    explicit FileDialogAnswer(std::u16string path);
    ~FileDialogAnswer();

  private:
    qolm::FileDialogHandler m_previous;
};

// The main frame, shown at the display's work area.
CMainFrame* CreateShownFrame(CAppShared& app);
void DestroyFrame(CMainFrame* frame);

// A test on a shown main frame with recorded boxes and its own temporary folder; the frame goes
// once the jobs it started have ended.
class ShownFrameTest : public ::testing::Test {
  protected:
    void SetUp() override;
    void TearDown() override;
    // Handles events until no job runs (or `timeoutMs` passes).
    bool WaitIdle(int timeoutMs = 20000);
    // Open as the user does it: the OLM file's "..." button answers with the archive, the
    // temporary folder's with the test's own folder (the system's one is shared with other test
    // processes), then OK. Returns once Open has started; its scan may still run.
    void OpenThroughDialog(const std::string& archive);
    // A folder clicked with the real pointer on its label; returns once its listing has ended
    // with at least one row.
    void ClickFolderWithPointer(const std::vector<wxString>& path);

    CScratchFolder temp{"qolm-ui"};
    RecordingPlatform platform;
    CAppShared app;
    CMainFrame* frame = nullptr;
};

// The main frame with its archive jobs, asking the toolkit's own file choosers instead of taking
// a test's answers: for tests that work the choosers as the user does.
class RealFileDialogsTest : public ShownFrameTest {
  protected:
    void SetUp() override;
    void TearDown() override;

  private:
    qolm::FileDialogHandler m_previousDialogs;
};

// The modal dialog of type T shown now, or null.
template <typename T> T* ShownModal() {
    for (wxWindow* window : wxTopLevelWindows) {
        if (auto* dialog = dynamic_cast<T*>(window); dialog && dialog->IsModal())
            return dialog;
    }
    return nullptr;
}

// Runs `step` on the modal dialog of type T once it is shown.
template <typename T> void WhenShown(std::function<void(T&)> step) {
    wxTheApp->CallAfter([step] {
        if (T* dialog = ShownModal<T>()) {
            step(*dialog);
            return;
        }
        WhenShown<T>(step); // not shown yet: look again on the next turn
    });
}

// The folder reached from the root by the item texts of `path`; an invalid item when missing.
wxTreeItemId FindTreeFolder(CXHtmlTree& tree, const std::vector<wxString>& path);

// The real pointer moved to `screen` and its left button pressed and released there.
void MouseClickAt(const wxPoint& screen);
// The same in the middle of `window` (a test failure when there is none).
void MouseClickOn(wxWindow* window);
// Closes a modal dialog as its Cancel button would: a wx dialog by its own loop's end, a toolkit
// dialog (a message box, a file chooser) by its Cancel response, as wx cannot end its loop.
void CancelModalDialog(wxDialog& dialog);

// A step of the user's, tried every `intervalMs` from the event loop until it answers true, for
// dialogs that run loops of their own. A timer rather than a call posted again and again: the
// pointer's simulator handles pending events, and a call that posts itself anew would keep it busy
// for ever.
class UserStep {
  public:
    UserStep(std::function<bool()> step, int intervalMs);

  private:
    std::function<bool()> m_step;
    wxTimer m_timer;
    bool m_running = false;
};
// Counts into `started` every preview the frame's jobs start, as it starts: a preview can end
// before the next event pump, so a test that waited for its end alone could miss it.
void CountPreviewStarts(CMainFrame& frame, std::atomic<int>& started);
// Clicks the row with the real pointer; true once `started` has counted its preview (within 5 s).
bool ClickRowUntilPreviewStarts(CMainFrame& frame, int rowId, const std::atomic<int>& started);
// The screen point of a folder's label in the tree (made visible first).
wxPoint FolderLabelPoint(CXHtmlTree& tree, const wxTreeItemId& item);
// The screen point in the middle of the part of a folder's row that the tree's hit test answers
// with `part` (CXHtmlTree::TVHT_ONITEMSTATEICON: the check box, TVHT_ONITEMBUTTON: the expand
// button), the folder made visible first; wxDefaultPosition when its row shows no such part.
wxPoint FolderPartPoint(CXHtmlTree& tree, const wxTreeItemId& item, unsigned part);
// What the screen shows there: 9 x 9 pixels around that point (an invalid image when none).
wxImage FolderPartOnScreen(CXHtmlTree& tree, const wxTreeItemId& item, unsigned part);
// The middle of a row's Subject cell on the screen.
wxPoint GridRowPoint(CTessarinGridCtrl& grid, int rowId);
// Where the ribbon button of this command is on the screen.
wxRect RibbonButtonRect(CMainFrame& frame, int id);
// Its middle, where a user clicks it.
wxPoint RibbonButtonCentre(CMainFrame& frame, int id);

// Whether the web view's rendered page shows `text`: the browser's find-in-page, which searches
// what is laid out, not the source.
bool PageShows(wxWebView& view, const wxString& text);
// Handles events until the web view is idle, its rendered page holds one of `texts` and the screen
// shows text drawn in it.
bool WaitUntilPageShows(wxWebView& view, const std::vector<wxString>& texts, int timeoutMs = 20000);

// Where the window tests leave their screenshots: `name` in the test output folder.
std::string ScreenshotFile(const std::string& name);
// Writes what the display shows to ScreenshotFile(name); false without a display or ImageMagick.
bool CaptureScreen(const std::string& name);

// The log list's lines, first to last.
std::vector<std::string> LogLines(CMainFrame& frame);

} // namespace uitest
