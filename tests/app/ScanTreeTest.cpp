// The folder tree Open builds while the scan runs: what becomes of the folders already in the tree
// when the scan fails, is stopped, reads a copy cut short, or the tree fails, on an archive of
// more folders than the scan may hand over before the window has taken the first of them.
#include "app/FolderTreeFeed.h"
#include "app/FrameTexts.h"
#include "app/OpenCommand.h"
#include "app/ShownText.h"
#include "platform/MessageBox.h"
#include "platform/TextConv.h"
#include "tests/app/RecordingFrame.h"
#include "tests/app/RecordingTreeSink.h"
#include "tests/support/ArchiveWriter.h"
#include "tests/support/MessageBoxRecorder.h"
#include "tests/support/ScratchFolder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <new>
#include <string>
#include <thread>
#include <vector>

namespace {

// More folders than the scan may have handed over, unseen by the window, before it must wait.
constexpr int kFolders = static_cast<int>(CFolderTreeFeed::kFoldersPerHandOver) *
                             CFolderTreeFeed::kMaxHandOversInFlight +
                         500;
constexpr std::uintmax_t kCutAt = 1536 * 1024; // inside the big member after the folders

std::string FolderName(int i) {
    char name[64];
    std::snprintf(name, sizeof name, "Local/com.microsoft.__Messages/Inbox/F%05d/", i);
    return name;
}

// Runs a hook once, on the interface thread, when the window takes its first hand-over of folders.
class CHookedFrame : public CRecordingFrame {
  public:
    using CRecordingFrame::CRecordingFrame;
    std::function<void()> atFirstFolders;
    int freezes = 0;
    int thaws = 0;
    void FreezeFolderTree() override {
        if (freezes++ == 0 && atFirstFolders)
            atFirstFolders();
    }
    void ThawFolderTree() override { ++thaws; }
};

// A tree that fails when its folder number failAt is inserted.
class CFailingTree : public CFolderTreeList {
  public:
    std::size_t failAt = 0;
    Item InsertFolder(Item parent, const std::u16string& text, int image,
                      std::uint32_t data) override {
        if (m_Folders.size() == failAt)
            throw std::bad_alloc();
        return CFolderTreeList::InsertFolder(parent, text, image, data);
    }
};

class ScanTreeTest : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_FALSE(m_scratch.Path().empty());
        m_archive = m_scratch.File("many-folders.olm");
        std::vector<ArchiveMember> members;
        for (int i = 0; i < kFolders; ++i)
            members.push_back({FolderName(i), ""});
        members.push_back({"Local/com.microsoft.__Messages/Inbox/com.microsoft.__Attachments/big",
                           std::string(3 * 1024 * 1024, 'x')});
        members.push_back({"Local/Late/", ""});
        ASSERT_TRUE(WriteArchive(m_archive, members));
        m_frame.settingsOlmPath = Utf8ToUtf16(m_archive);
        InstallArchiveJobs(m_frame);
    }

    // Open, run until the worker has ended; false when it did not end.
    bool Open() {
        OnOpenOlm(m_frame);
        return m_loop.RunUntil([this] { return m_app.m_Jobs.AliveWorkers() == 0; });
    }
    bool Saw(const std::string& effect) const {
        return std::find(m_frame.effects.begin(), m_frame.effects.end(), effect) !=
               m_frame.effects.end();
    }
    bool HasFolder(const std::string& text) const {
        return std::any_of(
            m_frame.tree.m_Folders.begin(), m_frame.tree.m_Folders.end(),
            [&](const CFolderTreeList::Folder& f) { return Utf16ToUtf8(f.text) == text; });
    }

    CTestUiLoop m_loop;
    CAppShared m_app;
    CHookedFrame m_frame{m_app};
    CScratchFolder m_scratch;
    std::string m_archive;
    // Each box is noted on the interface thread, in its order among the frame's effects.
    CMessageBoxRecorder m_boxes{[this](const RecordedBox& box) {
        qolm::RunOnUiThread([&] { m_frame.Note("box " + Utf16ToUtf8(box.text)); });
        return IDOK;
    }};
};

TEST_F(ScanTreeTest, AScanThatFailsAfterItsFirstFoldersLeavesNoFolderStandingForAnEntryTakenBack) {
    m_frame.atFirstFolders = [this] { std::filesystem::resize_file(m_archive, kCutAt); };
    ASSERT_TRUE(Open());
    EXPECT_EQ(m_app.IsRunning(), 0);
    EXPECT_TRUE(m_frame.m_OlmReader.m_ZipReader.m_Entries.empty());
    EXPECT_TRUE(m_frame.tree.m_Folders.empty()); // not even the root
    EXPECT_EQ(m_frame.freezes, m_frame.thaws);
    EXPECT_GT(m_frame.freezes, 0);
    EXPECT_TRUE(Saw("progress hidden"));
    EXPECT_FALSE(Saw("caption " + Utf16ToUtf8(qolm::kCaptionScanCompleted)));
    // The user hears why the folders went, in the log and in a box.
    ASSERT_EQ(m_frame.log.size(), 3u);
    EXPECT_EQ(m_frame.log[2], qolm::kMsgCantReadSource);
    EXPECT_EQ(m_frame.effects.back(), "box " + Utf16ToUtf8(qolm::kMsgCantReadSource));
}

// A copy that stopped inside the big member: the folders before it are all in the tree, and the
// user is told that the archive seems cut short and how many members it gave. The whole archive,
// and one without its end record, give no such word: only a member that runs past the end
// of the file does.
TEST_F(ScanTreeTest, ACopyCutShortKeepsItsFoldersAndIsWarnedOf) {
    std::string bytes;
    {
        std::ifstream in(m_archive, std::ios::binary);
        bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    const std::size_t endRecord = bytes.rfind("PK\x05\x06");
    ASSERT_NE(endRecord, std::string::npos);
    const std::string warning = Utf16ToUtf8(qolm::kMsgCutShortBefore) +
                                std::to_string(kFolders + 1) + Utf16ToUtf8(qolm::kMsgCutShortAfter);
    const struct {
        const char* what;
        std::size_t length;
        bool warned;
        std::size_t members;
    } cases[] = {
        {"cut inside the big member", kCutAt, true, kFolders + 1},
        {"whole", bytes.size(), false, kFolders + 2},
        {"without its end record", endRecord, false, kFolders + 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string copy = m_scratch.File("copy.olm");
        {
            std::ofstream out(copy, std::ios::binary | std::ios::trunc);
            out << bytes.substr(0, c.length);
        }
        m_frame.settingsOlmPath = Utf8ToUtf16(copy);
        m_frame.effects.clear();
        ASSERT_TRUE(Open());
        EXPECT_EQ(m_frame.m_OlmReader.m_ZipReader.m_Entries.size(), c.members);
        EXPECT_EQ(m_frame.tree.m_Folders.size(), 4u + kFolders + (c.warned ? 0 : 1));
        EXPECT_EQ(HasFolder("Late"), !c.warned);
        EXPECT_EQ(Saw("log " + warning), c.warned);
        EXPECT_EQ(Saw("box " + warning), c.warned);
        EXPECT_EQ(m_frame.log.size(), c.warned ? 4u : 3u);
        EXPECT_EQ(m_frame.effects.back(), "box " + Utf16ToUtf8(qolm::kMsgScanCompleted));
    }
}

// While the interface thread does not take what the scan hands over, the scan hands over no more
// than its bounds and then waits; once the window runs again, every folder comes in. Folders that
// are new fill a turn of the interface thread first; a folder named again and again adds nothing
// to lay out and fills the hand-overs that may wait.
TEST_F(ScanTreeTest, AScanWaitsForAWindowThatFallsBehindAndThenHandsOverTheRest) {
    const std::string repeated = m_scratch.File("one-folder-named-again.olm");
    {
        std::vector<ArchiveMember> members(kFolders, {"Local/com.microsoft.__Messages/Inbox/", ""});
        members.push_back({"Local/com.microsoft.__Messages/Inbox/com.microsoft.__Attachments/big",
                           std::string(3 * 1024 * 1024, 'x')});
        members.push_back({"Local/Late/", ""});
        ASSERT_TRUE(WriteArchive(repeated, members));
    }
    const std::size_t inFlight = CFolderTreeFeed::kMaxHandOversInFlight;
    const struct {
        const char* what;
        std::string archive;
        bool fillsTheHandOversInFlight;
        std::size_t folders;
    } cases[] = {
        {"new folders", m_archive, false, 4u + kFolders + 1},
        {"one folder named again and again", repeated, true, 5},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        m_frame.tree = CFolderTreeList();
        m_app.SetRunning(1);
        COlmZipReader zip;
        std::atomic<bool> scanned{false};
        std::atomic<bool> finished{false};
        std::thread worker([&] {
            {
                CFolderTreeFeed feed(&m_frame, Utf8ToUtf16(c.archive));
                zip.m_pEntryObserver = &feed;
                EXPECT_EQ(zip.ScanArchive(Utf8ToUtf16(c.archive)), OlmScanOutcome::Completed);
                scanned = true;
                feed.Finish();
            }
            finished = true;
        });
        // The root and the first hand-overs of folders come at once; once none has come for a
        // second, a scan that did not keep to its bounds has had ample time to hand over the
        // rest of its 68.
        const auto start = std::chrono::steady_clock::now();
        auto changed = start;
        for (std::size_t queued = 0;
             std::chrono::steady_clock::now() - changed < std::chrono::seconds(1) &&
             std::chrono::steady_clock::now() - start < std::chrono::seconds(60);) {
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
            if (m_loop.Queued() != queued) {
                queued = m_loop.Queued();
                changed = std::chrono::steady_clock::now();
            }
        }
        EXPECT_GT(m_loop.Queued(), 1u);
        if (c.fillsTheHandOversInFlight)
            EXPECT_EQ(m_loop.Queued(), inFlight);
        else
            EXPECT_LT(m_loop.Queued(), inFlight);
        EXPECT_FALSE(scanned);
        const bool ended = m_loop.RunUntil([&] { return finished.load(); });
        worker.join();
        EXPECT_TRUE(ended);
        EXPECT_LE(m_loop.MostQueued(), inFlight);
        EXPECT_EQ(m_frame.tree.m_Folders.size(), c.folders);
        EXPECT_TRUE(HasFolder("Late"));
    }
}

TEST_F(ScanTreeTest, StopDuringTheScanKeepsTheFoldersInAndAddsNoMore) {
    m_frame.atFirstFolders = [this] { m_app.SetRunning(0); };
    ASSERT_TRUE(Open());
    const std::size_t entries = m_frame.m_OlmReader.m_ZipReader.m_Entries.size();
    EXPECT_EQ(entries, static_cast<std::size_t>(kFolders) + 2); // the scan itself ran to its end
    // The root, Local, com.microsoft.__Messages, Inbox, and the folders handed over before the
    // stop was seen.
    const std::size_t folders = m_frame.tree.m_Folders.size();
    EXPECT_GT(folders, 4u + CFolderTreeFeed::kFoldersPerHandOver - 1);
    EXPECT_LT(folders, 4u + static_cast<std::size_t>(kFolders));
    EXPECT_FALSE(HasFolder("Late"));
    EXPECT_EQ(m_frame.freezes, m_frame.thaws);
    EXPECT_TRUE(Saw("caption " + Utf16ToUtf8(qolm::kCaptionScanCompleted)));
}

TEST_F(ScanTreeTest, ATreeThatFailsEndsTheJobWithTheTreeThawedAndTheEntriesKept) {
    CFailingTree failing;
    failing.failAt = 1000;
    struct CFrame : CHookedFrame {
        using CHookedFrame::CHookedFrame;
        IFolderTreeSink* sink = nullptr;
        IFolderTreeSink& FolderTreeSink() override { return *sink; }
    };
    CFrame frame(m_app);
    frame.sink = &failing;
    frame.settingsOlmPath = m_frame.settingsOlmPath;
    InstallArchiveJobs(frame);
    OnOpenOlm(frame);
    ASSERT_TRUE(m_loop.RunUntil([this] { return m_app.m_Jobs.AliveWorkers() == 0; }));
    EXPECT_EQ(m_app.IsRunning(), 0);
    EXPECT_EQ(failing.m_Folders.size(), 1000u);
    EXPECT_EQ(frame.freezes, frame.thaws);
    EXPECT_EQ(frame.m_OlmReader.m_ZipReader.m_Entries.size(),
              static_cast<std::size_t>(kFolders) + 2);
    // The tree ran out of memory: the user hears why the folders after the first 1000 are
    // missing, as for a scan that runs out of it.
    ASSERT_FALSE(frame.log.empty());
    EXPECT_EQ(frame.log.back(), qolm::kMsgScanOutOfMemory);
    EXPECT_EQ(m_frame.effects.back(), "box " + Utf16ToUtf8(qolm::kMsgScanOutOfMemory));
}

// Hands `entries` to a feed on a worker, as the scan does, and runs the interface thread until
// the feed has finished and everything it handed over has been taken.
void FeedOnAWorker(CMainFrameBase& frame, CTestUiLoop& loop,
                   const std::vector<OlmArchiveEntry>& entries) {
    bool done = false;
    std::thread worker([&] {
        {
            CFolderTreeFeed feed(&frame, u"root");
            for (std::size_t i = 0; i < entries.size(); ++i)
                feed.Add(i, entries[i]);
            feed.Finish();
        }
        qolm::RunOnUiThread([&done] { done = true; });
    });
    EXPECT_TRUE(loop.RunUntil([&done] { return done; }));
    worker.join();
}

// The feed makes on the interface thread, from hand-overs run whenever it gets to them, the tree
// the builder makes when it is given the entries itself: the same items, images and item data.
TEST(FolderTreeFeedTest, BuildsTheTreeTheBuilderBuildsFromTheSameEntries) {
    COlmNamePool names;
    std::vector<OlmArchiveEntry> entries;
    for (int i = 0; i < 1000; ++i) {
        OlmArchiveEntry entry;
        const std::u16string letter(1, static_cast<char16_t>(u'A' + i % 26));
        const std::u16string digit(1, static_cast<char16_t>(u'0' + i % 10));
        entry.Name = names.Add(i % 3 == 2 ? u"Local/F" + letter + u"/message_1.xml"
                                          : u"Local/F" + letter + u"/Sub" + digit + u"/Inbox/");
        entries.push_back(entry);
    }
    CRecordingTreeSink direct;
    {
        CFolderTreeBuilder builder(direct);
        builder.AddRoot(u"root");
        builder.AddFolderEntries(entries, [] { return true; });
    }

    CTestUiLoop loop;
    CAppShared app;
    app.SetRunning(1); // as for a job: the feed takes nothing once the flag is clear
    struct CFrame : CRecordingFrame {
        using CRecordingFrame::CRecordingFrame;
        CRecordingTreeSink sink;
        IFolderTreeSink& FolderTreeSink() override { return sink; }
        void FreezeFolderTree() override {}
        void ThawFolderTree() override {}
    } frame(app);
    FeedOnAWorker(frame, loop, entries);
    EXPECT_EQ(frame.sink.Lines(), direct.Lines());
}

// What one hand-over and one turn of the interface thread (the hand-overs it runs before it has
// nothing left to run and turns to the window) lay out, seen from the interface thread: the
// folders and label characters that reach the tree between each freeze and thaw.
class CLayoutMeasuringFrame : public CRecordingFrame {
  public:
    CLayoutMeasuringFrame(CAppShared& app, CTestUiLoop& loop)
        : CRecordingFrame(app), m_loop(loop) {}
    void FreezeFolderTree() override {
        m_foldersBefore = tree.m_Folders.size();
        // A window slower than the scan: left alone, the scan would hand over all it may.
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    void ThawFolderTree() override {
        std::size_t folders = 0, chars = 0;
        for (std::size_t i = m_foldersBefore; i < tree.m_Folders.size(); ++i, ++folders)
            chars += tree.m_Folders[i].text.size();
        mostFoldersPerHandOver = std::max(mostFoldersPerHandOver, folders);
        mostCharsPerHandOver = std::max(mostCharsPerHandOver, chars);
        m_turnFolders += folders;
        m_turnChars += chars;
        mostFoldersPerTurn = std::max(mostFoldersPerTurn, m_turnFolders);
        mostCharsPerTurn = std::max(mostCharsPerTurn, m_turnChars);
        if (m_loop.Queued() == 0) // the interface thread turns to the window next
            m_turnFolders = m_turnChars = 0;
    }
    std::size_t mostFoldersPerHandOver = 0, mostCharsPerHandOver = 0;
    std::size_t mostFoldersPerTurn = 0, mostCharsPerTurn = 0;

  private:
    CTestUiLoop& m_loop;
    std::size_t m_foldersBefore = 0;
    std::size_t m_turnFolders = 0, m_turnChars = 0;
};

// Each hand-over and each turn keeps to its budgets, in folders and in the characters of the
// labels it lays out, on the shapes that fill each; a hand-over may pass its budget by what its
// last name adds (a name of 1,024 characters names at most 512 folders).
TEST(FolderTreeFeedTest, EachHandOverAndEachTurnKeepToTheirBudgets) {
    constexpr std::size_t kLongestName = 1024;
    constexpr std::size_t kMostFoldersOfAName = kLongestName / 2;
    const struct {
        const char* shape;
        int names;
        std::function<std::string(int)> name;
    } cases[] = {
        {"names nesting hundreds of one-letter folders", 300,
         [](int i) {
             char head[32];
             std::snprintf(head, sizeof head, "Local/%04d/", i);
             std::string name = head;
             while (name.size() + 2 <= 1024)
                 name += "a/";
             return name;
         }},
        {"labels of about a thousand letters", 400,
         [](int i) {
             char head[32];
             std::snprintf(head, sizeof head, "Local/%04d", i);
             return std::string(head) + std::string(kShownLineLength - 4, 'x') + "/";
         }},
        {"a wide tree of short labels", 6000,
         [](int i) {
             char name[64];
             std::snprintf(name, sizeof name, "Local/Top %03d/Sub %03d/", i / 100, i % 100);
             return std::string(name);
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.shape);
        COlmNamePool names;
        std::vector<OlmArchiveEntry> entries;
        for (int i = 0; i < c.names; ++i) {
            OlmArchiveEntry entry;
            entry.Name = names.Add(Utf8ToUtf16(c.name(i)));
            entries.push_back(entry);
        }
        CFolderTreeList direct;
        {
            CFolderTreeBuilder builder(direct);
            builder.AddRoot(u"root");
            builder.AddFolderEntries(entries, [] { return true; });
        }
        CTestUiLoop loop;
        CAppShared app;
        app.SetRunning(1);
        CLayoutMeasuringFrame frame(app, loop);
        FeedOnAWorker(frame, loop, entries);
        EXPECT_EQ(frame.tree.m_Folders.size(), direct.m_Folders.size());

        EXPECT_LE(frame.mostFoldersPerHandOver,
                  CFolderTreeFeed::kNestedFoldersPerHandOver + kMostFoldersOfAName);
        EXPECT_LE(frame.mostCharsPerHandOver,
                  CFolderTreeFeed::kLabelCharsPerHandOver + kLongestName);
        EXPECT_LE(frame.mostFoldersPerTurn,
                  std::max(CFolderTreeFeed::kFoldersPerTurn, frame.mostFoldersPerHandOver));
        EXPECT_LE(frame.mostCharsPerTurn,
                  std::max(CFolderTreeFeed::kLabelCharsPerTurn, frame.mostCharsPerHandOver));
    }
}

} // namespace
