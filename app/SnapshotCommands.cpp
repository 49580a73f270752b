#include "app/SnapshotCommands.h"

#include "app/FileCommandSupport.h"
#include "app/FileDialogs.h"
#include "app/FrameTextLines.h"
#include "app/FrameTexts.h"
#include "app/MainFrameBase.h"
#include "app/OpenCommand.h"
#include "app/ScanThread.h"
#include "app/SnapshotFile.h"
#include "app/UiDispatch.h"
#include "platform/File.h"
#include "platform/MessageBox.h"
#include "platform/WindowMessages.h"

namespace {

constexpr char16_t kSnapshotFilter[] = u".TessarinOLM Files (*.OLMSNAP)|*OLMSNAP";
constexpr char16_t kSnapshotExtension[] = u"OLMSNAP";

} // namespace

// The workers; 1 after success, 0 otherwise.
static int SaveSnapshotThreadProc(CMainFrameBase* frame);
static int LoadSnapshotThreadProc(CMainFrameBase* frame);

void OnSaveSnapshot(CMainFrameBase& frame) {
    if (frame.Controller().RefuseIfBusy())
        return;
    if (frame.FolderTreeIsEmpty()) {
        qolm::InformUser(frame, qolm::kMsgSnapshotSelectFile);
        return;
    }
    CMainFrameBase* window = &frame;
    frame.Controller().StartJobWorker([window] { SaveSnapshotThreadProc(window); });
}

void OnLoadSnapshot(CMainFrameBase& frame) {
    if (frame.Controller().RefuseIfBusy())
        return;
    CMainFrameBase* window = &frame;
    frame.Controller().StartJobWorker([window] { LoadSnapshotThreadProc(window); });
}

static int SaveSnapshotThreadProc(CMainFrameBase* frame) {
    CAppShared& app = frame->App();
    app.SetRunning(1);

    std::u16string path;
    if (!qolm::AskSavePath(*frame, kSnapshotFilter, kSnapshotExtension, path)) {
        app.SetRunning(0);
        qolm::InformUser(*frame, qolm::kMsgSnapshotSelectSavePath);
        return 0;
    }

    frame->SendLogLine(path + qolm::kLogSnapshotSaving + JobTimeStamp());
    frame->SendMessage(UM_SELECT_OUTPUT_TAB, kOutputTabLog, 0);

    CFile file;
    if (!qolm::CreateTargetFile(file, path)) {
        app.SetRunning(0);
        return 0;
    }
    try {
        qolm::WriteSnapshot(frame->m_strOpenedPath, frame->m_OlmReader.m_ZipReader.m_Entries,
                            qolm::WriteInto(file));
        file.Flush();
        file.Close();
    } catch (const std::exception&) {
        // A full disk or a failing device (or no memory left): a cut snapshot would only fail to
        // load later, so it goes, and the user hears why the save did not happen.
        file.Close();
        RemoveFile(path);
        app.SetRunning(0);
        frame->SendLogLine(qolm::kMsgSnapshotSaveFailed);
        qolm::InformUser(*frame, qolm::kMsgSnapshotSaveFailed);
        return 0;
    }

    app.SetRunning(0);
    frame->SendLogLine(std::u16string(qolm::kMsgSnapshotSaved) + u"    " + JobTimeStamp());
    qolm::RunOnUiThread([frame] { frame->ShowLastLogLine(); });
    qolm::InformUser(*frame, qolm::kMsgSnapshotSaved);
    return 1;
}

namespace {

// Everything that belonged to the archive shown before: tree, grid (with its filter texts and
// sort, as Open leaves it), working folder, viewer, row records and entry list.
void ResetWorkspace(CMainFrameBase* frame) {
    qolm::RunOnUiThread([frame] {
        frame->ClearFolderTree();
        frame->ResetGrid();
        frame->CleanTempFolder();
        frame->ClearViewer();
    });
    qolm::CWorkingFile page;
    qolm::RunOnUiThread([frame, &page] {
        if (frame->Jobs().createBlankPreviewPage)
            page = frame->Jobs().createBlankPreviewPage();
    });
    frame->SendViewerPage(page.PinnedPath());
    frame->SendMessage(UM_SELECT_OUTPUT_TAB, kOutputTabLog, 0);
    qolm::RunOnUiThread([frame] {
        if (frame->Jobs().freeRowRecords)
            frame->Jobs().freeRowRecords();
    });
    frame->m_OlmReader.m_ZipReader.ClearEntries();
}

// A load refused half-way, with this text in the log and in a box: nothing of the snapshot
// stays, the archive is closed again and the workspace is as empty as after the reset.
int EndRefusedLoad(CMainFrameBase* frame, const char16_t* text) {
    COlmZipReader& zip = frame->m_OlmReader.m_ZipReader;
    zip.ClearEntries();
    zip.m_Entries.shrink_to_fit();
    zip.Close();
    frame->m_strOpenedPath.clear();
    frame->App().SetRunning(0);
    frame->SendLogLine(text);
    qolm::InformUser(*frame, text);
    return 0;
}

// A snapshot that proved damaged or unreadable half-way.
int EndDamagedLoad(CMainFrameBase* frame, qolm::CSnapshotReader::Failure failure) {
    return EndRefusedLoad(frame, failure == qolm::CSnapshotReader::Failure::ReadError
                                     ? qolm::kMsgSnapshotReadFailed
                                     : qolm::kMsgSnapshotDamaged);
}

int LoadSnapshot(CMainFrameBase* frame, bool& reset) {
    CAppShared& app = frame->App();
    qolm::FileDialogRequest request;
    request.kind = qolm::FileDialogRequest::Kind::OpenFile;
    request.owner = frame->OwnerWindow();
    request.filter = kSnapshotFilter;
    std::u16string path;
    if (!qolm::AskFilePath(request, path) || path.empty())
        return 0;

    app.SetRunning(1);
    reset = true;
    ResetWorkspace(frame);

    // Opened for reading and writing, as a snapshot the user may not change is refused.
    CFile snapshot;
    if (!snapshot.Open(path, CFile::modeReadWrite | CFile::shareExclusive | CFile::typeBinary)) {
        app.SetRunning(0);
        frame->SendLogLine(qolm::kMsgSnapshotOpenFailed);
        qolm::InformUser(*frame, qolm::kMsgSnapshotOpenFailed);
        return 0;
    }
    frame->SendLogLine(path + qolm::kLogSnapshotSelected + JobTimeStamp());
    frame->SendMessage(UM_SELECT_OUTPUT_TAB, kOutputTabLog, 0);
    frame->SendLogLine(qolm::kLogSnapshotOpen);
    frame->SendLogLine(qolm::kLogSnapshotReading);

    qolm::CSnapshotReader reader(snapshot);
    std::u16string olmPath;
    if (!reader.ReadPath(olmPath))
        return EndDamagedLoad(frame, reader.GetFailure());

    // The archive is only read from here on: a viewer opens it read-only, so a read-only archive
    // loads as well as it scans.
    COlmItemReader& items = frame->m_OlmReader;
    COlmZipReader& zip = items.m_ZipReader;
    if (zip.IsOpen())
        zip.Close();
    if (olmPath.empty() || !zip.Open(olmPath, CFile::modeRead | CFile::shareCompat)) {
        app.SetRunning(0);
        return 0;
    }
    // Previews after a load look as they do after a scan.
    items.SetEncodeHeaders(1);
    frame->m_strOpenedPath = olmPath;

    std::uint64_t count = 0;
    if (!reader.ReadEntryCount(count))
        return EndDamagedLoad(frame, reader.GetFailure());
    zip.m_Entries.reserve(static_cast<std::size_t>(count));
    for (std::uint64_t i = 0; i < count; ++i) {
        if (!reader.ReadEntry(frame->m_SnapshotEntry, zip.m_Names))
            return EndDamagedLoad(frame, reader.GetFailure());
        zip.m_Entries.push_back(frame->m_SnapshotEntry);
    }
    snapshot.Close();

    // Nothing in a snapshot says that it belongs to its archive: it may name members the archive
    // does not hold, or one member's data under many names, each of which a listing would read
    // again. What the archive's own headers describe stays, each member once; a snapshot of which
    // nothing does is refused.
    std::size_t leftOut = 0;
    try {
        leftOut = qolm::LeaveOutEntriesNotInArchive(zip);
    } catch (const CFileException&) {
        return EndRefusedLoad(frame, qolm::kMsgCantReadSource);
    }
    if (leftOut > 0 && zip.m_Entries.empty())
        return EndRefusedLoad(frame, qolm::kMsgSnapshotMatchesNothing);
    if (leftOut > 0)
        frame->SendLogLine(qolm::SnapshotEntriesLeftOutLine(leftOut));

    // The scan's own tree building: the same items, images and entry indices.
    BuildFolderTree(frame, olmPath, [frame] { frame->SendLogLine(qolm::kLogSnapshotDisplaying); });

    app.SetRunning(0);
    frame->SendLogLine(qolm::kMsgSnapshotLoaded);
    qolm::InformUser(*frame, qolm::kMsgSnapshotLoaded);
    return 1;
}

} // namespace

static int LoadSnapshotThreadProc(CMainFrameBase* frame) {
    // The scratch entry's name points into the names pool, which the next Open or load empties:
    // it is left empty however the load ends, so that it never points into a pool emptied later.
    struct ScratchEntryReset {
        OlmArchiveEntry& entry;
        ~ScratchEntryReset() { entry = OlmArchiveEntry(); }
    } scratchReset{frame->m_SnapshotEntry};
    bool reset = false;
    try {
        return LoadSnapshot(frame, reset);
    } catch (...) {
        if (!reset)
            throw; // nothing was changed yet
        // Out of memory while the entries or the tree were made: nothing of the snapshot stays.
        qolm::RunOnUiThread([frame] { frame->ClearFolderTree(); });
        return EndDamagedLoad(frame, qolm::CSnapshotReader::Failure::ReadError);
    }
}
