#include "app/SaveItemsCommands.h"

#include "app/FileCommandSupport.h"
#include "app/FrameTexts.h"
#include "app/HtmlReport.h"
#include "app/LogFile.h"
#include "app/MainFrameBase.h"
#include "app/SaveFilePrompt.h"
#include "app/ShellOpen.h"
#include "app/SnapshotCommands.h"
#include "app/UiDispatch.h"
#include "platform/File.h"
#include "platform/MessageBox.h"
#include "platform/TextConv.h"
#include "platform/WindowMessages.h"

#include <algorithm>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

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

namespace {

enum class WriteEnd { Written, Stopped, Failed };

using FileWriter =
    std::function<bool(const qolm::ReportWriteFn& write, const qolm::StreamControl& control)>;

// From the job's worker: writes the file into the target's temporary with the progress bar over
// `count` rows while the running flag stays set (Stop clears it), then gives it the chosen name.
// A file not written whole is removed.
WriteEnd WriteInPieces(CMainFrameBase* frame, qolm::CReplacingFile& target, std::size_t count,
                       const FileWriter& writeFile) {
    CAppShared& app = frame->App();
    qolm::RunOnUiThread([frame] { frame->ResetProgressBar(); });
    frame->ShowProgressBar(true);
    frame->SendMessage(UM_PROGRESS_RANGE, 0, static_cast<std::intptr_t>(count));
    // Each step of the bar is a wait for the interface thread: one per thousandth, not per row.
    std::uint64_t lastMille = 0;
    qolm::StreamControl control;
    control.keepGoing = [&app] { return app.IsRunning() != 0; };
    control.progress = [frame, count, &lastMille](std::size_t done) {
        const std::uint64_t mille = std::uint64_t{done} * 1000 / std::max<std::size_t>(count, 1);
        if (mille != lastMille) {
            lastMille = mille;
            frame->SendMessage(UM_PROGRESS_POS, done, 0);
        }
    };
    WriteEnd end = WriteEnd::Failed;
    try {
        if (!writeFile(qolm::WriteInto(target.File()), control) || app.IsRunning() == 0)
            end = WriteEnd::Stopped;
        else if (target.Commit())
            end = WriteEnd::Written;
    } catch (const CFileException&) {
        end = WriteEnd::Failed;
    } catch (...) {
        target.Abandon();
        frame->ShowProgressBar(false);
        throw;
    }
    target.Abandon();
    frame->ShowProgressBar(false);
    return end;
}

void ExportThreadProc(CMainFrameBase* frame, qolm::CReplacingFile& target,
                      const std::u16string& path, const std::vector<std::u16string>& titles,
                      const std::vector<const CItemGridModel::Row*>& rows) {
    const WriteEnd end =
        WriteInPieces(frame, target, rows.size(), [&](const auto& write, const auto& control) {
            return qolm::WriteHtmlReport(titles, rows, write, control);
        });
    frame->App().SetRunning(0);
    switch (end) {
    case WriteEnd::Written:
        qolm::InformUser(*frame, qolm::kMsgReportSaved);
        // The report opens in whatever the desktop uses for HTML; a failure there is not ours.
        qolm::RunOnUiThread([frame, &path] { qolm::ShellOpen(frame->OwnerWindow(), path); });
        break;
    case WriteEnd::Stopped:
        frame->SendLogLine(qolm::kLogReportStopped);
        break;
    case WriteEnd::Failed:
        qolm::InformUser(*frame, qolm::kMsgReportWriteFailed);
        break;
    }
}

void SaveLogThreadProc(CMainFrameBase* frame, qolm::CReplacingFile& target,
                       const std::vector<qolm::LogLine>& lines) {
    CAppShared& app = frame->App();
    const WriteEnd end =
        WriteInPieces(frame, target, lines.size(), [&](const auto& write, const auto& control) {
            return qolm::WriteLogFile(lines, write, control);
        });
    switch (end) {
    case WriteEnd::Written:
        // After the file: the log's own line is not in it.
        frame->SendLogLine(qolm::kMsgLogSaved);
        app.SetRunning(0);
        qolm::InformUser(*frame, qolm::kMsgLogSaved);
        break;
    case WriteEnd::Stopped:
        app.SetRunning(0);
        frame->SendLogLine(qolm::kLogLogFileStopped);
        break;
    case WriteEnd::Failed:
        app.SetRunning(0);
        qolm::InformUser(*frame, qolm::kMsgLogWriteFailed);
        break;
    }
}

} // namespace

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

    auto target = std::make_shared<qolm::CReplacingFile>();
    if (!target->Begin(path)) {
        app.SetRunning(0);
        qolm::InformUser(frame, qolm::kMsgReportCreateFailed);
        return;
    }
    // The worker writes the rows in the order they have now; nothing adds or removes rows while
    // the job runs, and a sort or a filter meanwhile changes only the grid's order, not them.
    CMainFrameBase* window = &frame;
    frame.Controller().StartJobWorker([window, target, path, titles = frame.GridColumnTitles(),
                                       rows = qolm::GridRowsInOrder(frame.GridModel())] {
        ExportThreadProc(window, *target, path, titles, rows);
    });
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
    auto target = std::make_shared<qolm::CReplacingFile>();
    CFileException error(CFileException::none, 0, std::string(), std::string());
    if (!target->Begin(prompt.FileName(), &error)) {
        app.SetRunning(0);
        qolm::InformUser(frame, qolm::DescribeFileError(error));
        return;
    }
    CMainFrameBase* window = &frame;
    frame.Controller().StartJobWorker(
        [window, target, lines = frame.LogRows()] { SaveLogThreadProc(window, *target, lines); });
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
