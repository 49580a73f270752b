/*
 * Tests the frame controller, which turns private window messages, Stop, Help and Close into calls
 * on a view. A RecordingView logs each call as one line, and a message-box recorder answers every
 * box with the fixture's answer field. Each test sends a message or command through
 * CFrameController, then compares the recorded lines, the boxes, the shell opens and the shared
 * app's running flag. Jobs run on workers whose hooks the tests replace through frame.Jobs().
 * TearDown waits for those workers before it restores the shell-open handler.
 */
#include "app/FrameController.h"
#include "app/FrameTexts.h"
#include "app/ShellOpen.h"
#include "app/WorkingFolder.h"
#include "platform/TextConv.h"
#include "platform/MessageBox.h"
#include "platform/NativeName.h"
#include "platform/WindowMessages.h"
#include "tests/app/PreviewTestSupport.h"
#include "tests/support/MessageBoxRecorder.h"
#include "tests/support/ScratchFolder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <future>
#include <string>
#include <vector>

namespace fs = std::filesystem;
using namespace std::chrono_literals;

namespace {

// Records what the frame's windows were told, as one line per call.
class RecordingView : public IFrameView {
  public:
    void SetProgressRange(int lower, int upper) override {
        Log("range " + std::to_string(lower) + " " + std::to_string(upper));
    }
    void SetProgressPos(int pos) override { Log("pos " + std::to_string(pos)); }
    // Two tabs make indices 0 and 1 valid, so the message table's tab 2 is refused and logs
    // nothing.
    int OutputTabCount() const override { return 2; }
    void SelectOutputTab(int index) override { Log("tab " + std::to_string(index)); }
    void SetCaptionText(const std::u16string& text) override {
        Log("caption " + Utf16ToUtf8(text));
    }
    void ShowViewerPage(const std::u16string& path) override { Log("page " + Utf16ToUtf8(path)); }
    void AppendLogLine(const std::u16string& line) override { Log("log " + Utf16ToUtf8(line)); }
    void ClearViewer() override { Log("clear viewer"); }
    void ClearGrid() override { Log("clear grid"); }
    void RestoreListedFolder(std::intptr_t item) override {
        Log("restore " + std::to_string(item));
    }
    std::u16string GetFolderText(std::intptr_t item) override {
        // Only item 7 has a name. The folder-click tests expect "Inbox" in both the caption and
        // the log; any other item reads "?".
        return item == 7 ? u"Inbox" : u"?";
    }
    // onPump runs after the log line, so a test can act as if a message arrived while the
    // controller pumps.
    void PumpMessages() override {
        Log("pump");
        if (onPump)
            onPump();
    }
    // The view itself stands in for the owner window, so tests compare a box's owner with &view.
    void* OwnerWindow() override { return this; }

    void Log(const std::string& line) { calls.push_back(line); }
    std::vector<std::string> calls;
    std::function<void()> onPump;
};

class FrameControllerTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // Shell opens are recorded and reported as done rather than reaching the desktop. The
        // previous handler is kept so TearDown can put it back.
        m_previousShell = qolm::SetShellOpenHandler([this](void*, const std::u16string& t) {
            opened.push_back(t);
            return true;
        });
        m_temp = m_scratch.Path();
        ASSERT_FALSE(m_scratch.Path().empty());
        app.m_strTempPath = Utf8ToUtf16(m_temp.string());
    }
    void TearDown() override {
        // Waits up to five seconds for any worker a test started, so no job still runs when the
        // handler is restored and the members it uses are destroyed.
        app.m_Jobs.WaitUntilIdle(5s);
        qolm::SetShellOpenHandler(m_previousShell);
    }
    // The working folder the controller cleans. Tests create it under the scratch temp path to see
    // a row click or Close remove it.
    fs::path Working() const { return m_temp / "TessarinOLMTOPSTTmpv2"; }

    CAppShared app;
    RecordingView view;
    // Declared after app and view, because members are built in declaration order and the
    // controller needs both at construction.
    CFrameController frame{app, view};
    // Every box must carry the product caption. The answer is read when the box appears, so a test
    // sets answer before the call that shows the box.
    CMessageBoxRecorder m_recorder{[this](const RecordedBox& box) {
        EXPECT_EQ(box.caption, u"Quillmorn OLM to PST(Demo)");
        return answer;
    }};
    std::vector<RecordedBox>& boxes = m_recorder.boxes;
    std::vector<std::u16string> opened;
    int answer = IDOK;
    CScratchFolder m_scratch{"qolm-fc"};
    fs::path m_temp;
    qolm::ShellOpenHandler m_previousShell;
};

} // namespace

TEST_F(FrameControllerTest, PrivateMessagesReachTheWindows) {
    // Each case gives a message, its parameters and the exact view calls expected; an empty list
    // means the message shows nothing. Position 0 and a wParam of uint32(-5) are ignored, tab 2 is
    // past OutputTabCount, and the right-click messages make no view call here. A range message
    // also resets the position to 0.
    const struct {
        unsigned message;
        std::uintptr_t wParam;
        std::intptr_t lParam;
        std::vector<std::string> expected;
    } cases[] = {
        {UM_PROGRESS_RANGE, 0, 1000, {"range 0 1000", "pos 0"}},
        // Not cut to 16 bits: 70,000 items still give a true bar.
        {UM_PROGRESS_RANGE, 0, 70000, {"range 0 70000", "pos 0"}},
        {UM_PROGRESS_POS, 250, 0, {"pos 250"}},
        {UM_PROGRESS_POS, 0, 0, {}},
        {UM_PROGRESS_POS, static_cast<std::uintptr_t>(std::uint32_t(-5)), 0, {}},
        {UM_SELECT_OUTPUT_TAB, 1, 0, {"tab 1"}},
        {UM_SELECT_OUTPUT_TAB, 0, 0, {"tab 0"}},
        {UM_SELECT_OUTPUT_TAB, 2, 0, {}},
        {UM_TREE_RCLICK, 0, 0, {}},
        {UM_GRID_RCLICK, 3, 0, {}},
    };
    for (const auto& c : cases) {
        view.calls.clear();
        frame.OnMessage(c.message, c.wParam, c.lParam);
        EXPECT_EQ(view.calls, c.expected) << std::hex << c.message << " " << c.wParam;
    }
}

// Text messages carry no text in their parameters: the controller reads the member string set just
// before. The same line sent twice is logged twice.
TEST_F(FrameControllerTest, TextMessagesCarryTheMembersInOrder) {
    frame.m_strCaptionText = qolm::kProductName;
    EXPECT_EQ(frame.OnMessage(UM_SET_CAPTION, 0, 0), 1);
    frame.m_strViewerPage = u"/tmp/Tmp1.html";
    frame.OnMessage(UM_SHOW_VIEWER_PAGE, 0, 0);
    for (const char16_t* line : {u"first", u"second", u"second"}) {
        frame.m_strLogLine = line;
        frame.OnMessage(UM_APPEND_LOG, 0, 0);
    }
    EXPECT_EQ(view.calls, (std::vector<std::string>{"caption " + Utf16ToUtf8(qolm::kProductName),
                                                    "page /tmp/Tmp1.html", "log first",
                                                    "log second", "log second"}));
}

TEST_F(FrameControllerTest, FolderClickStartsListingInOrder) {
    std::promise<void> ran;
    // The listing hook only fulfils a promise, so the test can see the worker ran without listing
    // anything.
    frame.Jobs().listFolderItems = [&ran] { ran.set_value(); };
    CScratchFolder temp;
    std::string page;
    // The blank page is made in a separate scratch folder, and its pinned path is kept to match
    // the "page" line.
    frame.Jobs().createBlankPreviewPage = [&temp, &page] {
        qolm::CWorkingFile made = qolm::CreateWorkingFile(Utf8ToUtf16(temp.Path()), u".html");
        page = Utf16ToUtf8(made.PinnedPath());
        return made;
    };
    // wParam 4 and lParam 7 name the folder item, whose text the view gives as "Inbox".
    EXPECT_EQ(frame.OnMessage(UM_FOLDER_SELECTED, 4, 7), 1);
    ASSERT_TRUE(EndsWith(page, ".html")) << page;
    EXPECT_EQ(view.calls,
              (std::vector<std::string>{"clear viewer", "clear grid", "page " + page, "tab 0",
                                        "pump", "caption Inbox",
                                        "log " + Utf16ToUtf8(qolm::kLogListingWaitBefore) +
                                            "Inbox" + Utf16ToUtf8(qolm::kLogListingWaitAfter)}));
    EXPECT_EQ(frame.m_hListedFolder, 7);
    // Still 1 when the click returns: the job is running until its worker ends.
    EXPECT_EQ(app.IsRunning(), 1); // the worker clears it at its end
    EXPECT_EQ(ran.get_future().wait_for(5s), std::future_status::ready);
    EXPECT_TRUE(boxes.empty());
}

// During the first click's pump, Stop clears the running flag and a second click arrives. That
// click is still refused with a box, so the refusal does not rest on the running flag alone, and
// the listed folder stays 7.
TEST_F(FrameControllerTest, ClickDuringPumpIsRefusedEvenAfterStop) {
    frame.Jobs().listFolderItems = [] {};
    view.onPump = [this] {
        app.SetRunning(0); // Stop answered while the first click pumps
        EXPECT_EQ(frame.OnMessage(UM_FOLDER_SELECTED, 4, 9), 0);
    };
    EXPECT_EQ(frame.OnMessage(UM_FOLDER_SELECTED, 4, 7), 1);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, qolm::kMsgStopToContinue);
    EXPECT_EQ(frame.m_hListedFolder, 7);
}

// While a job runs, a folder click and a row click are each refused with an information box owned
// by the view. The folder click also puts the tree's selection back on the listed item 7.
TEST_F(FrameControllerTest, ClicksRefusedWhileBusy) {
    frame.m_hListedFolder = 7;
    app.SetRunning(1);
    EXPECT_EQ(frame.OnMessage(UM_FOLDER_SELECTED, 4, 9), 0);
    EXPECT_EQ(frame.OnMessage(UM_PREVIEW_ITEM, 3, 0), 0);
    EXPECT_EQ(view.calls, (std::vector<std::string>{"restore 7"}));
    ASSERT_EQ(boxes.size(), 2u);
    for (const RecordedBox& box : boxes) {
        EXPECT_EQ(box.text, qolm::kMsgStopToContinue);
        EXPECT_EQ(box.type, unsigned(MB_OK | MB_ICONINFORMATION));
        EXPECT_EQ(box.owner, &view);
    }
    EXPECT_EQ(frame.m_hListedFolder, 7);
}

// A row click removes the whole working folder before the preview starts. The worker then reads
// row 12, taken from wParam, in m_nPreviewRow.
TEST_F(FrameControllerTest, RowClickCleansWorkingFolderAndStartsPreview) {
    fs::create_directories(Working());
    std::ofstream(Working() / "Tmp1.mht") << "x";
    std::promise<int> seenRow;
    frame.Jobs().previewItem = [&] { seenRow.set_value(frame.m_nPreviewRow); };
    EXPECT_EQ(frame.OnMessage(UM_PREVIEW_ITEM, 12, 0), 1);
    EXPECT_FALSE(fs::exists(Working()));
    EXPECT_EQ(view.calls, (std::vector<std::string>{"clear viewer"}));
    auto row = seenRow.get_future();
    ASSERT_EQ(row.wait_for(5s), std::future_status::ready);
    EXPECT_EQ(row.get(), 12);
}

// With no preview hook set, the job ends at once: the flag returns to 0 and a new job may start.
TEST_F(FrameControllerTest, JobWithoutWorkerEndsAtOnce) {
    EXPECT_EQ(frame.OnMessage(UM_PREVIEW_ITEM, 0, 0), 1);
    EXPECT_EQ(app.IsRunning(), 0);
    EXPECT_TRUE(app.m_Jobs.MayStartJob());
}

// With nothing running, Stop asks nothing, which is why only two boxes are recorded. IDNO keeps
// the job running and IDYES stops it.
TEST_F(FrameControllerTest, StopAsksOnlyWhileRunning) {
    frame.OnStopProcess();
    EXPECT_TRUE(boxes.empty());

    app.SetRunning(1);
    answer = IDNO;
    frame.OnStopProcess();
    EXPECT_EQ(app.IsRunning(), 1);
    answer = IDYES;
    frame.OnStopProcess();
    EXPECT_EQ(app.IsRunning(), 0);
    ASSERT_EQ(boxes.size(), 2u);
    EXPECT_EQ(boxes[1].text, qolm::kMsgConfirmStop);
    EXPECT_EQ(boxes[1].type, unsigned(MB_YESNO | MB_ICONINFORMATION));
}

// The Stop question stands while the job runs, and no longer once the job has ended by itself
// while the question was open: the box then closes, and its answer stops nothing.
TEST_F(FrameControllerTest, StopQuestionStandsOnlyWhileTheJobRuns) {
    std::vector<bool> stood;
    // The box is replaced by one handed a holds predicate. The handler reads the predicate, ends
    // the job, reads it again, and answers IDCANCEL.
    auto previous = SetMessageBoxWhileHandler([&](void* owner, const std::u16string& text,
                                                  const std::u16string& caption, unsigned type,
                                                  const std::function<bool()>& holds) {
        boxes.push_back({text, caption, type, owner});
        stood.push_back(holds());
        app.SetRunning(0); // the job ends while the question is open
        stood.push_back(holds());
        return IDCANCEL;
    });
    app.SetRunning(1);
    frame.OnStopProcess();
    SetMessageBoxWhileHandler(previous);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, qolm::kMsgConfirmStop);
    // true then false: the question holds only while the job runs.
    EXPECT_EQ(stood, (std::vector<bool>{true, false}));
}

// The program's folder by its own name: one with a byte that is not UTF-8 (Latin-1 E9) too.
TEST_F(FrameControllerTest, HelpOpensFileBesideProgramOrSaysItIsMissing) {
    // Each folder name is run twice, first without the help file and then with it.
    for (const char* name : {"plain", "caf\xE9"}) {
        SCOPED_TRACE(name);
        boxes.clear();
        opened.clear();
        app.SetRunning(0);
        const std::filesystem::path folder = m_temp / name;
        std::filesystem::create_directories(folder);
        // The trailing "/" marks a folder. NativeNameToUtf16 converts the name's bytes as the file
        // system holds them, including the non-UTF-8 byte.
        frame.SetProgramFolder(NativeNameToUtf16(folder.string() + "/"));
        frame.OnHelp();
        ASSERT_EQ(boxes.size(), 1u);
        EXPECT_EQ(boxes[0].text, qolm::kMsgHelpMissing);
        EXPECT_TRUE(opened.empty());

        std::ofstream(folder / Utf16ToUtf8(qolm::kHelpFileName)) << "help";
        app.SetRunning(1); // Help does not refuse while a job runs
        frame.OnHelp();
        ASSERT_EQ(opened.size(), 1u);
        EXPECT_EQ(opened[0],
                  NativeNameToUtf16((folder / Utf16ToUtf8(qolm::kHelpFileName)).string()));
        // Still one box: the second Help opened the file without a box.
        EXPECT_EQ(boxes.size(), 1u);
    }
}

TEST_F(FrameControllerTest, CloseRefusedWhileAnyWorkerLives) {
    app.SetRunning(1);
    EXPECT_EQ(frame.OnClose(), 0);

    // Stopped, but its worker has not ended yet.
    app.SetRunning(0);
    std::promise<void> release;
    std::shared_future<void> released = release.get_future().share();
    // This worker blocks until release is set, so a worker is alive during OnClose even though the
    // flag is 0.
    ASSERT_TRUE(app.m_Jobs.StartWorker([released] { released.wait(); }));
    EXPECT_EQ(frame.OnClose(), 0);
    release.set_value();

    ASSERT_EQ(boxes.size(), 2u);
    for (const RecordedBox& box : boxes)
        EXPECT_EQ(box.text, qolm::kMsgStopToClose);
    EXPECT_TRUE(opened.empty());
}

// IDNO makes Close return 0 and touch no window. IDYES returns 16, removes the working folder,
// frees the row records, logs the closing line and opens a web address.
TEST_F(FrameControllerTest, ConfirmedCloseCleansLogsOpensPageAndEnds) {
    answer = IDNO;
    EXPECT_EQ(frame.OnClose(), 0);
    EXPECT_TRUE(view.calls.empty());

    fs::create_directories(Working());
    bool freed = false;
    frame.Jobs().freeRowRecords = [&freed] { freed = true; };
    answer = IDYES;
    EXPECT_EQ(frame.OnClose(), 16);
    EXPECT_FALSE(fs::exists(Working()));
    EXPECT_TRUE(freed);
    EXPECT_EQ(view.calls,
              (std::vector<std::string>{"log " + Utf16ToUtf8(qolm::kLogApplicationClosed)}));
    ASSERT_EQ(opened.size(), 1u);
    EXPECT_EQ(opened[0].rfind(u"https://", 0), 0u);
    ASSERT_EQ(boxes.size(), 2u);
    EXPECT_EQ(boxes[1].text, qolm::kMsgConfirmClose);
    EXPECT_EQ(boxes[1].type, unsigned(MB_YESNO | MB_ICONQUESTION));
}
