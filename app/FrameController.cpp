/*
 * Routes the frame's private messages to handlers that reach the window only through IFrameView,
 * and runs the stop, help and close commands. The text messages carry nothing themselves: the
 * sender sets a member first, and the handler bounds caption and log text with BoundedLogLine.
 * Starting a job goes through Busy and StartJobWorker, which turns the running flag back to 0 when
 * no worker starts.
 */
#include "app/FrameController.h"

#include "app/FrameTextLines.h"
#include "app/FrameTexts.h"
#include "app/ShellOpen.h"
#include "platform/NativeName.h"
#include "app/WorkingFolder.h"
#include "platform/File.h"
#include "platform/MessageBox.h"
#include "platform/WindowMessages.h"

using namespace qolm;

CFrameController::CFrameController(CAppShared& app, IFrameView& view)
    : m_App(app), m_View(view), m_strProgramFolder(ProgramFolder()) {}

int CFrameController::Ask(const std::u16string& text, unsigned type) {
    return ShowMessageBox(m_View.OwnerWindow(), text, kApplicationTitle, type);
}

// Returns the handler's result; a message without a handler returns 0.
std::intptr_t CFrameController::OnMessage(unsigned message, std::uintptr_t wParam,
                                          std::intptr_t lParam) {
    switch (message) {
    case UM_PROGRESS_RANGE:
        return OnProgressRange(wParam, lParam);
    case UM_PROGRESS_POS:
        return OnProgressPos(wParam, lParam);
    case UM_SELECT_OUTPUT_TAB:
        return OnSelectOutputTab(wParam, lParam);
    case UM_SET_CAPTION:
        return OnSetCaption(wParam, lParam);
    case UM_SHOW_VIEWER_PAGE:
        return OnShowViewerPage(wParam, lParam);
    case UM_APPEND_LOG:
        return OnAppendLog(wParam, lParam);
    case UM_FOLDER_SELECTED:
        return OnFolderSelected(wParam, lParam);
    case UM_PREVIEW_ITEM:
        return OnPreviewItem(wParam, lParam);
    default:
        // UM_TREE_RCLICK and UM_GRID_RCLICK have no handler.
        return 0;
    }
}

// Each bound is read as a signed 32-bit value from its own parameter, so negative bounds survive;
// the position restarts at 0.
std::intptr_t CFrameController::OnProgressRange(std::uintptr_t wParam, std::intptr_t lParam) {
    // Both bounds travel whole: a folder of more than 65,535 items still gets a true bar.
    m_View.SetProgressRange(static_cast<int>(static_cast<std::int32_t>(wParam)),
                            static_cast<int>(static_cast<std::int32_t>(lParam)));
    m_View.SetProgressPos(0);
    return 1;
}

// Zero and negative positions leave the bar where it is.
std::intptr_t CFrameController::OnProgressPos(std::uintptr_t wParam, std::intptr_t) {
    const auto pos = static_cast<std::int32_t>(wParam);
    if (pos > 0)
        m_View.SetProgressPos(pos);
    return 1;
}

std::intptr_t CFrameController::OnSelectOutputTab(std::uintptr_t wParam, std::intptr_t) {
    // The comparison is unsigned, so any index at or past the tab count is ignored.
    if (wParam < static_cast<std::uintptr_t>(m_View.OutputTabCount()))
        m_View.SelectOutputTab(static_cast<int>(wParam));
    return 1;
}

// Every caption and every log line passes here, whoever made it: the last bound of its length.
std::intptr_t CFrameController::OnSetCaption(std::uintptr_t, std::intptr_t) {
    m_View.SetCaptionText(BoundedLogLine(m_strCaptionText));
    return 1;
}

std::intptr_t CFrameController::OnShowViewerPage(std::uintptr_t, std::intptr_t) {
    m_View.ShowViewerPage(std::u16string(m_strViewerPage));
    return 1;
}

std::intptr_t CFrameController::OnAppendLog(std::uintptr_t, std::intptr_t) {
    m_View.AppendLogLine(BoundedLogLine(m_strLogLine));
    return 1;
}

bool CFrameController::Busy() const {
    // Busy while a folder click is pumping messages, or while the job list allows no new job;
    // OnClose refuses to close on the same test.
    return m_bStarting || !m_App.m_Jobs.MayStartJob();
}

bool CFrameController::RefuseIfBusy() {
    if (!Busy())
        return false;
    Ask(kMsgStopToContinue, MB_OK | MB_ICONINFORMATION);
    return true;
}

bool CFrameController::StartJobWorker(std::function<void()> work) {
    // An empty entry counts as a failed start: the flag the caller set goes back to 0 and false is
    // returned.
    if (!work || !m_App.m_Jobs.StartWorker(std::move(work))) {
        m_App.SetRunning(0);
        return false;
    }
    return true;
}

std::intptr_t CFrameController::OnFolderSelected(std::uintptr_t, std::intptr_t lParam) {
    if (Busy()) {
        // A refused click puts the selection back on the folder last listed and returns 0.
        m_View.RestoreListedFolder(m_hListedFolder);
        Ask(kMsgStopToContinue, MB_OK | MB_ICONINFORMATION);
        return 0;
    }
    m_hListedFolder = lParam;
    m_App.SetRunning(1);

    m_View.ClearViewer();
    m_View.ClearGrid();
    const qolm::CWorkingFile blank =
        m_Jobs.createBlankPreviewPage ? m_Jobs.createBlankPreviewPage() : qolm::CWorkingFile();
    m_strViewerPage = blank.PinnedPath();
    // These messages are handled at once through OnMessage, before the pump below.
    OnMessage(UM_SHOW_VIEWER_PAGE, 0, 0);
    OnMessage(UM_SELECT_OUTPUT_TAB, 0, 0);

    // Clicks handled here find the flag set and are refused; m_bStarting also refuses them when
    // Stop was pressed meanwhile, until this listing's worker exists.
    m_bStarting = true;
    m_View.PumpMessages();
    m_bStarting = false;

    // The folder's text, the caption and the log line are made after the pump, from the item
    // recorded before it.
    const std::u16string folder = m_View.GetFolderText(m_hListedFolder);
    m_strCaptionText = LoggedText(folder);
    OnMessage(UM_SET_CAPTION, 0, 0);
    m_strLogLine = ListingWaitLine(folder);
    OnMessage(UM_APPEND_LOG, 0, 0);

    // Returns 1 even when no worker started; StartJobWorker has then cleared the flag.
    StartJobWorker(m_Jobs.listFolderItems);
    return 1;
}

std::intptr_t CFrameController::OnPreviewItem(std::uintptr_t wParam, std::intptr_t) {
    if (RefuseIfBusy())
        return 0;
    // The row is kept for the preview worker, and the temp folder is emptied before that worker
    // starts.
    m_nPreviewRow = static_cast<int>(wParam);
    m_App.SetRunning(1);
    m_View.ClearViewer();
    CleanTempFolder(m_App.m_strTempPath);
    StartJobWorker(m_Jobs.previewItem);
    return 1;
}

void CFrameController::OnStopProcess() {
    // The job may end while the user reads the question: the question then closes by itself and
    // stops nothing.
    const auto running = [this] { return m_App.IsRunning() == 1; };
    if (!running())
        return;
    // Only a Yes given while the job still runs clears the flag to 0, which CFolderTreeFeed::Add
    // reads as a stop.
    if (ShowMessageBoxWhile(m_View.OwnerWindow(), kMsgConfirmStop, kApplicationTitle,
                            MB_YESNO | MB_ICONINFORMATION, running) == IDYES)
        m_App.SetRunning(0);
}

void CFrameController::OnHelp() {
    const std::u16string path = m_strProgramFolder + kHelpFileName;
    // With an empty folder the path would be the bare file name, so that case is refused too.
    if (m_strProgramFolder.empty() || !PathExists(path)) {
        Ask(kMsgHelpMissing, MB_OK | MB_ICONINFORMATION);
        return;
    }
    ShellOpen(m_View.OwnerWindow(), path);
}

int CFrameController::OnClose() {
    // A stopped worker that is still alive uses the reader and the windows: closing under it
    // would pull them away, so it counts as running here.
    if (Busy()) {
        Ask(kMsgStopToClose, MB_OK | MB_ICONINFORMATION);
        return 0;
    }
    // After a Yes, the temp files, the row records, a last log line and the product page are
    // handled in that order before the exit code is returned.
    if (Ask(kMsgConfirmClose, MB_YESNO | MB_ICONQUESTION) != IDYES)
        return 0;
    CleanTempFolder(m_App.m_strTempPath);
    if (m_Jobs.freeRowRecords)
        m_Jobs.freeRowRecords();
    m_strLogLine = kLogApplicationClosed;
    OnMessage(UM_APPEND_LOG, 0, 0);
    ShellOpen(nullptr, kProductPageUrl);
    return kExitCodeClosed;
}

// Example: /x/y/prog gives /x/y/ converted to UTF-16; a path without a slash gives an empty
// string, which OnHelp refuses.
std::u16string ProgramFolder() {
    const std::string path = ProgramFilePath();
    const size_t slash = path.rfind('/');
    if (slash == std::string::npos)
        return {};
    return NativeNameToUtf16(path.substr(0, slash + 1));
}
