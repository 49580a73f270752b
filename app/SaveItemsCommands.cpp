#include "app/SaveItemsCommands.h"

#include "app/FileCommandSupport.h"
#include "app/FrameTexts.h"
#include "app/HtmlReport.h"
#include "app/LogFile.h"
#include "app/MainFrameBase.h"
#include "app/SaveFilePrompt.h"
#include "app/ShellOpen.h"
#include "app/SnapshotCommands.h"
#include "platform/File.h"
#include "platform/MessageBox.h"
#include "platform/TextConv.h"
#include "platform/WindowMessages.h"

#include <string>

namespace {

constexpr char16_t kHtmlFilter[] = u".HTML Files (*.html)|*html";
constexpr char16_t kHtmlExtension[] = u"HTML";

constexpr char16_t kLogFilter[] = u"Text Files (*.TXT)\0*.txt\0";

} // namespace

void InstallSaveCommands(CMainFrameBase& frame) {
    CFrameJobs& jobs = frame.Jobs();
    CMainFrameBase* window = &frame;
    jobs.saveItems = [window] { OnSaveItems(*window); };
    jobs.exportHtml = [window] { OnExportHtml(*window); };
    jobs.saveLog = [window] { OnSaveLog(*window); };
    jobs.loadSnapshot = [window] { OnLoadSnapshot(*window); };
    jobs.saveSnapshot = [window] { OnSaveSnapshot(*window); };
}

void OnExportHtml(CMainFrameBase& frame) {
    CAppShared& app = frame.App();
    if (frame.Controller().RefuseIfBusy())
        return;
    if (frame.GridModel().GetRowCount() == 0) {
        qolm::InformUser(frame, qolm::kMsgReportNoRows);
        return;
    }
    CBusyCursorScope wait(frame);

    std::u16string path;
    if (!qolm::AskSavePath(frame, kHtmlFilter, kHtmlExtension, path)) {
        app.SetRunning(0);
        qolm::InformUser(frame, qolm::kMsgReportSelectPath);
        return;
    }

    app.SetRunning(1);
    frame.SendMessage(UM_SELECT_OUTPUT_TAB, kOutputTabLog, 0);

    CFile file;
    if (!qolm::CreateTargetFile(file, path)) {
        app.SetRunning(0);
        qolm::InformUser(frame, qolm::kMsgReportCreateFailed);
        return;
    }
    try {
        qolm::WriteHtmlReport(qolm::BuildHtmlReport(frame.GridColumnTitles(), frame.GridModel()),
                              qolm::WriteInto(file));
        file.Close();
    } catch (const CFileException&) {
        file.Close();
        app.SetRunning(0);
        qolm::InformUser(frame, qolm::kMsgReportWriteFailed);
        return;
    }

    app.SetRunning(0);
    qolm::InformUser(frame, qolm::kMsgReportSaved);
    // The report opens in whatever the desktop uses for HTML; a failure there is not ours.
    qolm::ShellOpen(frame.OwnerWindow(), path);
}

void OnSaveLog(CMainFrameBase& frame) {
    CAppShared& app = frame.App();
    if (frame.Controller().RefuseIfBusy())
        return;
    if (frame.FolderTreeIsEmpty()) {
        qolm::InformUser(frame, qolm::kMsgLogSelectFile);
        return;
    }
    app.SetRunning(1);

    CSaveFilePrompt prompt;
    if (!prompt.ChooseSaveFile(kLogFilter, u"txt", nullptr)) {
        app.SetRunning(0);
        return;
    }
    CFile file;
    CFileException error(CFileException::none, 0, std::string(), std::string());
    if (!qolm::CreateTargetFile(file, prompt.FileName(), &error)) {
        app.SetRunning(0);
        qolm::InformUser(frame, qolm::DescribeFileError(error));
        return;
    }

    const std::vector<std::u16string> lines = frame.LogLines();
    try {
        qolm::WriteLogFile(lines, qolm::WriteInto(file));
    } catch (const CFileException&) {
        file.Close();
        app.SetRunning(0);
        qolm::InformUser(frame, qolm::kMsgLogWriteFailed);
        return;
    }

    frame.SendLogLine(qolm::kMsgLogSaved);
    app.SetRunning(0);
    qolm::InformUser(frame, qolm::kMsgLogSaved);
    file.Close();
}

void OnSaveItems(CMainFrameBase& frame) {
    if (frame.Controller().RefuseIfBusy())
        return;
    if (frame.FolderTreeIsEmpty()) {
        qolm::InformUser(frame, qolm::kMsgLogSelectFile);
        return;
    }
    const int checked = frame.CountCheckedFolders();
    if (checked == 0) {
        qolm::InformUser(frame, qolm::kMsgSelectFoldersToSave);
        return;
    }
    // The checked folders would go to a PST writer here; this program has none, and says so
    // rather than leave the user wondering whether anything was written.
    const std::u16string text =
        DecimalText(checked) +
        (checked == 1 ? qolm::kMsgSaveOneFolderChecked : qolm::kMsgSaveFoldersChecked);
    frame.SendLogLine(text);
    qolm::InformUser(frame, text);
}
