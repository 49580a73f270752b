// The snapshot commands, the HTML report, the log file and Save's check, driven through the
// ribbon's command identifiers on a shown frame. Dialogs are answered through the file-dialog
// interface; boxes and shell requests are recorded.
#include "UiTestSupport.h"

#include "app/FileDialogs.h"
#include "app/FrameTextLines.h"
#include "app/FrameTexts.h"
#include "app/OpenCommand.h"
#include "app/SaveItemsCommands.h"
#include "app/SnapshotFile.h"
#include "app/Utf16LeBytes.h"
#include "olm/OlmZipReader.h"
#include "platform/MessageBox.h"
#include "platform/TextConv.h"
#include "platform/WindowMessages.h"
#include "tests/app/FileSizeLimit.h"
#include "tests/support/ArchiveWriter.h"
#include "tests/support/ScratchFolder.h"
#include "tests/support/WholeFile.h"
#include "ui/MainFrame.h"
#include "ui/MainRibbon.h"
#include "ui/OutputWnd.h"
#include "ui/TessarinFileSettingDlg.h"
#include "ui/TessarinGridCtrl.h"
#include "ui/TessarinListCtrl.h"
#include "ui/XHtmlTree.h"

#include <gtest/gtest.h>

#include <wx/app.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

using namespace uitest;
namespace fs = std::filesystem;

namespace {

// The box text that every guarded command is expected to show when it is refused because a job is
// running; compared against the recorded box in the refusal test.
constexpr const char16_t* kStop = qolm::kMsgStopToContinue;

// Answers file dialogs with the queued paths (an empty one: Cancel) and keeps the requests.
class DialogScript {
  public:
    // Installs itself as the process-wide file-dialog handler for the fixture's lifetime, keeping
    // the handler it replaces so the destructor can put it back.
    DialogScript() {
        m_previous = qolm::SetFileDialogHandler(
            [this](const qolm::FileDialogRequest& request, std::u16string& chosen) {
                // Each request is recorded before it is answered, so tests can count dialogs and
                // check their kind, filter, owner, extension and initial path even when the answer
                // is Cancel.
                requests.push_back(request);
                // An empty queue answers Cancel as well, so a command that asks for more dialogs
                // than the test queued ends as if the user cancelled it.
                if (answers.empty())
                    return false;
                // Answers are used first in, first out: queuing a path and then Cancel makes a
                // command that reopens its dialog get the path first and Cancel second.
                chosen = answers.front();
                answers.erase(answers.begin());
                // An empty queued answer, which Cancel pushes, reports the dialog as cancelled;
                // any other answer reports a chosen path.
                return !chosen.empty();
            });
    }
    ~DialogScript() { qolm::SetFileDialogHandler(m_previous); }
    // Paths arrive as UTF-8 and are kept as UTF-16, the form the handler hands back to the
    // program.
    void Answer(const std::string& path) { answers.push_back(Utf8ToUtf16(path)); }
    void Cancel() { answers.push_back(u""); }

    std::vector<std::u16string> answers;
    std::vector<qolm::FileDialogRequest> requests;

  private:
    qolm::FileDialogHandler m_previous;
};

// Whether permissions stop this process from writing a read-only file (not so for root).
bool ReadOnlyFilesAreRefused() {
    // Root bypasses file permission bits, so a 0444 file only stands for an unwritable target when
    // the effective user is not root.
    return ::geteuid() != 0;
}

// One tree node as Tree() reports it: its depth below the root (the root being 0), its text, its
// image index and the entry index the tree keeps for it.
struct TreeItem {
    int depth;
    std::string text;
    int image;
    std::uint32_t entry;
    // Every field takes part, so a reloaded tree counts as equal to a scanned one only if it
    // matches in shape, text, icon and entry link alike.
    bool operator==(const TreeItem& o) const {
        return depth == o.depth && text == o.text && image == o.image && entry == o.entry;
    }
};

class SnapshotCommandsTest : public ::testing::Test {
  protected:
    // Every test starts with a shown frame on a fresh application object; tests that need a second
    // run call EndRun and StartRun themselves.
    void SetUp() override { StartRun(); }
    void TearDown() override { EndRun(); }

    // A run of the program: its own application values and frame.
    void StartRun() {
        // Replacing the pointer destroys the previous run's application object, which EndRun left
        // alive after destroying that run's frame.
        app = std::make_unique<CAppShared>();
        // The temp path is set before the frame is created, so the frame and its jobs see this
        // fixture's scratch folder from the start.
        app->m_strTempPath = Utf8ToUtf16(temp.Path());
        frame = CreateShownFrame(*app);
        // The archive jobs and the save commands are installed on each new frame, so a restarted
        // run answers the same command identifiers as the first one.
        InstallArchiveJobs(*frame);
        InstallSaveCommands(*frame);
    }
    void EndRun() {
        // Waits, for up to 20 seconds, for any worker still running before the frame that the
        // worker reports to is destroyed.
        app->m_Jobs.WaitUntilIdle(std::chrono::seconds(20));
        DestroyFrame(frame);
        frame = nullptr;
    }
    bool WaitIdle(int timeoutMs = 30000) {
        // Pumps the event loop until the job list would accept a new job, up to 30 seconds by
        // default; returns false on timeout.
        return PumpUntil([this] { return app->m_Jobs.MayStartJob(); }, timeoutMs);
    }
    void Command(int id) {
        // The menu event goes through the frame's handler synchronously, the same route a ribbon
        // button takes, so any box or dialog the command shows on the window thread is recorded
        // before this returns.
        wxCommandEvent command(wxEVT_MENU, id);
        frame->GetEventHandler()->ProcessEvent(command);
    }
    // A command whose worker is waited for.
    void Run(int id) {
        Command(id);
        ASSERT_TRUE(WaitIdle());
        // A short extra pump lets events that the worker posted on its way out be handled before
        // the test checks state.
        Pump(20);
    }
    void Open(const std::string& archive) {
        // The queued path answers the browse dialog that the setting dialog opens from
        // OnBrowseOlmFile.
        dialogs.Answer(archive);
        // The callback is registered before the command runs, so it fires when Open's setting
        // dialog appears, browses and presses OK, and the scan then runs on the worker that Run
        // waits for.
        WhenShown<CTessarinFileSettingDlg>([](CTessarinFileSettingDlg& dialog) {
            dialog.OnBrowseOlmFile();
            dialog.OnBnClickedOk();
        });
        Run(ID_OLM_OPEN);
        // Open's own dialog request is dropped, so tests count only the requests their own
        // commands make.
        dialogs.requests.clear();
    }
    std::vector<TreeItem> Tree() const {
        std::vector<TreeItem> items;
        CXHtmlTree* tree = frame->GetFolderTree();
        // Depth-first walk in pre-order: a node is listed before its children, children in tree
        // order, each one level deeper than its parent.
        std::function<void(const wxTreeItemId&, int)> walk = [&](const wxTreeItemId& item,
                                                                 int depth) {
            items.push_back({depth, tree->GetItemText(item).utf8_string(), tree->GetItemImage(item),
                             tree->GetEntryIndex(item)});
            wxTreeItemIdValue cookie;
            for (wxTreeItemId child = tree->GetFirstChild(item, cookie); child.IsOk();
                 child = tree->GetNextChild(item, cookie))
                walk(child, depth + 1);
        };
        // With no root item, as after a failed or cancelled load, the result is empty.
        if (tree->GetRootItem().IsOk())
            walk(tree->GetRootItem(), 0);
        return items;
    }
    wxTreeItemId FindFolder(const std::vector<wxString>& path) const {
        return FindTreeFolder(*frame->GetFolderTree(), path);
    }
    std::vector<std::string> LogLines() const { return uitest::LogLines(*frame); }
    std::u16string LastBox() const {
        // A placeholder text stands in when no box was shown, so comparisons fail with a readable
        // value instead of reading past the end.
        return platform.boxes.empty() ? u"<no box>" : platform.boxes.back().text;
    }
    void ClickDrafts() {
        // The folder is found by its path of item texts from the top level; the assertion stops
        // the test if the archive lacks it.
        const wxTreeItemId drafts =
            FindFolder({"Local", "com.microsoft.__Messages", "Outlook PST", "Drafts"});
        ASSERT_TRUE(drafts.IsOk());
        // The folder selection is sent as the tree would send it; the frame answers 1 when it
        // takes the message, and the listing then fills on a worker, hence the wait before
        // counting rows.
        EXPECT_EQ(frame->SendMessage(UM_FOLDER_SELECTED, 4, CXHtmlTree::ItemToParam(drafts)), 1);
        ASSERT_TRUE(WaitIdle());
        ASSERT_EQ(frame->GetGrid()->GetRowCount(), 3u);
    }
    // A live reference into the current frame's reader: it dangles once EndRun destroys the frame,
    // so copies must be taken with CopiedEntries before a restart.
    std::vector<OlmArchiveEntry>& Entries() { return frame->m_OlmReader.m_ZipReader.m_Entries; }
    // Copies of the entries that outlive this run's frame, whose pool holds their names: the
    // copies' names are kept in names.
    std::vector<OlmArchiveEntry> CopiedEntries(COlmNamePool& names) {
        std::vector<OlmArchiveEntry> entries = Entries();
        // Each name is re-added to the caller's pool and the copy points at that, so the copies
        // still hold valid names after the frame's own pool is gone.
        for (OlmArchiveEntry& entry : entries)
            entry.Name = names.Add(entry.Name);
        return entries;
    }

    CScratchFolder temp;
    CScratchFolder scratch;
    RecordingPlatform platform;
    DialogScript dialogs;
    std::unique_ptr<CAppShared> app;
    CMainFrame* frame = nullptr;
};

bool StartsWith(const std::string& text, const std::string& prefix) {
    // A text shorter than the prefix compares unequal, so it gives false rather than reading past
    // its end.
    return text.compare(0, prefix.size(), prefix) == 0;
}

TEST_F(SnapshotCommandsTest, SnapshotOfTheRealExportGivesTheSameTreeInANewRun) {
    Open(QOLM_REAL_OLM);
    const std::vector<TreeItem> scanned = Tree();
    COlmNamePool names;
    std::vector<OlmArchiveEntry> entries = CopiedEntries(names);
    // These counts are those of the real export used by the tests; if they differ, the wrong
    // archive was found and the rest of the test would mislead.
    ASSERT_EQ(scanned.size(), 24u);
    ASSERT_EQ(entries.size(), 53u);

    // A later Open cancelled after its dialog changed the chosen file: the scanned one is saved.
    app->m_strOlmPath = u"/elsewhere/other.olm";
    // Saved under a name without extension: the snapshot's extension is added.
    const std::string snapshot = scratch.File("real");
    // "real" has no extension, so the save is expected to write "real.OLMSNAP" in the scratch
    // folder.
    dialogs.Answer(snapshot);
    // The log length before the save is kept so only the lines the save adds are checked, here
    // exactly two.
    const std::size_t logBefore = LogLines().size();
    Run(ID_SNAPSHOT_SAVE);
    ASSERT_EQ(dialogs.requests.size(), 1u);
    EXPECT_EQ(dialogs.requests[0].kind, qolm::FileDialogRequest::Kind::SaveFile);
    // The filter string is checked byte for byte as the dialog receives it.
    EXPECT_EQ(dialogs.requests[0].filter, u".TessarinOLM Files (*.OLMSNAP)|*OLMSNAP");
    EXPECT_TRUE(dialogs.requests[0].overwritePrompt);
    // The save dialog is owned by the frame; the log-file dialog, in its own test, has no owner.
    EXPECT_EQ(dialogs.requests[0].owner, static_cast<wxWindow*>(frame));
    const std::vector<std::string> saveLog = LogLines();
    ASSERT_EQ(saveLog.size(), logBefore + 2);
    EXPECT_TRUE(StartsWith(saveLog[logBefore],
                           snapshot + ".OLMSNAP" + Utf16ToUtf8(qolm::kLogSnapshotSaving)));
    EXPECT_TRUE(StartsWith(saveLog[logBefore + 1], Utf16ToUtf8(qolm::kMsgSnapshotSaved) + "    "));
    EXPECT_EQ(LastBox(), qolm::kMsgSnapshotSaved);
    // A finished save switches the output pane to its log tab.
    EXPECT_EQ(frame->GetTabWnd()->GetSelection(), COutputWnd::kTabLog);
    EXPECT_EQ(app->IsRunning(), 0);

    const std::string bytes = ReadWholeFile(snapshot + ".OLMSNAP");
    std::string expected;
    // The expected bytes come from the same writer, given the scanned archive's path rather than
    // the altered m_strOlmPath, which is how the test shows the saved path is the scanned one.
    qolm::WriteSnapshot(Utf8ToUtf16(QOLM_REAL_OLM), entries, [&](const void* d, std::size_t n) {
        expected.append(static_cast<const char*>(d), n);
    });
    EXPECT_EQ(bytes, expected);

    // A new run loads it.
    EndRun();
    // A fresh run proves the load does not rely on anything left in memory from the save.
    StartRun();
    platform.boxes.clear();
    dialogs.requests.clear();
    dialogs.Answer(snapshot + ".OLMSNAP");
    Run(ID_SNAPSHOT_LOAD);
    ASSERT_EQ(dialogs.requests.size(), 1u);
    EXPECT_EQ(dialogs.requests[0].kind, qolm::FileDialogRequest::Kind::OpenFile);
    // The loaded tree must equal the scanned one node for node, TreeItem comparing depth, text,
    // image and entry index.
    EXPECT_EQ(Tree(), scanned);
    ASSERT_EQ(Entries().size(), entries.size());
    for (std::size_t i = 0; i < entries.size(); ++i) {
        EXPECT_EQ(Entries()[i].Name, entries[i].Name);
        EXPECT_EQ(Entries()[i].DataOffset, entries[i].DataOffset);
        EXPECT_EQ(Entries()[i].CompressedSize, entries[i].CompressedSize);
        EXPECT_EQ(Entries()[i].UncompressedSize, entries[i].UncompressedSize);
    }
    // The loaded snapshot records the archive's path as the opened path, which a later save writes
    // out again.
    EXPECT_EQ(frame->m_strOpenedPath, Utf8ToUtf16(QOLM_REAL_OLM));
    const std::vector<std::string> loadLog = LogLines();
    // A load writes exactly five lines: the chosen file, opening, reading, displaying and the
    // loaded message.
    ASSERT_EQ(loadLog.size(), 5u);
    EXPECT_TRUE(
        StartsWith(loadLog[0], snapshot + ".OLMSNAP" + Utf16ToUtf8(qolm::kLogSnapshotSelected)));
    EXPECT_EQ(loadLog[1], Utf16ToUtf8(qolm::kLogSnapshotOpen));
    EXPECT_EQ(loadLog[2], Utf16ToUtf8(qolm::kLogSnapshotReading));
    EXPECT_EQ(loadLog[3], Utf16ToUtf8(qolm::kLogSnapshotDisplaying));
    EXPECT_EQ(loadLog[4], Utf16ToUtf8(qolm::kMsgSnapshotLoaded));
    ASSERT_EQ(platform.boxes.size(), 1u);
    EXPECT_EQ(LastBox(), qolm::kMsgSnapshotLoaded);
    EXPECT_EQ(app->IsRunning(), 0);
    // A snapshot load sets the reader's header-encoding flag to 1, as a scan would.
    EXPECT_EQ(frame->m_OlmReader.m_bEncodeHeaders, 1);

    // The archive reads as after a scan: a folder lists its e-mails.
    ClickDrafts();

    // Saving after the load writes the path the load read: the same file again.
    const std::string again = scratch.File("again.OLMSNAP");
    // Saving from a loaded run must reproduce the first snapshot exactly, byte for byte.
    dialogs.Answer(again);
    Run(ID_SNAPSHOT_SAVE);
    EXPECT_EQ(ReadWholeFile(again), expected);
}

// A snapshot that names one e-mail's data under 200 names, each of which a folder listing would
// read again, loads as its archive holds it: the folders and the e-mail once, and one log line
// says how many entries were left out. One that names nothing of its archive is refused.
TEST_F(SnapshotCommandsTest, ALoadedSnapshotHoldsOnlyWhatItsArchiveHolds) {
    Open(QOLM_REAL_OLM);
    const std::vector<TreeItem> scanned = Tree();
    COlmNamePool names;
    std::vector<OlmArchiveEntry> entries = CopiedEntries(names);
    // The real entries are kept apart, since entries gets 199 copies appended below.
    const std::vector<OlmArchiveEntry> real = entries;
    const std::string inbox = "Local/com.microsoft.__Messages/Outlook PST/Inbox/";
    OlmArchiveEntry mail;
    // If several entries matched, the last would win; the size check below requires the one copied
    // to hold data.
    for (const OlmArchiveEntry& entry : entries)
        if (entry.Name == Utf8ToUtf16(inbox + "message_00000.xml"))
            mail = entry;
    ASSERT_GT(mail.UncompressedSize, 0u);
    // i runs from 1 to 199, so the names message_00001 to message_00199 are added, 199 copies all
    // pointing at message_00000's data.
    for (int i = 1; i < 200; ++i) {
        char name[32];
        std::snprintf(name, sizeof name, "message_%05d.xml", i);
        OlmArchiveEntry copy = mail;
        copy.Name = names.Add(Utf8ToUtf16(inbox + name));
        entries.push_back(copy);
    }
    // Writes the given entries as a snapshot of the real archive, restarts the run so the load
    // starts from an empty frame, and loads that snapshot.
    const auto load = [&](const std::vector<OlmArchiveEntry>& list) {
        std::string bytes;
        qolm::WriteSnapshot(Utf8ToUtf16(QOLM_REAL_OLM), list, [&](const void* d, std::size_t n) {
            bytes.append(static_cast<const char*>(d), n);
        });
        const std::string snapshot = scratch.File("crafted.OLMSNAP");
        std::ofstream(snapshot, std::ios::binary | std::ios::trunc) << bytes;
        EndRun();
        StartRun();
        platform.boxes.clear();
        dialogs.Answer(snapshot);
        Run(ID_SNAPSHOT_LOAD);
    };

    load(entries);
    EXPECT_EQ(Tree(), scanned);
    // Only the entries the archive really holds remain, in the same order, as the data offsets
    // show.
    ASSERT_EQ(Entries().size(), real.size());
    for (std::size_t i = 0; i < real.size(); ++i)
        EXPECT_EQ(Entries()[i].DataOffset, real[i].DataOffset);
    const std::vector<std::string> log = LogLines();
    // Six lines: the five of a plain load plus the left-out line at index 3, just before the
    // displaying line.
    ASSERT_EQ(log.size(), 6u);
    // The count is 199, the number of added names that the archive does not hold.
    EXPECT_EQ(log[3], Utf16ToUtf8(qolm::SnapshotEntriesLeftOutLine(199)));
    EXPECT_EQ(log[4], Utf16ToUtf8(qolm::kLogSnapshotDisplaying));
    EXPECT_EQ(LastBox(), qolm::kMsgSnapshotLoaded);
    const wxTreeItemId folder =
        FindFolder({"Local", "com.microsoft.__Messages", "Outlook PST", "Inbox"});
    ASSERT_TRUE(folder.IsOk());
    EXPECT_EQ(frame->SendMessage(UM_FOLDER_SELECTED, 4, CXHtmlTree::ItemToParam(folder)), 1);
    ASSERT_TRUE(WaitIdle());
    // One row for the Inbox: its one real e-mail, with none of the 199 copies listed.
    EXPECT_EQ(frame->GetGrid()->GetRowCount(), 1u);

    // Every entry a byte off: nothing of the archive.
    std::vector<OlmArchiveEntry> shifted = real;
    // Shifting every offset by one leaves no entry that lines up with the archive, so the load has
    // nothing to keep.
    for (OlmArchiveEntry& entry : shifted)
        entry.DataOffset += 1;
    load(shifted);
    ASSERT_EQ(platform.boxes.size(), 1u);
    EXPECT_EQ(platform.boxes[0].text, qolm::kMsgSnapshotMatchesNothing);
    EXPECT_EQ(LogLines().back(), Utf16ToUtf8(qolm::kMsgSnapshotMatchesNothing));
    // A refused load leaves an empty tree, no entries and a closed reader, not the earlier
    // archive.
    EXPECT_EQ(frame->GetFolderTree()->GetCount(), 0u);
    EXPECT_TRUE(Entries().empty());
    EXPECT_FALSE(frame->m_OlmReader.m_ZipReader.IsOpen());
    EXPECT_EQ(app->IsRunning(), 0);
}

TEST_F(SnapshotCommandsTest, EveryCommandRefusesWhileAJobRuns) {
    Open(QOLM_REAL_OLM);
    // Marks a job as running without starting one, so each command must check the flag before it
    // does anything.
    app->SetRunning(1);
    for (int id : {ID_OLM_SAVE, ID_OLM_EXPORT, ID_OLM_LOG, ID_SNAPSHOT_LOAD, ID_SNAPSHOT_SAVE}) {
        platform.boxes.clear();
        Command(id);
        Pump(20);
        ASSERT_EQ(platform.boxes.size(), 1u) << id;
        // Each command shows the same stop box with OK and an information icon, and leaves the
        // flag as it found it.
        EXPECT_EQ(platform.boxes[0].text, kStop) << id;
        EXPECT_EQ(platform.boxes[0].caption, kApplicationTitle);
        EXPECT_EQ(platform.boxes[0].type, unsigned(MB_OK | MB_ICONINFORMATION));
        EXPECT_EQ(app->IsRunning(), 1) << id;
    }
    // No command reached its file dialog while the flag was set.
    EXPECT_TRUE(dialogs.requests.empty());
    // The flag is cleared again so the fixture's teardown does not find a job marked as running.
    app->SetRunning(0);
}

TEST_F(SnapshotCommandsTest, NothingOpenYet) {
    // With no archive open, snapshot save, log save and Save each ask for a file to be chosen
    // first, while Export reports that there are no rows; Save and the log share one text.
    const std::pair<int, const char16_t*> cases[] = {
        {ID_SNAPSHOT_SAVE, qolm::kMsgSnapshotSelectFile},
        {ID_OLM_LOG, qolm::kMsgLogSelectFile},
        {ID_OLM_SAVE, qolm::kMsgLogSelectFile},
        {ID_OLM_EXPORT, qolm::kMsgReportNoRows},
    };
    for (const auto& [id, text] : cases) {
        platform.boxes.clear();
        Command(id);
        // Each command is waited for, in case it starts a worker before refusing.
        ASSERT_TRUE(WaitIdle());
        ASSERT_EQ(platform.boxes.size(), 1u) << id;
        EXPECT_EQ(platform.boxes[0].text, text);
        EXPECT_EQ(app->IsRunning(), 0);
    }
    // None of these commands gets as far as a file dialog.
    EXPECT_TRUE(dialogs.requests.empty());
}

TEST_F(SnapshotCommandsTest, CancelledDialogs) {
    Open(QOLM_REAL_OLM);
    const auto tree = Tree();
    const auto log = LogLines();
    // A folder is listed first, so the test can see that a cancelled dialog leaves the grid's
    // three rows in place.
    ClickDrafts();
    const struct {
        int id;
        // A cancelled snapshot save and a cancelled export each say a path is needed; a cancelled
        // load or log save say nothing.
        const char16_t* box; // null: no box
    } cases[] = {
        {ID_SNAPSHOT_SAVE, qolm::kMsgSnapshotSelectSavePath},
        {ID_SNAPSHOT_LOAD, nullptr},
        {ID_OLM_EXPORT, qolm::kMsgReportSelectPath},
        {ID_OLM_LOG, nullptr},
    };
    for (const auto& c : cases) {
        platform.boxes.clear();
        // One Cancel is queued per case; a command that asked twice would meet an empty queue,
        // which also cancels.
        dialogs.Cancel();
        Run(c.id);
        if (c.box) {
            ASSERT_EQ(platform.boxes.size(), 1u) << c.id;
            EXPECT_EQ(platform.boxes[0].text, c.box);
        } else {
            EXPECT_TRUE(platform.boxes.empty()) << c.id;
        }
        EXPECT_EQ(app->IsRunning(), 0) << c.id;
    }
    // A cancelled load touched nothing: the scanned tree and the listing stay.
    EXPECT_EQ(Tree(), tree);
    EXPECT_EQ(frame->GetGrid()->GetRowCount(), 3u);
    EXPECT_EQ(Entries().size(), 53u);
    // None of the cancelled commands asked the desktop to open anything.
    EXPECT_TRUE(platform.opened.empty());
}

TEST_F(SnapshotCommandsTest, TargetsThatCannotBeWritten) {
    Open(QOLM_REAL_OLM);
    ClickDrafts();
    // A folder in place of the file stands for any target that cannot be opened for writing;
    // a read-only file does the same where permissions bind this process.
    // Both have an extension, so no default extension is added to them.
    const std::string folder = scratch.File("folder.ext");
    // A directory under a file's name cannot be opened for writing whatever the process's rights,
    // so this target is tried even as root.
    fs::create_directory(folder);
    std::vector<std::string> targets = {folder};
    if (ReadOnlyFilesAreRefused()) {
        const std::string readOnly = scratch.File("readonly.ext");
        std::ofstream(readOnly) << "kept";
        ::chmod(readOnly.c_str(), 0444);
        targets.push_back(readOnly);
    }
    for (const std::string& target : targets) {
        SCOPED_TRACE(target);
        platform.boxes.clear();
        dialogs.Answer(target);
        Run(ID_OLM_EXPORT);
        ASSERT_EQ(platform.boxes.size(), 1u);
        EXPECT_EQ(platform.boxes[0].text, qolm::kMsgReportCreateFailed);
        EXPECT_EQ(app->IsRunning(), 0);

        platform.boxes.clear();
        const std::size_t logBefore = LogLines().size();
        dialogs.Answer(target);
        Run(ID_OLM_LOG);
        ASSERT_EQ(platform.boxes.size(), 1u);
        // The log save builds its denial text from the target path and adds no line to the log.
        EXPECT_EQ(platform.boxes[0].text, u"Access to " + Utf8ToUtf16(target) + u" was denied.");
        EXPECT_EQ(LogLines().size(), logBefore);
        EXPECT_EQ(app->IsRunning(), 0);

        // The snapshot save keeps its "saving" line and says nothing more.
        platform.boxes.clear();
        dialogs.Answer(target);
        Run(ID_SNAPSHOT_SAVE);
        EXPECT_TRUE(platform.boxes.empty());
        // The snapshot save writes only its saving line, which begins with the target path, and
        // shows no box.
        ASSERT_EQ(LogLines().size(), logBefore + 1);
        EXPECT_TRUE(StartsWith(LogLines().back(), target));
        EXPECT_EQ(app->IsRunning(), 0);

        // A snapshot that cannot be opened for reading and writing is refused.
        platform.boxes.clear();
        dialogs.Answer(target);
        Run(ID_SNAPSHOT_LOAD);
        ASSERT_EQ(platform.boxes.size(), 1u);
        EXPECT_EQ(platform.boxes[0].text, qolm::kMsgSnapshotOpenFailed);
        EXPECT_EQ(LogLines().back(), Utf16ToUtf8(qolm::kMsgSnapshotOpenFailed));
        // A failed load has already cleared the workspace: empty tree, no entries.
        EXPECT_EQ(frame->GetFolderTree()->GetCount(), 0u);
        EXPECT_TRUE(Entries().empty());
        EXPECT_EQ(app->IsRunning(), 0);
        // The archive is opened again and Drafts listed, so the next target starts from the same
        // state as the first.
        Open(QOLM_REAL_OLM);
        ClickDrafts();
    }
    EXPECT_TRUE(platform.opened.empty());
}

TEST_F(SnapshotCommandsTest, AFailedSnapshotWriteIsReportedAndLeavesNoFile) {
    Open(QOLM_REAL_OLM);
    const std::string snapshot = scratch.File("full.OLMSNAP");
    platform.boxes.clear();
    dialogs.Answer(snapshot);
    {
        // The limit lasts only for the block, so only this save runs under it.
        FileSizeLimit limit(1000);
        Run(ID_SNAPSHOT_SAVE);
    }
    const std::u16string failed = qolm::kMsgSnapshotSaveFailed;
    ASSERT_EQ(platform.boxes.size(), 1u);
    EXPECT_EQ(platform.boxes[0].text, failed);
    EXPECT_EQ(LogLines().back(), Utf16ToUtf8(failed));
    // The partly written snapshot is removed when the save fails.
    EXPECT_FALSE(fs::exists(snapshot));
    EXPECT_EQ(app->IsRunning(), 0);
}

TEST_F(SnapshotCommandsTest, ExportWritesTheGridAsAnHtmlReportAndOpensIt) {
    Open(QOLM_REAL_OLM);
    ClickDrafts();
    const std::string report = scratch.File("report");
    // The old report is much larger than the new one; the size checks show the file is replaced
    // rather than appended to.
    std::ofstream(report + ".HTML") << std::string(100000, 'x'); // replaced, not appended to
    // The dialog returns the name without its extension: replacing report.HTML is asked first,
    // and No brings the dialog back (here cancelled, which leaves the file alone).
    const std::u16string question = u"report.HTML" + std::u16string(qolm::kReplaceQuestion);
    platform.boxes.clear();
    // Answering No to the replace question makes the export show its dialog again; the queued
    // Cancel then ends it.
    platform.answer = IDNO;
    dialogs.Answer(report);
    dialogs.Cancel();
    Run(ID_OLM_EXPORT);
    ASSERT_EQ(dialogs.requests.size(), 2u);
    EXPECT_EQ(dialogs.requests[0].defaultExtension, u"HTML");
    // The reopened dialog starts at the path just chosen, still without the extension.
    EXPECT_EQ(dialogs.requests[1].initialPath, Utf8ToUtf16(report));
    ASSERT_EQ(platform.boxes.size(), 2u);
    EXPECT_EQ(platform.boxes[0].text, question);
    EXPECT_EQ(platform.boxes[0].type, unsigned(MB_YESNO | MB_ICONWARNING));
    // After the cancel comes the box saying a path is needed, so two boxes in all: the question,
    // then this.
    EXPECT_EQ(LastBox(), qolm::kMsgReportSelectPath);
    EXPECT_EQ(ReadWholeFile(report + ".HTML").size(), 100000u);

    dialogs.requests.clear();
    platform.boxes.clear();
    // Yes is used for the replace question this time, so the export goes ahead.
    platform.answer = IDYES;
    dialogs.Answer(report);
    Run(ID_OLM_EXPORT);
    ASSERT_EQ(dialogs.requests.size(), 1u);
    EXPECT_EQ(dialogs.requests[0].filter, u".HTML Files (*.html)|*html");
    // Two boxes: the replace question, then the saved message.
    ASSERT_EQ(platform.boxes.size(), 2u);
    EXPECT_EQ(platform.boxes[0].text, question);
    EXPECT_EQ(LastBox(), qolm::kMsgReportSaved);
    ASSERT_EQ(platform.opened.size(), 1u);
    // The finished report is handed to the desktop to open, once, under its full name.
    EXPECT_EQ(platform.opened[0], Utf8ToUtf16(report + ".HTML"));
    EXPECT_EQ(app->IsRunning(), 0);

    const std::string bytes = ReadWholeFile(report + ".HTML");
    ASSERT_GE(bytes.size(), 2u);
    // The report starts with the UTF-16LE byte order mark, and every character after it takes two
    // bytes, hence the even length.
    EXPECT_EQ(bytes.substr(0, 2), "\xFF\xFE");
    EXPECT_EQ(bytes.size() % 2, 0u);
    const auto contains = [&](const std::u16string& text) {
        return bytes.find(qolm::Utf16LeBytes(text)) != std::string::npos;
    };
    // The page header must start right after the two-byte mark, at offset 2.
    EXPECT_EQ(bytes.find(qolm::Utf16LeBytes(
                  u"<html><head><title>Quillmorn OLM to PST Report</title></head><body>"
                  u"<TABLE BORDER=1>")),
              2u);
    EXPECT_TRUE(contains(u"<TH>Subject</TH>"));
    EXPECT_TRUE(contains(u"<TD>What time is party?</TD>"));
    EXPECT_TRUE(contains(u"</TABLE></body></html>"));
    std::size_t rows = 0;
    // Each find restarts one byte past the last match, so every row opening is counted exactly
    // once.
    for (std::size_t at = 0; (at = bytes.find(qolm::Utf16LeBytes(u"<TR>"), at)) != bytes.npos; ++at)
        ++rows;
    EXPECT_EQ(rows, 4u); // the heading row and three e-mails
}

// Export writes on a worker: the window goes on while the bar shows, and Stop, answered Yes,
// ends the job with no file left and a line in the log. Twelve rows whose subjects hold a million
// quotes each make a report of some 150 MB.
TEST_F(SnapshotCommandsTest, ExportShowsTheBarWhileItWritesAndStopLeavesNoFile) {
    const std::string archive = scratch.File("quotes.olm");
    // Each subject holds a million quote characters, which the report escapes, so twelve rows make
    // a file large enough that the write is still running when Stop arrives.
    const std::string mail = "<emails><email><OPFMessageCopySubject>" + std::string(1000000, '"') +
                             "</OPFMessageCopySubject></email></emails>";
    std::vector<ArchiveMember> members = {{"Local/", ""}, {"Local/Inbox/", ""}};
    for (int i = 0; i < 12; ++i)
        members.push_back({"Local/Inbox/m" + std::to_string(i) + ".xml", mail});
    ASSERT_TRUE(WriteArchive(archive, members));
    Open(archive);
    const wxTreeItemId inbox = FindFolder({"Local", "Inbox"});
    ASSERT_TRUE(inbox.IsOk());
    // The folder is selected so the grid holds the twelve rows that Export writes.
    frame->SendMessage(UM_FOLDER_SELECTED, 4, CXHtmlTree::ItemToParam(inbox));
    ASSERT_TRUE(WaitIdle());
    ASSERT_EQ(frame->GetGrid()->GetRowCount(), 12u);

    const std::string out = scratch.File("out");
    fs::create_directory(out);
    dialogs.Answer(out + "/report.HTML");
    platform.boxes.clear();
    // Command alone, not Run: the test must act while the worker still writes.
    Command(ID_OLM_EXPORT);
    // The command has returned: the window runs while the worker writes.
    ASSERT_TRUE(PumpUntil([this] { return frame->GetProgress()->IsShown(); }));
    EXPECT_EQ(app->IsRunning(), 1);
    // Yes answers the stop confirmation, the only box expected in this test.
    platform.answer = IDYES;
    Command(ID_OLM_STOP);
    ASSERT_TRUE(WaitIdle());
    Pump(20);
    EXPECT_FALSE(frame->GetProgress()->IsShown());
    EXPECT_EQ(LogLines().back(), Utf16ToUtf8(qolm::kLogReportStopped));
    ASSERT_EQ(platform.boxes.size(), 1u);
    EXPECT_EQ(platform.boxes[0].text, qolm::kMsgConfirmStop);
    // The folder is empty, so the stopped export removed its partial report, and nothing was
    // opened.
    EXPECT_TRUE(fs::is_empty(out));
    EXPECT_TRUE(platform.opened.empty());
    EXPECT_EQ(app->IsRunning(), 0);
}

TEST_F(SnapshotCommandsTest, LogFileHoldsTheLogListButNotItsOwnCompletionLine) {
    Open(QOLM_REAL_OLM);
    const std::vector<std::string> lines = LogLines();
    // An Open leaves three lines in the log, which the saved file must hold in the same order.
    ASSERT_EQ(lines.size(), 3u);
    const std::string file = scratch.File("run");
    dialogs.Answer(file);
    Run(ID_OLM_LOG);
    ASSERT_EQ(dialogs.requests.size(), 1u);
    // The log-file dialog, unlike the snapshot dialog, has no owner window.
    EXPECT_EQ(dialogs.requests[0].owner, nullptr);
    EXPECT_EQ(dialogs.requests[0].filter, u"Text Files (*.TXT)|*.txt");
    std::u16string text = qolm::kLogFileHeader;
    // Each line is followed by CR LF, after the header, and the whole text is written as UTF-16LE.
    for (const std::string& line : lines)
        text += Utf8ToUtf16(line) + u"\r\n";
    // The extension .txt was added to "run"; the completion line is logged after the file is
    // written, so the file does not hold it.
    EXPECT_EQ(ReadWholeFile(file + ".txt"), qolm::Utf16LeBytes(text));
    EXPECT_EQ(LogLines().back(), Utf16ToUtf8(qolm::kMsgLogSaved));
    EXPECT_EQ(LastBox(), qolm::kMsgLogSaved);
    EXPECT_EQ(app->IsRunning(), 0);
}

TEST_F(SnapshotCommandsTest, SaveChecksThatAFolderIsCheckedThenSaysItWritesNoPstFile) {
    Open(QOLM_REAL_OLM);
    const struct {
        // Folders are checked cumulatively and never unchecked, so each case also carries the
        // checks of the one before it.
        std::vector<std::vector<wxString>> checked;
        std::u16string box;
        // The empty case shows a box but logs nothing; the other two log the box's text as well.
        bool logged; // the box's text is also the log's last line
    } cases[] = {
        {{}, qolm::kMsgSelectFoldersToSave, false},
        {{{"Local", "Notes"}},
         u"1 folder is checked. Writing folders out as a PST file is not part of this program.",
         true},
        {{{"Local", "Notes"}, {"Local", "Address Book"}},
         u"2 folders are checked. Writing folders out as a PST file is not part of this program.",
         true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.checked.size());
        // In the third case Notes is checked again together with Address Book, and the count is 2,
        // so a folder checked twice counts once.
        for (const std::vector<wxString>& folder : c.checked)
            frame->GetFolderTree()->SetItemChecked(FindFolder(folder), true);
        platform.boxes.clear();
        const std::size_t logBefore = LogLines().size();
        Run(ID_OLM_SAVE);
        ASSERT_EQ(platform.boxes.size(), 1u);
        EXPECT_EQ(platform.boxes[0].text, c.box);
        const std::vector<std::string> log = LogLines();
        ASSERT_EQ(log.size(), logBefore + (c.logged ? 1 : 0));
        if (c.logged) {
            EXPECT_EQ(Utf8ToUtf16(log.back()), c.box);
        }
        EXPECT_EQ(app->IsRunning(), 0);
    }
}

TEST_F(SnapshotCommandsTest, DamagedSnapshotsEndTheLoadWithAnEmptyWorkspace) {
    const std::string archive = scratch.File("a.olm");
    ASSERT_TRUE(WriteArchive(archive, {{"Local/", ""}, {"Local/Inbox/", ""}}));
    std::string good;
    // The tree expects the root and two folders once this snapshot loads whole, as the end of the
    // test checks.
    qolm::WriteSnapshot(
        Utf8ToUtf16(archive),
        {OlmArchiveEntry{u"Local/", 36, 0, 0}, OlmArchiveEntry{u"Local/Inbox/", 78, 0, 0}},
        [&](const void* d, std::size_t n) { good.append(static_cast<const char*>(d), n); });
    // Keeps the first 4 + 2·size bytes, overwrites the next eight with 0xFF and keeps the rest;
    // for a 30-byte path, bytes 64 to 71 are replaced.
    const std::string hugeCount = good.substr(0, 4 + 2 * archive.size()) + std::string(8, '\xFF') +
                                  good.substr(12 + 2 * archive.size());
    const struct {
        const char* what;
        std::string bytes;
    } cases[] = {
        {"cut in the last name", good.substr(0, good.size() - 3)},
        {"count beyond the file", hugeCount},
        {"path length beyond the file", std::string("\xF0\xFF\xFF\x7F", 4) + good.substr(4)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // The archive is opened before each case, so each damaged load is seen to empty a
        // workspace that held something.
        Open(archive);
        const std::string snapshot = scratch.File("damaged.OLMSNAP");
        std::ofstream(snapshot, std::ios::binary | std::ios::trunc) << c.bytes;
        platform.boxes.clear();
        dialogs.Answer(snapshot);
        Run(ID_SNAPSHOT_LOAD);
        ASSERT_EQ(platform.boxes.size(), 1u);
        EXPECT_EQ(platform.boxes[0].text, qolm::kMsgSnapshotDamaged);
        EXPECT_EQ(LogLines().back(), Utf16ToUtf8(platform.boxes[0].text));
        EXPECT_EQ(frame->GetFolderTree()->GetCount(), 0u);
        EXPECT_TRUE(Entries().empty());
        // A damaged snapshot also closes the reader, not just the tree and the entries.
        EXPECT_FALSE(frame->m_OlmReader.m_ZipReader.IsOpen());
        EXPECT_EQ(app->IsRunning(), 0);
    }
    // The same snapshot whole loads.
    const std::string snapshot = scratch.File("good.OLMSNAP");
    std::ofstream(snapshot, std::ios::binary) << good;
    dialogs.Answer(snapshot);
    Run(ID_SNAPSHOT_LOAD);
    // The same bytes uncut load to three items, so the failures above come from the damage alone.
    EXPECT_EQ(frame->GetFolderTree()->GetCount(), 3u);
}

// Each "/" of a member name is one folder level: a name longer than the scan lists could nest a
// million folders, which the window cannot even take apart again. The deepest an archive can
// name loads.
TEST_F(SnapshotCommandsTest, ASnapshotNamingFoldersDeeperThanAnArchiveCanIsDamaged) {
    const auto Repeated = [](const std::u16string& part, std::size_t times) {
        std::u16string text;
        for (std::size_t i = 0; i < times; ++i)
            text += part;
        return text;
    };
    // "a/" repeated half the maximum name length times: the longest name of folders an archive can
    // hold, one folder per "/".
    const std::u16string deepest = Repeated(u"a/", kMaxEntryNameLength / 2);
    const std::string archive = scratch.File("a.olm");
    // The name is all ASCII, so narrowing each UTF-16 unit to a byte keeps it intact.
    ASSERT_TRUE(WriteArchive(archive, {{std::string(deepest.begin(), deepest.end()), ""}}));
    // Each load uses a pool of its own, so the name lives only while its snapshot is written.
    const auto load = [&](const std::u16string& name) {
        COlmNamePool names;
        std::string bytes;
        qolm::WriteSnapshot(
            Utf8ToUtf16(archive),
            {OlmArchiveEntry{names.Add(name), 30 + kMaxEntryNameLength, 0, 0}},
            [&](const void* d, std::size_t n) { bytes.append(static_cast<const char*>(d), n); });
        const std::string snapshot = scratch.File("deep.OLMSNAP");
        std::ofstream(snapshot, std::ios::binary | std::ios::trunc) << bytes;
        platform.boxes.clear();
        dialogs.Answer(snapshot);
        Run(ID_SNAPSHOT_LOAD);
    };
    // One name a single level past the deepest, and one of 200,000 units; both must be refused as
    // damaged.
    for (const std::u16string& name : {deepest + u"a/", Repeated(u"a/", 100000)}) {
        SCOPED_TRACE(name.size());
        load(name);
        ASSERT_EQ(platform.boxes.size(), 1u);
        EXPECT_EQ(platform.boxes[0].text, qolm::kMsgSnapshotDamaged);
        EXPECT_EQ(frame->GetFolderTree()->GetCount(), 0u);
        EXPECT_TRUE(Entries().empty());
        EXPECT_EQ(app->IsRunning(), 0);
    }
    load(deepest);
    EXPECT_EQ(LastBox(), qolm::kMsgSnapshotLoaded);
    // The root plus one tree item per folder level of the deepest name.
    EXPECT_EQ(frame->GetFolderTree()->GetCount(), 1u + kMaxEntryNameLength / 2);
}

TEST_F(SnapshotCommandsTest, MissingOrEmptyArchivePathEndsSilentlyAndReadOnlyArchivesLoad) {
    const std::string archive = scratch.File("moved.olm");
    ASSERT_TRUE(WriteArchive(archive, {{"Local/", ""}}));
    const auto snapshotOf = [&](const std::u16string& path, const std::string& file) {
        std::string bytes;
        qolm::WriteSnapshot(
            path, {OlmArchiveEntry{u"Local/", 36, 0, 0}},
            [&](const void* d, std::size_t n) { bytes.append(static_cast<const char*>(d), n); });
        std::ofstream(file, std::ios::binary) << bytes;
    };
    // Read-only archive: opened for reading only, so it loads.
    ::chmod(archive.c_str(), 0444);
    snapshotOf(Utf8ToUtf16(archive), scratch.File("ro.OLMSNAP"));
    dialogs.Answer(scratch.File("ro.OLMSNAP"));
    Run(ID_SNAPSHOT_LOAD);
    // Root and Local: the read-only archive loads in full.
    EXPECT_EQ(frame->GetFolderTree()->GetCount(), 2u);
    EXPECT_EQ(LastBox(), qolm::kMsgSnapshotLoaded);

    // One path names a file that does not exist; the other is empty.
    const std::pair<std::u16string, const char*> gone[] = {
        {Utf8ToUtf16(scratch.File("elsewhere.olm")), "moved"},
        {u"", "L = 0"},
    };
    for (const auto& [path, what] : gone) {
        SCOPED_TRACE(what);
        snapshotOf(path, scratch.File("gone.OLMSNAP"));
        platform.boxes.clear();
        dialogs.Answer(scratch.File("gone.OLMSNAP"));
        Run(ID_SNAPSHOT_LOAD);
        // Neither case shows a box; the log ends at the reading line and the workspace is left
        // empty.
        EXPECT_TRUE(platform.boxes.empty());
        EXPECT_EQ(LogLines().back(), Utf16ToUtf8(qolm::kLogSnapshotReading));
        EXPECT_EQ(frame->GetFolderTree()->GetCount(), 0u);
        EXPECT_TRUE(Entries().empty());
        EXPECT_EQ(app->IsRunning(), 0);
    }
}

TEST_F(SnapshotCommandsTest, StopDuringTheTreeRebuildKeepsAllEntries) {
    const std::string archive = scratch.File("a.olm");
    std::vector<ArchiveMember> folders;
    // 30,000 folders make the tree build long enough for Stop to arrive while it runs.
    for (int i = 0; i < 30000; ++i)
        folders.push_back({"Local/F" + std::to_string(i) + "/", ""});
    ASSERT_TRUE(WriteArchive(archive, folders));
    COlmZipReader scan;
    // The entries come from a direct scan with a reader of the test's own, not from the frame.
    ASSERT_EQ(scan.ScanArchive(Utf8ToUtf16(archive)), OlmScanOutcome::Completed);
    std::string bytes;
    qolm::WriteSnapshot(Utf8ToUtf16(archive), scan.m_Entries, [&](const void* d, std::size_t n) {
        bytes.append(static_cast<const char*>(d), n);
    });
    const std::string snapshot = scratch.File("many.OLMSNAP");
    std::ofstream(snapshot, std::ios::binary) << bytes;
    dialogs.Answer(snapshot);
    // Stop is answered Yes the moment the log announces the tree: whatever the speed of the
    // walk, it then finds the flag clear before its first entry.
    platform.answer = IDYES;
    CTessarinListCtrl* log = frame->GetLogList();
    // The handler watches each line added to the log list and issues Stop the moment the
    // displaying line appears, before the tree walk takes its first entry.
    log->Bind(wxEVT_LIST_INSERT_ITEM, [this, log](wxListEvent& event) {
        if (log->GetItemText(event.GetIndex()) == Utf16ToUtf8(qolm::kLogSnapshotDisplaying))
            Command(ID_OLM_STOP);
        // Skip lets the list's own handling of the insert go on.
        event.Skip();
    });
    Run(ID_SNAPSHOT_LOAD);
    // The first box is the stop confirmation; the loaded message still comes after it.
    EXPECT_EQ(platform.boxes.front().text, qolm::kMsgConfirmStop);
    EXPECT_EQ(frame->GetFolderTree()->GetCount(), 1u); // the root alone
    // Stop ends only the tree build: every entry stays loaded, while the tree keeps just its root.
    EXPECT_EQ(Entries().size(), 30000u);
    EXPECT_EQ(LogLines().back(), Utf16ToUtf8(qolm::kMsgSnapshotLoaded));
    EXPECT_EQ(LastBox(), qolm::kMsgSnapshotLoaded);
}

TEST_F(SnapshotCommandsTest, ScreenshotAfterASnapshotLoad) {
    Open(QOLM_REAL_OLM);
    const std::string snapshot = scratch.File("shot.OLMSNAP");
    dialogs.Answer(snapshot);
    Run(ID_SNAPSHOT_SAVE);
    EndRun();
    StartRun();
    dialogs.Answer(snapshot);
    Run(ID_SNAPSHOT_LOAD);
    // The tree is fully expanded and the window given a long pump so the screenshot shows every
    // folder drawn.
    frame->GetFolderTree()->ExpandAll();
    Pump(1000);
    const std::string file = std::string(QOLM_UI_TEST_OUTPUT_DIR) + "/snapshot-load.png";
    // The skip comes after the load, so the save and load still run where no screenshot can be
    // taken.
    if (std::getenv("DISPLAY") == nullptr || std::system("command -v import >/dev/null") != 0)
        GTEST_SKIP() << "no display or no ImageMagick import";
    // An old image is removed first, so the size check below can only pass on a fresh capture.
    fs::remove(file);
    ASSERT_EQ(std::system(("import -window root '" + file + "'").c_str()), 0);
    // Over 10,000 bytes makes it likely that a real picture was written rather than an empty file.
    EXPECT_GT(fs::file_size(file), 10000u);
}

} // namespace
