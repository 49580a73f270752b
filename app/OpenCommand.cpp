#include "app/OpenCommand.h"

#include "app/FrameTextLines.h"
#include "app/FrameTexts.h"
#include "app/ListingThread.h"
#include "app/MainFrameBase.h"
#include "app/PreviewItemThread.h"
#include "app/PreviewThreadProc.h"
#include "app/ScanThread.h"
#include "app/WorkingFolder.h"
#include "platform/DateTime.h"
#include "platform/File.h"
#include "platform/MessageBox.h"
#include "platform/TextConv.h"
#include "platform/WindowMessages.h"

std::u16string JobTimeStamp() {
    SYSTEMTIME now{};
    GetLocalTime(&now);
    return Utf8ToUtf16(FormatSystemTime(now, "%b-%d-%Y(%I-%M-%S-%p)"));
}

void InstallArchiveJobs(CMainFrameBase& frame) {
    CFrameJobs& jobs = frame.Jobs();
    CMainFrameBase* window = &frame;
    jobs.openOlm = [window] { OnOpenOlm(*window); };
    jobs.listFolderItems = [window] { ListFolderItemsThreadProc(window); };
    jobs.previewItem = [window] { PreviewItemThreadProc(window); };
    jobs.createBlankPreviewPage = [window] {
        return CreateBlankPreviewPage(window->App().m_strTempPath);
    };
}

void OnOpenOlm(CMainFrameBase& frame) {
    CFrameController& controller = frame.Controller();
    CAppShared& app = frame.App();
    // Refused while a job runs, and while a stopped worker has not ended yet: it still uses the
    // reader and the windows that Open resets.
    if (controller.RefuseIfBusy())
        return;
    if (!frame.AskOpenSettings())
        return;
    const std::u16string path = app.m_strOlmPath;
    if (path.empty() || !PathExists(path)) {
        ShowMessageBox(frame.OwnerWindow(), qolm::kMsgSelectValidPathToStart, kApplicationTitle,
                       MB_OK | MB_ICONINFORMATION);
        return;
    }
    frame.m_strOpenedPath = path;
    app.SetRunning(1);

    frame.ClearViewer();
    frame.ClearLog();
    frame.ClearFolderTree();
    frame.ResetGrid();
    qolm::CleanTempFolder(app.m_strTempPath);

    frame.SendCaption(qolm::LoggedText(path));
    frame.SendLogLine(qolm::FileSelectedForScanLine(path));
    frame.SendLogLine(qolm::kLogProcessStarts + JobTimeStamp());

    FreeRowRecords(frame.m_RowRecords);
    frame.m_OlmReader.m_ZipReader.ClearEntries();

    frame.ResetProgressBar();
    frame.ShowProgressBar(true);

    CMainFrameBase* window = &frame;
    controller.StartJobWorker([window] { ScanThreadProc(window); });
    // Bringing the log tab up hides the web view, which takes GTK and WebKit a good ten
    // milliseconds; the worker spends them reading the archive's directory. Its calls into the
    // window wait for the event loop, so none of them can come before the log tab, the caption
    // and the two log lines.
    frame.SendMessage(UM_SELECT_OUTPUT_TAB, kOutputTabLog, 0);
}
