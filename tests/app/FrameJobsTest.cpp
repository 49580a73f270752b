// The archive jobs and commands run headless against a recording frame: what each shows, and in
// which order the interface thread sees it, on the real export.
#include "app/FrameTextLines.h"
#include "app/FrameTexts.h"
#include "app/OpenCommand.h"
#include "app/SaveItemsCommands.h"
#include "app/SnapshotCommands.h"
#include "app/SnapshotFile.h"
#include "app/FileDialogs.h"
#include "app/ShellOpen.h"
#include "app/Utf16LeBytes.h"
#include "platform/MessageBox.h"
#include "platform/NativeName.h"
#include "platform/TextConv.h"
#include "tests/app/FileSizeLimit.h"
#include "tests/app/RecordingFrame.h"
#include "tests/support/ArchiveWriter.h"
#include "tests/support/MessageBoxRecorder.h"
#include "tests/support/ScratchFolder.h"
#include "tests/support/WholeFile.h"

#include <gtest/gtest.h>

#include <zlib.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <new>
#include <optional>
#include <string>
#include <vector>

namespace {

using Effects = std::vector<std::string>;

const std::string kArchive = QOLM_REAL_OLM;

class FrameJobsTest : public ::testing::Test {
  protected:
    void SetUp() override {
        m_temp = m_scratch.Path();
        ASSERT_FALSE(m_temp.empty());
        m_app.m_strTempPath = Utf8ToUtf16(m_temp);
        m_frame.settingsOlmPath = Utf8ToUtf16(kArchive);
        InstallArchiveJobs(m_frame);
        InstallSaveCommands(m_frame);
        m_previousShell = qolm::SetShellOpenHandler([this](void*, const std::u16string& target) {
            qolm::RunOnUiThread([&] {
                m_frame.Note("shell open " + Utf16ToUtf8(target));
                m_opened.push_back(target);
            });
            return true;
        });
        m_previousDialog = qolm::SetFileDialogHandler(
            [this](const qolm::FileDialogRequest& request, std::u16string& path) {
                qolm::RunOnUiThread([&] {
                    m_frame.Note(request.kind == qolm::FileDialogRequest::Kind::OpenFile
                                     ? "open dialog"
                                     : "save dialog");
                });
                path = NativeNameToUtf16(m_dialogAnswer);
                return !m_dialogAnswer.empty();
            });
    }
    void TearDown() override {
        qolm::SetFileDialogHandler(m_previousDialog);
        qolm::SetShellOpenHandler(m_previousShell);
    }

    // Runs the interface thread until no worker is left and nothing is queued.
    void RunUntilIdle() {
        ASSERT_TRUE(m_loop.RunUntil([this] { return m_app.m_Jobs.AliveWorkers() == 0; }));
        EXPECT_EQ(m_app.IsRunning(), 0);
    }

    // Runs a command on the interface thread, then its worker to the end; returns what the
    // windows were asked to show meanwhile.
    Effects Run(const std::function<void()>& command) {
        const auto start = static_cast<std::ptrdiff_t>(m_frame.effects.size());
        command();
        RunUntilIdle();
        return OneTreeBuilding(Effects(m_frame.effects.begin() + start, m_frame.effects.end()));
    }

    // The tree feed hands folders over in batches that each hold the interface thread briefly;
    // how many batches a tree takes depends on the machine's load. A thaw followed at once by
    // the next batch's freeze is therefore one building of the tree.
    static Effects OneTreeBuilding(Effects effects) {
        for (auto it = effects.begin(); it != effects.end() && it + 1 != effects.end();) {
            if (it->rfind("tree thawed, ", 0) == 0 && *(it + 1) == "tree frozen")
                it = effects.erase(it, it + 2);
            else
                ++it;
        }
        return effects;
    }

    Effects Open() {
        return Run([this] { OnOpenOlm(m_frame); });
    }

    // A click on the folder with this path below the root, as the tree sends it.
    Effects ClickFolder(const std::string& path) {
        const std::intptr_t item = m_frame.FolderItem(path);
        if (item == 0) {
            ADD_FAILURE() << "no folder " << path;
            return {};
        }
        return Run([this, item] { m_frame.SendMessage(UM_FOLDER_SELECTED, 0, item); });
    }

    CTestUiLoop m_loop;
    CAppShared m_app;
    CRecordingFrame m_frame{m_app};
    CScratchFolder m_scratch{"qolm-frame-jobs"};
    std::string m_temp;
    std::string m_dialogAnswer;           // the file dialogs' answer, as the file system names it
    int m_boxAnswer = IDOK;               // what every message box answers
    std::vector<std::u16string> m_opened; // what was handed to the desktop to open
    qolm::FileDialogHandler m_previousDialog;
    qolm::ShellOpenHandler m_previousShell;
    // Each box is noted on the interface thread, in its order among the frame's effects.
    CMessageBoxRecorder m_boxes{[this](const RecordedBox& box) {
        qolm::RunOnUiThread([&] { m_frame.Note("box " + Utf16ToUtf8(box.text)); });
        return m_boxAnswer;
    }};
};

TEST_F(FrameJobsTest, OpenResetsTheWindowsThenScansAndBuildsTheTree) {
    const Effects expected = {
        // Open, on the interface thread, before the worker can show anything.
        "file-setting dialog",
        "clear viewer",
        "clear log",
        "clear tree",
        "reset grid", // rows, filter texts and sort: the new archive starts clean
        "caption " + kArchive,
        "log " + kArchive + Utf16ToUtf8(qolm::kLogFileSelectedForScan),
        "log " + Utf16ToUtf8(qolm::kLogProcessStarts) + "<time>",
        "progress reset",
        "progress shown",
        "tab 0",
        // The scan worker.
        "tree warmed up",
        "range 0-1000",
        "tree frozen",
        "tree thawed, 24 folders",
        "progress hidden",
        "caption " + Utf16ToUtf8(qolm::kCaptionScanCompleted),
        "log " + Utf16ToUtf8(qolm::kLogScanCompleted),
        "box " + Utf16ToUtf8(qolm::kMsgScanCompleted),
    };
    EXPECT_EQ(Open(), expected);
    EXPECT_EQ(m_frame.lastProgressPos, 1000);
    EXPECT_EQ(m_frame.m_strOpenedPath, Utf8ToUtf16(kArchive));
    EXPECT_EQ(m_frame.m_OlmReader.m_ZipReader.m_Entries.size(), 53u);
    EXPECT_EQ(Utf16ToUtf8(m_frame.tree.m_Folders.at(0).text), kArchive);
}

TEST_F(FrameJobsTest, OpenEndsQuietlyOnCancelAndTellsAboutAMissingFile) {
    struct Case {
        bool accept;
        std::string path;
        Effects effects;
    };
    const Case cases[] = {
        {false, kArchive, {"file-setting dialog"}},
        {true,
         m_temp + "/missing.olm",
         {"file-setting dialog", "box " + Utf16ToUtf8(qolm::kMsgSelectValidPathToStart)}},
        {true, "", {"file-setting dialog", "box " + Utf16ToUtf8(qolm::kMsgSelectValidPathToStart)}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        m_frame.acceptSettings = c.accept;
        m_frame.settingsOlmPath = Utf8ToUtf16(c.path);
        EXPECT_EQ(Open(), c.effects);
        EXPECT_TRUE(m_frame.m_strOpenedPath.empty());
    }
}

// What follows "progress hidden": how the scan worker ends.
Effects EndOfScan(const Effects& effects) {
    const auto hidden = std::find(effects.begin(), effects.end(), "progress hidden");
    return Effects(hidden, effects.end());
}

// A copy that stopped early (head -c): the members before the cut are listed and their folders
// shown, as for a whole archive, and the user is told that the archive seems cut short and how
// many members it gave. Here the cut falls inside the 44th member's data, an e-mail of the
// Archive folder; the Outbox, Inbox and Drafts folders after it are missing.
TEST_F(FrameJobsTest, ACopyCutShortKeepsWhatItListsAndWarnsThatTheRestIsMissing) {
    std::string bytes;
    ASSERT_TRUE(ReadWholeFile(kArchive, bytes));
    const std::string cut = m_temp + "/cut.olm";
    {
        std::ofstream out(cut, std::ios::binary);
        out << bytes.substr(0, 1200000);
    }
    m_frame.settingsOlmPath = Utf8ToUtf16(cut);
    const std::string warning =
        Utf16ToUtf8(qolm::kMsgCutShortBefore) + "44" + Utf16ToUtf8(qolm::kMsgCutShortAfter);
    EXPECT_EQ(EndOfScan(Open()), (Effects{
                                     "progress hidden",
                                     "caption " + Utf16ToUtf8(qolm::kCaptionScanCompleted),
                                     "log " + warning,
                                     "log " + Utf16ToUtf8(qolm::kLogScanCompleted),
                                     "box " + warning,
                                     "box " + Utf16ToUtf8(qolm::kMsgScanCompleted),
                                 }));
    EXPECT_EQ(m_frame.m_OlmReader.m_ZipReader.m_Entries.size(), 44u);
    EXPECT_NE(m_frame.FolderItem("Local/com.microsoft.__Messages/Outlook PST/Archive"), 0);
    EXPECT_EQ(m_frame.FolderItem("Local/com.microsoft.__Messages/Inbox"), 0);
}

// The archive is cut while the scan reads it (truncate under a running scan): the scan ends as a
// failed one, with the tree emptied, and says so in the log and in a box, as the scan does for a
// file it cannot open.
TEST_F(FrameJobsTest, AnArchiveThatFailsUnderTheScanIsToldOfInTheLogAndInABox) {
    const std::string copy = m_temp + "/shrinking.olm";
    std::filesystem::copy_file(kArchive, copy);
    std::filesystem::permissions(copy, std::filesystem::perms::owner_write,
                                 std::filesystem::perm_options::add);
    // The scan's first word to the window comes once it has opened the file and taken its length,
    // before it reads it.
    bool cut = false;
    m_loop.beforeQueued = [this, &cut, copy] {
        if (!qolm::IsUiThread() && !cut && m_frame.m_OlmReader.m_ZipReader.IsOpen()) {
            cut = true;
            std::filesystem::resize_file(copy, 600000);
        }
    };
    m_frame.settingsOlmPath = Utf8ToUtf16(copy);
    const Effects effects = Open();
    m_loop.beforeQueued = nullptr;
    EXPECT_TRUE(cut);
    EXPECT_EQ(EndOfScan(effects), (Effects{
                                      "progress hidden",
                                      "log " + Utf16ToUtf8(qolm::kMsgCantReadSource),
                                      "box " + Utf16ToUtf8(qolm::kMsgCantReadSource),
                                  }));
    ASSERT_EQ(m_frame.log.size(), 3u);
    EXPECT_EQ(m_frame.log[2], qolm::kMsgCantReadSource);
    EXPECT_TRUE(m_frame.tree.m_Folders.empty());
    EXPECT_TRUE(m_frame.m_OlmReader.m_ZipReader.m_Entries.empty());
}

// An archive the scan cannot list: the scan job says why, in its own words for each way it ends,
// after the bar has gone. A file that cannot be opened or is empty gets its box alone; memory
// that runs out under the scan (here: the scan's first word to the window cannot be queued) is
// also kept in the log, as a read that fails is, since the folders shown meanwhile went with it.
TEST_F(FrameJobsTest, EachArchiveTheScanCannotListIsToldWhy) {
    const std::string folder = m_temp + "/folder.olm";
    std::filesystem::create_directory(folder);
    const std::string empty = m_temp + "/empty.olm";
    std::ofstream(empty).close();
    const struct {
        const char* what;
        std::string path;
        bool exhaust;
        Effects end;
    } cases[] = {
        {"a folder",
         folder,
         false,
         {"progress hidden", "box " + Utf16ToUtf8(qolm::kMsgCantOpenSource)}},
        {"an empty file",
         empty,
         false,
         {"progress hidden", "box " + Utf16ToUtf8(qolm::kMsgSourceSizeZero)}},
        {"out of memory",
         kArchive,
         true,
         {"progress hidden", "log " + Utf16ToUtf8(qolm::kMsgScanOutOfMemory),
          "box " + Utf16ToUtf8(qolm::kMsgScanOutOfMemory)}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        m_frame.settingsOlmPath = Utf8ToUtf16(c.path);
        bool exhausted = false;
        if (c.exhaust) {
            m_loop.beforeQueued = [this, &exhausted] {
                if (!qolm::IsUiThread() && !exhausted && m_frame.m_OlmReader.m_ZipReader.IsOpen()) {
                    exhausted = true;
                    throw std::bad_alloc();
                }
            };
        }
        const Effects effects = Open();
        m_loop.beforeQueued = nullptr;
        EXPECT_EQ(exhausted, c.exhaust);
        EXPECT_EQ(EndOfScan(effects), c.end);
        EXPECT_TRUE(m_frame.tree.m_Folders.empty());
        EXPECT_TRUE(m_frame.m_OlmReader.m_ZipReader.m_Entries.empty());
        EXPECT_FALSE(m_frame.m_OlmReader.m_ZipReader.IsOpen());
    }
}

TEST_F(FrameJobsTest, FolderClickListsItsRowsAndARowClickPreviewsTheEMail) {
    Open();
    EXPECT_EQ(ClickFolder("Local/com.microsoft.__Messages/Drafts"),
              (Effects{
                  // The click, on the interface thread.
                  "clear viewer",
                  "clear grid",
                  "page .html",
                  "tab 0",
                  "caption Drafts",
                  "log " + Utf16ToUtf8(qolm::kLogListingWaitBefore) + "Drafts" +
                      Utf16ToUtf8(qolm::kLogListingWaitAfter),
                  // The listing worker.
                  "clear grid",
                  "progress shown",
                  "range 0-2",
                  "caption Drafts [1]",
                  "caption Drafts [2]",
                  "log Drafts [2]" + Utf16ToUtf8(qolm::kCaptionItemsFound) +
                      Utf16ToUtf8(qolm::kLogClickForPreview),
                  "progress hidden",
                  "caption Drafts [2]" + Utf16ToUtf8(qolm::kCaptionItemsFound),
              }));
    ASSERT_EQ(m_frame.grid.GetRowCount(), 2u);
    EXPECT_EQ(m_frame.syncedRows, 2u);
    EXPECT_EQ(m_frame.m_RowRecords.size(), 2u);

    Effects preview = Run([this] { m_frame.SendMessage(UM_PREVIEW_ITEM, 0, 0); });
    // The date is shown in local time.
    const std::string header = "header Draft with low priority |  | <tom@khubla.com> | ";
    ASSERT_EQ(preview.size(), 6u) << ::testing::PrintToString(preview);
    EXPECT_EQ(preview[3].rfind(header, 0), 0u) << preview[3];
    preview[3] = header;
    EXPECT_EQ(preview, (Effects{
                           "clear viewer",
                           "page .html", // the blank page first
                           "tab 1",
                           header,
                           "message view",
                           "page .mht",
                       }));
}

// Sets the uncompressed size in the local header of the member `name` of a stored archive: the
// member becomes a deflated one that claims that size.
void ClaimUncompressedSize(std::string& archive, const std::string& name, std::uint32_t size) {
    const std::size_t header = archive.find("PK\x03\x04", archive.find(name) - 30);
    ASSERT_EQ(header, archive.find(name) - 30);
    for (int i = 0; i < 4; ++i)
        archive[header + 22 + i] = static_cast<char>(size >> (8 * i));
}

// E-mail files past the 64 MB an item file may hold are passed over like damaged ones, but the
// log says how many the folder holds: one whose header claims more, and one whose header claims
// 1,000 bytes for data that inflate to 65 MB (a 65 KB member). A file that does not parse is not
// counted among them.
TEST_F(FrameJobsTest, AListingThatPassesOverItemFilesForTheirSizeSaysHowMany) {
    const std::string mail = "<emails><email><OPFMessageCopySubject>kept</OPFMessageCopySubject>"
                             "</email></emails>";
    const std::string huge = RawDeflate(std::string(65u << 20, ' '), true, Z_BEST_COMPRESSION);
    const std::string path = m_temp + "/large.olm";
    ASSERT_TRUE(WriteArchive(
        path, {{"Local/", ""},
               {"Local/Inbox/", ""},
               {"Local/Inbox/claims.xml", RawDeflate(mail, true, Z_BEST_COMPRESSION)},
               {"Local/Inbox/kept.xml", mail},
               {"Local/Inbox/inflates.xml", huge},
               {"Local/Inbox/damaged.xml", "<emails><email>"},
               {"Local/Empty/", ""},
               {"Local/Empty/claims.xml", RawDeflate(mail, true, Z_BEST_COMPRESSION)}}));
    std::string bytes;
    ASSERT_TRUE(ReadWholeFile(path, bytes));
    ClaimUncompressedSize(bytes, "Local/Inbox/claims.xml", (64u << 20) + 1);
    ClaimUncompressedSize(bytes, "Local/Inbox/inflates.xml", 1000);
    ClaimUncompressedSize(bytes, "Local/Empty/claims.xml", 0xFFFFFFF0u);
    std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
    m_frame.settingsOlmPath = Utf8ToUtf16(path);
    Open();
    ASSERT_EQ(m_frame.m_OlmReader.m_ZipReader.m_Entries.size(), 8u);

    const auto logOf = [](const Effects& effects) {
        Effects lines;
        for (const std::string& effect : effects)
            if (effect.rfind("log ", 0) == 0)
                lines.push_back(effect);
        return lines;
    };
    EXPECT_EQ(logOf(ClickFolder("Local/Inbox")),
              (Effects{"log " + Utf16ToUtf8(qolm::kLogListingWaitBefore) + "Inbox" +
                           Utf16ToUtf8(qolm::kLogListingWaitAfter),
                       "log Inbox [1]" + Utf16ToUtf8(qolm::kCaptionItemsFound) +
                           Utf16ToUtf8(qolm::kLogClickForPreview),
                       "log Inbox [2]" + Utf16ToUtf8(qolm::kLogItemsTooLarge)}));
    EXPECT_EQ(logOf(ClickFolder("Local/Empty")),
              (Effects{"log " + Utf16ToUtf8(qolm::kLogListingWaitBefore) + "Empty" +
                           Utf16ToUtf8(qolm::kLogListingWaitAfter),
                       "log " + Utf16ToUtf8(qolm::kLogNoItemsListed),
                       "log Empty [1]" + Utf16ToUtf8(qolm::kLogItemsTooLarge)}));
    // A folder without such files gets no such line.
    EXPECT_EQ(logOf(ClickFolder("Local")),
              (Effects{"log " + Utf16ToUtf8(qolm::kLogListingWaitBefore) + "Local" +
                           Utf16ToUtf8(qolm::kLogListingWaitAfter),
                       "log " + Utf16ToUtf8(qolm::kLogNoItemsListed)}));
}

// An item file that is past the limit when its row is clicked (listed while the limit was
// higher) cannot be shown: the box says so as for any item that cannot be read, and the log says
// why in the listing's words. An e-mail is read whole, a contact alone from its file.
TEST_F(FrameJobsTest, APreviewOfAnItemFileTooLargeToBeReadSaysWhyInTheLog) {
    const std::string mail = "<emails><email><OPFMessageCopySubject>grown</OPFMessageCopySubject>"
                             "</email></emails>";
    const std::string contacts = "<contacts><contact><OPFContactCopyFirstName>Ann"
                                 "</OPFContactCopyFirstName></contact></contacts>";
    const std::string path = m_temp + "/grown.olm";
    const std::string german = "Local/" + std::string(foreignnames::kGerman);
    ASSERT_TRUE(WriteArchive(path,
                             {{"Local/", ""},
                              {"Local/Address Book/", ""},
                              {"Local/Address Book/Contacts.xml", contacts},
                              {"Local/Inbox/", ""},
                              {"Local/Inbox/grown.xml", mail},
                              {german + "/", ""},
                              {german + "/grown.xml", mail}},
                             ArchiveShape::MacExport));
    m_frame.settingsOlmPath = Utf8ToUtf16(path);
    Open();
    // The member's name is told as the folder's is shown: read as UTF-8.
    const struct {
        std::string folder;
        std::string member;
    } cases[] = {{"Local/Inbox", "Local/Inbox/grown.xml"},
                 {"Local/Address Book", "Local/Address Book/Contacts.xml"},
                 {german, german + "/grown.xml"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.member);
        COlmZipReader& zip = m_frame.m_OlmReader.m_ZipReader;
        zip.m_nMaxItemFileSize = kMaxItemFileSize;
        ClickFolder(c.folder);
        ASSERT_EQ(m_frame.grid.GetRowCount(), 1u);

        zip.m_nMaxItemFileSize = std::min(mail.size(), contacts.size()) - 1;
        const Effects preview = Run([this] { m_frame.SendMessage(UM_PREVIEW_ITEM, 0, 0); });
        ASSERT_GE(preview.size(), 2u);
        EXPECT_EQ(Effects(preview.end() - 2, preview.end()),
                  (Effects{"box Exception Thrown", std::string("log Item not shown: its file ") +
                                                       c.member +
                                                       " is larger than 64 MB, too large to be "
                                                       "read."}));
    }
}

// What the load shows up to the end of reading this snapshot.
Effects LoadReadingEffects(const std::string& snapshot) {
    return {
        "open dialog",
        "clear tree",
        "reset grid",
        "clear viewer",
        "page .html",
        "tab 0",
        "log " + snapshot + Utf16ToUtf8(qolm::kLogSnapshotSelected) + "<time>",
        "tab 0",
        "log " + Utf16ToUtf8(qolm::kLogSnapshotOpen),
        "log " + Utf16ToUtf8(qolm::kLogSnapshotReading),
    };
}

// What the load shows after reading a snapshot of the real export, when it builds its tree.
Effects LoadedTreeEffects() {
    return {
        "log " + Utf16ToUtf8(qolm::kLogSnapshotDisplaying),
        "tree frozen",
        "tree thawed, 24 folders",
        "log " + Utf16ToUtf8(qolm::kMsgSnapshotLoaded),
        "box " + Utf16ToUtf8(qolm::kMsgSnapshotLoaded),
    };
}

Effects operator+(Effects first, const Effects& then) {
    first.insert(first.end(), then.begin(), then.end());
    return first;
}

// The reader's entries, with their names copied into names: a load empties the reader's pool.
std::vector<OlmArchiveEntry> CopiedEntries(const COlmZipReader& zip, COlmNamePool& names) {
    std::vector<OlmArchiveEntry> entries = zip.m_Entries;
    for (OlmArchiveEntry& entry : entries)
        entry.Name = names.Add(entry.Name);
    return entries;
}

void WriteSnapshotFile(const std::string& file, const std::string& archive,
                       const std::vector<OlmArchiveEntry>& entries) {
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    qolm::WriteSnapshot(Utf8ToUtf16(archive), entries, [&out](const void* data, std::size_t size) {
        out.write(static_cast<const char*>(data), static_cast<std::streamsize>(size));
    });
}

TEST_F(FrameJobsTest, SnapshotSavedAndLoadedRebuildsTheSameTree) {
    Open();
    const CFolderTreeList scanned = m_frame.tree;
    m_dialogAnswer = m_temp + "/scan.OLMSNAP";
    EXPECT_EQ(Run([this] { OnSaveSnapshot(m_frame); }),
              (Effects{
                  "save dialog",
                  "log " + m_dialogAnswer + Utf16ToUtf8(qolm::kLogSnapshotSaving) + "<time>",
                  "tab 0",
                  "log " + Utf16ToUtf8(qolm::kMsgSnapshotSaved) + "    <time>",
                  "last log line shown",
                  "box " + Utf16ToUtf8(qolm::kMsgSnapshotSaved),
              }));

    // A loaded snapshot starts as clean as an opened archive (the grid is reset), and a snapshot
    // saved from a scan loads whole: no entry is left out.
    EXPECT_EQ(Run([this] { OnLoadSnapshot(m_frame); }),
              LoadReadingEffects(m_dialogAnswer) + LoadedTreeEffects());
    ASSERT_EQ(m_frame.tree.m_Folders.size(), scanned.m_Folders.size());
    for (std::size_t i = 0; i < scanned.m_Folders.size(); ++i) {
        EXPECT_EQ(m_frame.tree.PathOf(i + 1), scanned.PathOf(i + 1));
        EXPECT_EQ(m_frame.tree.m_Folders[i].data, scanned.m_Folders[i].data);
        EXPECT_EQ(m_frame.tree.m_Folders[i].image, scanned.m_Folders[i].image);
    }
}

// An export whose folders are named in German, Japanese and Hebrew, written as the Mac writes it
// (UTF-8 names, flag 0x0800, ZIP64 headers), with a folder a Latin-1 zipper named: the tree, the
// caption and the log read the UTF-8 names as the user wrote them and show the Latin-1 byte as it
// always showed, after the scan and after a snapshot of it is loaded. The snapshot keeps each
// name's bytes, as snapshots saved before always did.
TEST_F(FrameJobsTest, FolderNamesInOtherLanguagesReadAsWrittenAfterTheScanAndAfterALoad) {
    using namespace foreignnames;
    const std::string path = m_temp + "/names.olm";
    ASSERT_TRUE(WriteArchive(path, ForeignNamesExport(), ArchiveShape::MacExport));
    m_frame.settingsOlmPath = Utf8ToUtf16(path);
    const auto folderPaths = [this] {
        Effects paths;
        for (std::size_t i = 1; i < m_frame.tree.m_Folders.size(); ++i)
            paths.push_back(Utf16ToUtf8(m_frame.tree.PathOf(i + 1)));
        return paths;
    };
    const std::string german = "Local/" + std::string(kGerman);
    const Effects folders = {"Local", german, "Local/" + std::string(kJapanese),
                             "Local/" + std::string(kHebrew), "Local/Caf\xC3\xA9"};
    const auto captionsAndLog = [](const Effects& effects) {
        Effects shown;
        for (const std::string& effect : effects)
            if (effect.rfind("log ", 0) == 0 || effect.rfind("caption ", 0) == 0)
                shown.push_back(effect);
        return shown;
    };
    const std::string wait = Utf16ToUtf8(qolm::kLogListingWaitBefore);
    const std::string scanning = Utf16ToUtf8(qolm::kLogListingWaitAfter);
    const std::string found = Utf16ToUtf8(qolm::kCaptionItemsFound);
    const Effects germanListed = {
        "caption " + std::string(kGerman),
        "log " + wait + kGerman + scanning,
        "caption " + std::string(kGerman) + " [1]",
        "log " + std::string(kGerman) + " [1]" + found + Utf16ToUtf8(qolm::kLogClickForPreview),
        "caption " + std::string(kGerman) + " [1]" + found,
    };

    Open();
    ASSERT_EQ(m_frame.m_OlmReader.m_ZipReader.m_Entries.size(), 7u);
    EXPECT_EQ(folderPaths(), folders);
    EXPECT_EQ(captionsAndLog(ClickFolder(german)), germanListed);
    EXPECT_EQ(Run([this] { m_frame.SendMessage(UM_PREVIEW_ITEM, 0, 0); }).back(), "page .mht");
    EXPECT_EQ(captionsAndLog(ClickFolder("Local/" + std::string(kHebrew))),
              (Effects{"caption " + std::string(kHebrew), "log " + wait + kHebrew + scanning,
                       "log " + Utf16ToUtf8(qolm::kLogNoItemsListed), "caption "}));

    m_dialogAnswer = m_temp + "/names.OLMSNAP";
    Run([this] { OnSaveSnapshot(m_frame); });
    std::string snapshot;
    ASSERT_TRUE(ReadWholeFile(m_dialogAnswer, snapshot));
    EXPECT_NE(snapshot.find(qolm::Utf16LeBytes(WidenedName(german + "/"))), std::string::npos);
    Run([this] { OnLoadSnapshot(m_frame); });
    EXPECT_EQ(folderPaths(), folders);
    EXPECT_EQ(captionsAndLog(ClickFolder(german)), germanListed);
}

// A snapshot can name the data of one large e-mail under many names, and each row listed from
// them would read that data again. The load keeps the entries whose members the archive's own
// headers describe, as a scan would list them, and says in one log line how many it left out.
TEST_F(FrameJobsTest, ALoadedSnapshotKeepsOnlyTheEntriesItsArchiveHolds) {
    Open();
    const CFolderTreeList scanned = m_frame.tree;
    const std::string inbox = "Local/com.microsoft.__Messages/Outlook PST/Inbox";
    ClickFolder(inbox);
    ASSERT_EQ(m_frame.grid.GetRowCount(), 1u);
    COlmNamePool names;
    std::vector<OlmArchiveEntry> entries = CopiedEntries(m_frame.m_OlmReader.m_ZipReader, names);
    const auto mail = std::find_if(entries.begin(), entries.end(), [&](const OlmArchiveEntry& e) {
        return e.Name == Utf8ToUtf16(inbox + "/message_00000.xml");
    });
    ASSERT_NE(mail, entries.end());
    const OlmArchiveEntry inboxMail = *mail;
    const std::vector<OlmArchiveEntry> scannedEntries = entries;
    // The e-mail's data under 30 more names, then the e-mail itself once more.
    for (int i = 1; i <= 30; ++i) {
        OlmArchiveEntry copy = inboxMail;
        copy.Name = names.Add(
            Utf8ToUtf16(inbox + "/message_000" + (i < 10 ? "0" : "") + std::to_string(i) + ".xml"));
        entries.push_back(copy);
    }
    entries.push_back(inboxMail);
    m_dialogAnswer = m_temp + "/crafted.OLMSNAP";
    WriteSnapshotFile(m_dialogAnswer, kArchive, entries);

    EXPECT_EQ(Run([this] { OnLoadSnapshot(m_frame); }),
              LoadReadingEffects(m_dialogAnswer) +
                  Effects{"log " + Utf16ToUtf8(qolm::SnapshotEntriesLeftOutLine(31))} +
                  LoadedTreeEffects());

    const std::vector<OlmArchiveEntry>& loaded = m_frame.m_OlmReader.m_ZipReader.m_Entries;
    ASSERT_EQ(loaded.size(), scannedEntries.size());
    for (std::size_t i = 0; i < loaded.size(); ++i) {
        EXPECT_EQ(loaded[i].Name, scannedEntries[i].Name);
        EXPECT_EQ(loaded[i].DataOffset, scannedEntries[i].DataOffset);
    }
    ASSERT_EQ(m_frame.tree.m_Folders.size(), scanned.m_Folders.size());
    for (std::size_t i = 0; i < scanned.m_Folders.size(); ++i)
        EXPECT_EQ(m_frame.tree.m_Folders[i].data, scanned.m_Folders[i].data);
    ClickFolder(inbox);
    EXPECT_EQ(m_frame.grid.GetRowCount(), 1u);
}

// A snapshot of which no entry is found in its archive (every one a byte off here, as after the
// archive was written again) is refused, and the workspace stays as empty as the load's reset
// left it.
TEST_F(FrameJobsTest, ASnapshotOfWhichNoEntryIsInItsArchiveIsRefused) {
    Open();
    COlmNamePool names;
    std::vector<OlmArchiveEntry> entries = CopiedEntries(m_frame.m_OlmReader.m_ZipReader, names);
    for (OlmArchiveEntry& entry : entries)
        entry.DataOffset += 1;
    m_dialogAnswer = m_temp + "/shifted.OLMSNAP";
    WriteSnapshotFile(m_dialogAnswer, kArchive, entries);

    EXPECT_EQ(Run([this] { OnLoadSnapshot(m_frame); }),
              LoadReadingEffects(m_dialogAnswer) +
                  (Effects{"log " + Utf16ToUtf8(qolm::kMsgSnapshotMatchesNothing),
                           "box " + Utf16ToUtf8(qolm::kMsgSnapshotMatchesNothing)}));
    EXPECT_TRUE(m_frame.tree.m_Folders.empty());
    EXPECT_TRUE(m_frame.m_OlmReader.m_ZipReader.m_Entries.empty());
    EXPECT_FALSE(m_frame.m_OlmReader.m_ZipReader.IsOpen());
    EXPECT_TRUE(m_frame.m_strOpenedPath.empty());
    EXPECT_EQ(m_frame.grid.GetRowCount(), 0u);
}

TEST_F(FrameJobsTest, JobsAfterALoadAndAfterTheNextOpenReadTheNamesThatCameWithThem) {
    // The entries' names live in the reader's names pool, which a load and an Open empty before
    // they fill the list again: the listing and the preview read the names of the list they
    // find, and the load's scratch entry keeps no name of a pool that will be emptied.
    const auto listAndPreview = [this] {
        ClickFolder("Local/com.microsoft.__Messages/Drafts");
        ASSERT_EQ(m_frame.grid.GetRowCount(), 2u);
        const Effects preview = Run([this] { m_frame.SendMessage(UM_PREVIEW_ITEM, 0, 0); });
        ASSERT_FALSE(preview.empty());
        EXPECT_EQ(preview.back(), "page .mht");
    };
    Open();
    m_dialogAnswer = m_temp + "/scan.OLMSNAP";
    Run([this] { OnSaveSnapshot(m_frame); });
    Run([this] { OnLoadSnapshot(m_frame); });
    EXPECT_TRUE(m_frame.m_SnapshotEntry.Name.empty());
    listAndPreview();
    Open();
    listAndPreview();
}

// The names a folder holds, sorted.
std::vector<std::string> FolderNames(const std::string& folder) {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

// Export and Log write on a worker: the commands return with the job running, and the interface
// thread goes on meanwhile. A sort and a filter of the grid while the report is written change
// nothing in it (the rows go out in the order they had when Export was chosen), nor does a line
// logged after Log was chosen change the log file.
TEST_F(FrameJobsTest, ExportAndLogWriteOnAWorkerWhatTheWindowsHeld) {
    Open();
    ClickFolder("Local/com.microsoft.__Messages/Drafts");
    const std::size_t rows = m_frame.grid.GetRowCount();
    ASSERT_EQ(rows, 2u);
    std::vector<std::u16string> subjects;
    for (std::size_t id = 0; id < rows; ++id)
        subjects.push_back(
            m_frame.grid.FindRowById(int(id))->cells[CItemGridModel::kColSubject].text);

    const std::string folder = m_temp + "/out";
    std::filesystem::create_directory(folder);
    m_dialogAnswer = folder + "/report.html";
    const auto start = static_cast<std::ptrdiff_t>(m_frame.effects.size());
    OnExportHtml(m_frame);
    EXPECT_EQ(m_app.m_Jobs.AliveWorkers(), 1);
    EXPECT_EQ(m_app.IsRunning(), 1);
    m_frame.grid.SortBy(CItemGridModel::kColSubject, subjects[0] < subjects[1]);
    m_frame.grid.SetFilter(CItemGridModel::kColSubject, u"no such subject");
    RunUntilIdle();
    EXPECT_EQ(Effects(m_frame.effects.begin() + start, m_frame.effects.end()),
              (Effects{
                  "busy",
                  "save dialog",
                  "tab 0",
                  "not busy",
                  "progress reset",
                  "progress shown",
                  "range 0-2",
                  "progress hidden",
                  "box " + Utf16ToUtf8(qolm::kMsgReportSaved),
                  "shell open " + m_dialogAnswer,
              }));
    EXPECT_EQ(m_frame.lastProgressPos, 2);
    std::string report;
    ASSERT_TRUE(ReadWholeFile(m_dialogAnswer, report));
    const std::size_t first = report.find(qolm::Utf16LeBytes(u"<TD>" + subjects[0] + u"</TD>"));
    const std::size_t second = report.find(qolm::Utf16LeBytes(u"<TD>" + subjects[1] + u"</TD>"));
    ASSERT_NE(first, std::string::npos);
    ASSERT_NE(second, std::string::npos);
    EXPECT_LT(first, second);

    const std::vector<std::u16string> logged = m_frame.log;
    m_dialogAnswer = folder + "/log.txt";
    const auto logStart = static_cast<std::ptrdiff_t>(m_frame.effects.size());
    OnSaveLog(m_frame);
    EXPECT_EQ(m_app.m_Jobs.AliveWorkers(), 1);
    m_frame.SendLogLine(u"a line after Log was chosen");
    RunUntilIdle();
    EXPECT_EQ(Effects(m_frame.effects.begin() + logStart, m_frame.effects.end()),
              (Effects{
                  "save dialog",
                  "log a line after Log was chosen",
                  "progress reset",
                  "progress shown",
                  "range 0-" + std::to_string(logged.size()),
                  "progress hidden",
                  "log " + Utf16ToUtf8(qolm::kMsgLogSaved),
                  "box " + Utf16ToUtf8(qolm::kMsgLogSaved),
              }));
    std::u16string text = qolm::kLogFileHeader;
    for (const std::u16string& line : logged)
        text += line + u"\r\n";
    std::string saved;
    ASSERT_TRUE(ReadWholeFile(m_dialogAnswer, saved));
    EXPECT_EQ(saved, qolm::Utf16LeBytes(text));
    EXPECT_EQ(FolderNames(folder), (std::vector<std::string>{"log.txt", "report.html"}));
}

// Stop while the file is written ends the job: nothing is left under the chosen name or beside
// it (a file there before stays as it was), and the log says that nothing was saved.
TEST_F(FrameJobsTest, StopWhileTheFileIsWrittenLeavesNoFile) {
    Open();
    ClickFolder("Local/com.microsoft.__Messages/Drafts");
    const std::string folder = m_temp + "/out";
    std::filesystem::create_directory(folder);
    std::ofstream(folder + "/log.txt") << "kept";
    const struct {
        const char* what;
        std::string answer;
        std::function<void()> command;
        std::u16string stopped;
    } cases[] = {
        {"export", folder + "/report.html", [this] { OnExportHtml(m_frame); },
         qolm::kLogReportStopped},
        {"log", folder + "/log.txt", [this] { OnSaveLog(m_frame); }, qolm::kLogLogFileStopped},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        m_dialogAnswer = c.answer;
        // The user's Stop at the bar's first step, after the first row or line.
        int steps = 0;
        m_frame.onProgressPos = [this, &steps](int) {
            if (steps++ == 0)
                m_app.SetRunning(0);
        };
        const Effects effects = Run(c.command);
        m_frame.onProgressPos = nullptr;
        EXPECT_EQ(steps, 1);
        ASSERT_GE(effects.size(), 2u);
        EXPECT_EQ(Effects(effects.end() - 2, effects.end()),
                  (Effects{"progress hidden", "log " + Utf16ToUtf8(c.stopped)}));
        EXPECT_EQ(FolderNames(folder), std::vector<std::string>{"log.txt"});
        std::string kept;
        ASSERT_TRUE(ReadWholeFile(folder + "/log.txt", kept));
        EXPECT_EQ(kept, "kept");
        EXPECT_TRUE(m_opened.empty());
    }
}

// A write that fails (a full disk) says so in a box and leaves no part of a file: a file there
// before keeps what it held, and the temporary written beside it goes.
TEST_F(FrameJobsTest, AWriteThatFailsLeavesNoPartOfAFile) {
    Open();
    ClickFolder("Local/com.microsoft.__Messages/Drafts");
    const std::string folder = m_temp + "/out";
    std::filesystem::create_directory(folder);
    std::ofstream(folder + "/report.html") << "an older report";
    const struct {
        const char* what;
        std::string answer;
        std::function<void()> command;
        std::u16string box;
    } cases[] = {
        {"export", folder + "/report.html", [this] { OnExportHtml(m_frame); },
         qolm::kMsgReportWriteFailed},
        {"log", folder + "/log.txt", [this] { OnSaveLog(m_frame); }, qolm::kMsgLogWriteFailed},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        m_dialogAnswer = c.answer;
        Effects effects;
        {
            const FileSizeLimit limit(100);
            effects = Run(c.command);
        }
        ASSERT_FALSE(effects.empty());
        EXPECT_EQ(effects.back(), "box " + Utf16ToUtf8(c.box));
        EXPECT_EQ(std::count(effects.begin(), effects.end(), "progress hidden"), 1);
        EXPECT_EQ(FolderNames(folder), std::vector<std::string>{"report.html"});
        std::string older;
        ASSERT_TRUE(ReadWholeFile(folder + "/report.html", older));
        EXPECT_EQ(older, "an older report");
        EXPECT_TRUE(m_opened.empty());
    }
    // A folder that went away after the choice: nothing can be created there.
    m_dialogAnswer = m_temp + "/gone/report.html";
    const Effects gone = Run([this] { OnExportHtml(m_frame); });
    ASSERT_GE(gone.size(), 2u);
    EXPECT_EQ(gone[gone.size() - 2], "box " + Utf16ToUtf8(qolm::kMsgReportCreateFailed));
    // The log's box names the file the user chose, not the one written beside it.
    m_dialogAnswer = m_temp + "/gone/log.txt";
    EXPECT_EQ(Run([this] { OnSaveLog(m_frame); }).back(),
              "box " + Utf16ToUtf8(qolm::FileNotFoundText(Utf8ToUtf16(m_dialogAnswer))));
}

// The report of each folder of the real export keeps the bytes the program wrote before it wrote
// in pieces on a worker (their size and CRC-32, in the UTC time zone that the dates are shown in).
TEST_F(FrameJobsTest, TheReportOfEveryFolderOfTheRealExportKeepsItsBytes) {
    const char* zone = std::getenv("TZ");
    const std::string previousZone = zone ? zone : "";
    setenv("TZ", "UTC", 1);
    tzset();
    Open();
    const std::string folder = m_temp + "/out";
    std::filesystem::create_directory(folder);
    std::vector<std::string> paths;
    for (std::size_t i = 0; i < m_frame.tree.m_Folders.size(); ++i) {
        if (m_frame.tree.m_Folders[i].depth > 0)
            paths.push_back(Utf16ToUtf8(m_frame.tree.PathOf(i + 1)));
    }
    std::vector<std::string> reports;
    for (const std::string& path : paths) {
        ClickFolder(path);
        if (m_frame.grid.GetRowCount() == 0)
            continue;
        m_dialogAnswer = folder + "/report.html";
        Run([this] { OnExportHtml(m_frame); });
        std::string bytes;
        ASSERT_TRUE(ReadWholeFile(m_dialogAnswer, bytes));
        const auto crc = crc32(0, reinterpret_cast<const Bytef*>(bytes.data()), uInt(bytes.size()));
        char digest[16];
        std::snprintf(digest, sizeof digest, "%08lx", static_cast<unsigned long>(crc));
        reports.push_back(path + " " + std::to_string(bytes.size()) + " " + digest);
    }
    if (zone)
        setenv("TZ", previousZone.c_str(), 1);
    else
        unsetenv("TZ");
    tzset();
    EXPECT_EQ(reports, (std::vector<std::string>{
                           "Local 2208 d777877b",
                           "Local/Address Book 2208 d777877b",
                           "Local/Calendar 668 c950572b",
                           "Local/Tasks 668 c950572b",
                           "Local/Notes 694 e93e3b91",
                           "Local/com.microsoft.__Messages/Outlook PST/Inbox 968 26991117",
                           "Local/com.microsoft.__Messages/Outlook PST/Drafts 1444 b97ff8b8",
                           "Local/com.microsoft.__Messages/Outlook PST/Archive 702 a15f110a",
                           "Local/com.microsoft.__Messages/Drafts 1062 92842c41",
                       }));
}

// A group named with 100,000 characters and more members than a group shows: each click logs
// the members left out with the first 1,000 characters of the name, not the whole name. Any
// line, however made, reaches the log and the caption bounded.
TEST_F(FrameJobsTest, LogLinesHoldABoundedPartOfALongName) {
    const std::string name(100000, 'G');
    std::string group = "<groups><group><OPFGroupCopyDisplayName>" + name +
                        "</OPFGroupCopyDisplayName><OPFGroupCopyMemberList>";
    for (std::size_t i = 0; i < 10001; ++i)
        group += "<m OPFContactEmailAddressName=\"M\" OPFContactEmailAddressAddress=\"m@x.org\" "
                 "OPFContactEmailAddressType=\"0\"/>";
    group += "</OPFGroupCopyMemberList></group></groups>";
    const std::string path = m_temp + "/group.olm";
    ASSERT_TRUE(WriteArchive(
        path,
        {{"Local/", ""}, {"Local/Address Book/", ""}, {"Local/Address Book/Groups.xml", group}}));
    m_frame.settingsOlmPath = Utf8ToUtf16(path);
    Open();
    ClickFolder("Local/Address Book");
    ASSERT_EQ(m_frame.grid.GetRowCount(), 1u);
    const std::u16string expected = std::u16string(1000, u'G') + u"\u2026" +
                                    u": 1 members not shown: a group shows at most 10000 members.";
    for (int click = 0; click < 3; ++click) {
        Run([this] { m_frame.SendMessage(UM_PREVIEW_ITEM, 0, 0); });
        EXPECT_EQ(m_frame.log.back(), expected);
    }

    const std::u16string huge(3000000, u'x');
    m_frame.SendLogLine(huge);
    m_frame.SendCaption(huge);
    const std::u16string bounded = std::u16string(qolm::kMaxLogLineLength, u'x') + u"\u2026";
    EXPECT_EQ(m_frame.log.back(), bounded);
    EXPECT_EQ(m_frame.effects.back(), "caption " + Utf16ToUtf8(bounded));
    EXPECT_EQ(m_frame.Controller().m_strLogLine.size(), bounded.size());
}

// The temporary folder can change from one Open to the next (the dialog offers the system's
// folder each time): the working folder of the one used before is cleaned when Open moves on,
// and every working folder of the run is gone after Close.
TEST_F(FrameJobsTest, OpenAndCloseCleanEveryWorkingFolderTheRunUsed) {
    namespace fs = std::filesystem;
    const fs::path first = fs::path(m_temp) / "first";
    const fs::path second = fs::path(m_temp) / "second";
    fs::create_directory(first);
    fs::create_directory(second);
    const auto previewFirstEMail = [this] {
        ClickFolder("Local/com.microsoft.__Messages/Drafts");
        EXPECT_EQ(Run([this] { m_frame.SendMessage(UM_PREVIEW_ITEM, 0, 0); }).back(), "page .mht");
    };
    const auto messageFiles = [](const fs::path& base) {
        std::vector<std::string> names;
        std::error_code ec;
        for (const auto& entry : fs::directory_iterator(base / "TessarinOLMTOPSTTmpv2", ec))
            names.push_back(entry.path().extension().string());
        return names;
    };

    m_frame.settingsTempPath = Utf8ToUtf16(first.string());
    Open();
    previewFirstEMail();
    EXPECT_EQ(messageFiles(first), std::vector<std::string>{".mht"});

    m_frame.settingsTempPath = Utf8ToUtf16(second.string());
    Open();
    EXPECT_FALSE(fs::exists(first / "TessarinOLMTOPSTTmpv2"));
    previewFirstEMail();
    EXPECT_EQ(messageFiles(second), std::vector<std::string>{".mht"});

    // Back to the first folder for a preview, then Close and Yes.
    m_frame.settingsTempPath = Utf8ToUtf16(first.string());
    Open();
    previewFirstEMail();
    m_boxAnswer = IDYES;
    EXPECT_EQ(m_frame.Controller().OnClose(), qolm::kExitCodeClosed);
    EXPECT_FALSE(fs::exists(first / "TessarinOLMTOPSTTmpv2"));
    EXPECT_FALSE(fs::exists(second / "TessarinOLMTOPSTTmpv2"));
}

// Everything a command writes, reads or removes, in a folder whose name holds the Latin-1 byte E9
// (not UTF-8): each command reaches the file the user chose, under its own name.
TEST_F(FrameJobsTest, CommandsReachFilesNamedInAnotherEncoding) {
    const std::string folder = m_temp + "/caf\xE9";
    const std::string archive = folder + "/caf\xE9-latin1.olm";
    std::filesystem::create_directories(folder);
    std::filesystem::copy_file(kArchive, archive);
    m_frame.settingsOlmPath = NativeNameToUtf16(archive);
    m_frame.settingsTempPath = NativeNameToUtf16(folder);
    Open();
    ASSERT_EQ(m_frame.tree.m_Folders.size(), 24u);
    ClickFolder("Local/com.microsoft.__Messages/Drafts");
    // The preview's message file is made, found and shown in the working folder there.
    EXPECT_EQ(Run([this] { m_frame.SendMessage(UM_PREVIEW_ITEM, 0, 0); }).back(), "page .mht");
    std::vector<std::string> made;
    for (const auto& entry : std::filesystem::directory_iterator(folder + "/TessarinOLMTOPSTTmpv2"))
        made.push_back(entry.path().extension().string());
    EXPECT_EQ(made, std::vector<std::string>{".mht"});
    std::ofstream(folder + "/scan.OLMSNAP") << "an older snapshot";

    const std::string replace = "box scan.OLMSNAP" + Utf16ToUtf8(qolm::kReplaceQuestion);
    const struct Case {
        const char* what;
        std::string answer; // what the dialog answers
        std::function<void()> command;
        std::string shown; // a box the command must show
        std::string file;  // a file there afterwards, empty: none
        std::string gone;  // a file that must not be there
        bool diskFull;
    } cases[] = {
        {"export", folder + "/report.html", [this] { OnExportHtml(m_frame); },
         "box " + Utf16ToUtf8(qolm::kMsgReportSaved), folder + "/report.html", "", false},
        {"log", folder + "/log.txt", [this] { OnSaveLog(m_frame); },
         "box " + Utf16ToUtf8(qolm::kMsgLogSaved), folder + "/log.txt", "", false},
        // The dialog's name without the extension: replacing the completed name is asked.
        {"snapshot save", folder + "/scan", [this] { OnSaveSnapshot(m_frame); }, replace,
         folder + "/scan.OLMSNAP", "", false},
        // A snapshot cut short by a full disk goes.
        {"failed snapshot save", folder + "/full.OLMSNAP", [this] { OnSaveSnapshot(m_frame); },
         "box " + Utf16ToUtf8(qolm::kMsgSnapshotSaveFailed), "", folder + "/full.OLMSNAP", true},
        {"snapshot load", folder + "/scan.OLMSNAP", [this] { OnLoadSnapshot(m_frame); },
         "box " + Utf16ToUtf8(qolm::kMsgSnapshotLoaded), "", "", false},
    };
    m_boxAnswer = IDYES;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        m_dialogAnswer = c.answer;
        std::optional<FileSizeLimit> limit;
        if (c.diskFull)
            limit.emplace(1000);
        const Effects effects = Run(c.command);
        limit.reset();
        EXPECT_NE(std::find(effects.begin(), effects.end(), c.shown), effects.end())
            << testing::PrintToString(effects);
        for (const std::string& effect : effects)
            EXPECT_EQ(effect.rfind("box Failed", 0), std::string::npos) << effect;
        std::string bytes;
        if (!c.file.empty()) {
            EXPECT_TRUE(ReadWholeFile(c.file, bytes) && bytes.size() > 100) << bytes;
        }
        if (!c.gone.empty()) {
            EXPECT_FALSE(std::filesystem::exists(c.gone));
        }
    }
    // The snapshot's archive path is the archive's own name: the load opened it and built the tree.
    EXPECT_EQ(m_frame.m_strOpenedPath, NativeNameToUtf16(archive));
    EXPECT_EQ(m_frame.tree.m_Folders.size(), 24u);
    EXPECT_EQ(m_opened, std::vector<std::u16string>{NativeNameToUtf16(folder + "/report.html")});
}

} // namespace
