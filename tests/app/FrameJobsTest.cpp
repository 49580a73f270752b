// The archive jobs and commands run headless against a recording frame: what each shows, and in
// which order the interface thread sees it, on the real export.
#include "app/FrameTexts.h"
#include "app/OpenCommand.h"
#include "app/SaveItemsCommands.h"
#include "app/SnapshotCommands.h"
#include "app/FileDialogs.h"
#include "app/ShellOpen.h"
#include "app/Utf16LeBytes.h"
#include "platform/MessageBox.h"
#include "platform/NativeName.h"
#include "tests/app/FileSizeLimit.h"
#include "tests/app/RecordingFrame.h"
#include "tests/app/StoredZip.h"

#include <gtest/gtest.h>

#include <zlib.h>

#include <algorithm>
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

bool ReadFile(const std::string& path, std::string& out) {
    std::ifstream in(path, std::ios::binary);
    out.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return static_cast<bool>(in) || in.eof();
}

class FrameJobsTest : public ::testing::Test {
  protected:
    void SetUp() override {
        char pattern[] = "/tmp/qolm-frame-jobs-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        m_temp = pattern;
        m_app.m_strTempPath = Utf8ToUtf16(m_temp);
        m_frame.settingsOlmPath = Utf8ToUtf16(kArchive);
        InstallArchiveJobs(m_frame);
        InstallSaveCommands(m_frame);
        m_previousBox = SetMessageBoxHandler(
            [this](void*, const std::u16string& text, const std::u16string&, unsigned) {
                qolm::RunOnUiThread([&] { m_frame.Note("box " + Utf16ToUtf8(text)); });
                return m_boxAnswer;
            });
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
        SetMessageBoxHandler(m_previousBox);
        qolm::SetFileDialogHandler(m_previousDialog);
        qolm::SetShellOpenHandler(m_previousShell);
        std::filesystem::remove_all(m_temp);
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
        return Effects(m_frame.effects.begin() + start, m_frame.effects.end());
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
    std::string m_temp;
    std::string m_dialogAnswer;           // the file dialogs' answer, as the file system names it
    int m_boxAnswer = IDOK;               // what every message box answers
    std::vector<std::u16string> m_opened; // what was handed to the desktop to open
    MessageBoxHandler m_previousBox;
    qolm::FileDialogHandler m_previousDialog;
    qolm::ShellOpenHandler m_previousShell;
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
        "log " + kArchive + " File is selected for scanning....",
        "log Quillmorn OLM to PST process starts.  <time>",
        "progress reset",
        "progress shown",
        "tab 0",
        // The scan worker.
        "tree warmed up",
        "range 0-1000",
        "tree frozen",
        "tree thawed, 24 folders",
        "progress hidden",
        "caption Click on folder to see emails.",
        "log Scanning process completed for selected file, click on folder to see email items.",
        "box Scanning process completed for selected olm file, click on folder to see email "
        "items.",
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
         {"file-setting dialog", "box Please select valid file path to start process."}},
        {true, "", {"file-setting dialog", "box Please select valid file path to start process."}},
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
    ASSERT_TRUE(ReadFile(kArchive, bytes));
    const std::string cut = m_temp + "/cut.olm";
    {
        std::ofstream out(cut, std::ios::binary);
        out << bytes.substr(0, 1200000);
    }
    m_frame.settingsOlmPath = Utf8ToUtf16(cut);
    const std::string warning = "The selected olm file seems to be cut short: 44 members were "
                                "listed, the rest of the file is missing.";
    EXPECT_EQ(EndOfScan(Open()),
              (Effects{
                  "progress hidden",
                  "caption Click on folder to see emails.",
                  "log " + warning,
                  "log Scanning process completed for selected file, click on folder to see "
                  "email items.",
                  "box " + warning,
                  "box Scanning process completed for selected olm file, click on folder to see "
                  "email items.",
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
                                      "log cant read source file.......",
                                      "box cant read source file.......",
                                  }));
    ASSERT_EQ(m_frame.log.size(), 3u);
    EXPECT_EQ(m_frame.log[2], u"cant read source file.......");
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
        {"a folder", folder, false, {"progress hidden", "box cant open source file......."}},
        {"an empty file",
         empty,
         false,
         {"progress hidden", "box file size zero .returning......."}},
        {"out of memory",
         kArchive,
         true,
         {"progress hidden", "log not enough memory to read source file.......",
          "box not enough memory to read source file......."}},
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
                  "log Please wait while Drafts folder is scanning....",
                  // The listing worker.
                  "clear grid",
                  "progress shown",
                  "range 0-2",
                  "caption Drafts [1]",
                  "caption Drafts [2]",
                  "log Drafts [2] Items found. Click on emails items to see preview.",
                  "progress hidden",
                  "caption Drafts [2] Items found. ",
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

// Raw deflate of text, for members whose header can be made to understate them.
std::string Deflated(const std::string& text) {
    uLongf size = compressBound(static_cast<uLong>(text.size()));
    std::string out(size, '\0');
    z_stream stream{};
    EXPECT_EQ(deflateInit2(&stream, 9, Z_DEFLATED, -MAX_WBITS, 8, Z_DEFAULT_STRATEGY), Z_OK);
    stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(text.data()));
    stream.avail_in = static_cast<uInt>(text.size());
    stream.next_out = reinterpret_cast<Bytef*>(out.data());
    stream.avail_out = static_cast<uInt>(out.size());
    EXPECT_EQ(deflate(&stream, Z_FINISH), Z_STREAM_END);
    out.resize(stream.total_out);
    deflateEnd(&stream);
    return out;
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
    const std::string huge = Deflated(std::string(65u << 20, ' '));
    const std::string path = m_temp + "/large.olm";
    ASSERT_TRUE(WriteStoredZip(path, {{"Local/", ""},
                                      {"Local/Inbox/", ""},
                                      {"Local/Inbox/claims.xml", Deflated(mail)},
                                      {"Local/Inbox/kept.xml", mail},
                                      {"Local/Inbox/inflates.xml", huge},
                                      {"Local/Inbox/damaged.xml", "<emails><email>"},
                                      {"Local/Empty/", ""},
                                      {"Local/Empty/claims.xml", Deflated(mail)}}));
    std::string bytes;
    ASSERT_TRUE(ReadFile(path, bytes));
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
              (Effects{"log Please wait while Inbox folder is scanning....",
                       "log Inbox [1] Items found. Click on emails items to see preview.",
                       "log Inbox [2] Items passed over: larger than 64 MB, too large to be "
                       "read."}));
    EXPECT_EQ(logOf(ClickFolder("Local/Empty")),
              (Effects{"log Please wait while Empty folder is scanning....",
                       "log Select another folder to recover items.",
                       "log Empty [1] Items passed over: larger than 64 MB, too large to be "
                       "read."}));
    // A folder without such files gets no such line.
    EXPECT_EQ(logOf(ClickFolder("Local")),
              (Effects{"log Please wait while Local folder is scanning....",
                       "log Select another folder to recover items."}));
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
    ASSERT_TRUE(WriteStoredZip(path, {{"Local/", ""},
                                      {"Local/Address Book/", ""},
                                      {"Local/Address Book/Contacts.xml", contacts},
                                      {"Local/Inbox/", ""},
                                      {"Local/Inbox/grown.xml", mail}}));
    m_frame.settingsOlmPath = Utf8ToUtf16(path);
    Open();
    const struct {
        const char* folder;
        const char* member;
    } cases[] = {{"Local/Inbox", "Local/Inbox/grown.xml"},
                 {"Local/Address Book", "Local/Address Book/Contacts.xml"}};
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

TEST_F(FrameJobsTest, SnapshotSavedAndLoadedRebuildsTheSameTree) {
    Open();
    const CFolderTreeList scanned = m_frame.tree;
    m_dialogAnswer = m_temp + "/scan.OLMSNAP";
    EXPECT_EQ(Run([this] { OnSaveSnapshot(m_frame); }),
              (Effects{
                  "save dialog",
                  "log " + m_dialogAnswer + " file is saving for snapshot.    <time>",
                  "tab 0",
                  "log Saving of Snapshot has been completed successfully.    <time>",
                  "last log line shown",
                  "box Saving of Snapshot has been completed successfully.",
              }));

    EXPECT_EQ(Run([this] { OnLoadSnapshot(m_frame); }),
              (Effects{
                  "open dialog",
                  "clear tree",
                  "reset grid", // a loaded snapshot starts as clean as an opened archive
                  "clear viewer",
                  "page .html",
                  "tab 0",
                  "log " + m_dialogAnswer + " file is selected to load snapshot.<time>",
                  "tab 0",
                  "log Open snapshot file. ",
                  "log Reading snapshot file. ",
                  "log Displaying folder structure in tree.",
                  "tree frozen",
                  "tree thawed, 24 folders",
                  "log Loading snapshot process completed.",
                  "box Loading snapshot process completed.",
              }));
    ASSERT_EQ(m_frame.tree.m_Folders.size(), scanned.m_Folders.size());
    for (std::size_t i = 0; i < scanned.m_Folders.size(); ++i) {
        EXPECT_EQ(m_frame.tree.PathOf(i + 1), scanned.PathOf(i + 1));
        EXPECT_EQ(m_frame.tree.m_Folders[i].data, scanned.m_Folders[i].data);
        EXPECT_EQ(m_frame.tree.m_Folders[i].image, scanned.m_Folders[i].image);
    }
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

TEST_F(FrameJobsTest, ExportAndLogWriteWhatTheWindowsHold) {
    Open();
    ClickFolder("Local/com.microsoft.__Messages/Drafts");

    m_dialogAnswer = m_temp + "/report.html";
    EXPECT_EQ(Run([this] { OnExportHtml(m_frame); }),
              (Effects{
                  "busy",
                  "save dialog",
                  "tab 0",
                  "box Saving completed, list data is saved in HTML file.",
                  "shell open " + m_dialogAnswer,
                  "not busy",
              }));
    std::string report;
    ASSERT_TRUE(ReadFile(m_dialogAnswer, report));
    EXPECT_NE(report.find(qolm::Utf16LeBytes(u"Draft with low priority")), std::string::npos);

    m_dialogAnswer = m_temp + "/log.txt";
    EXPECT_EQ(Run([this] { OnSaveLog(m_frame); }),
              (Effects{
                  "save dialog",
                  "log Log for OLM to PST process has been saved.",
                  "box Log for OLM to PST process has been saved.",
              }));
    std::string saved;
    ASSERT_TRUE(ReadFile(m_dialogAnswer, saved));
    EXPECT_NE(saved.find(qolm::Utf16LeBytes(u"Drafts [2] Items found.")), std::string::npos);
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

    const std::string replace = "box scan.OLMSNAP already exists.\nDo you want to replace it?";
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
         "box Saving completed, list data is saved in HTML file.", folder + "/report.html", "",
         false},
        {"log", folder + "/log.txt", [this] { OnSaveLog(m_frame); },
         "box Log for OLM to PST process has been saved.", folder + "/log.txt", "", false},
        // The dialog's name without the extension: replacing the completed name is asked.
        {"snapshot save", folder + "/scan", [this] { OnSaveSnapshot(m_frame); }, replace,
         folder + "/scan.OLMSNAP", "", false},
        // A snapshot cut short by a full disk goes.
        {"failed snapshot save", folder + "/full.OLMSNAP", [this] { OnSaveSnapshot(m_frame); },
         "box Saving of Snapshot has failed: the snapshot file could not be written completely.",
         "", folder + "/full.OLMSNAP", true},
        {"snapshot load", folder + "/scan.OLMSNAP", [this] { OnLoadSnapshot(m_frame); },
         "box Loading snapshot process completed.", "", "", false},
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
            EXPECT_TRUE(ReadFile(c.file, bytes) && bytes.size() > 100) << bytes;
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
