// A job that ends while the user has a box open over the main window, with the toolkit's own boxes
// and the real pointer and keys, on a display without a window manager (where what is raised last
// covers the rest): Stop's question goes with the job it asks about, the job's closing box comes
// on top of whatever is still open, and once the boxes are answered the window takes clicks. The
// search dialog's Stop question goes with its search the same way.
#include "UiTestSupport.h"

#include "ScreenProbe.h"

#include "app/FrameTexts.h"
#include "app/JobRunner.h"
#include "app/OpenCommand.h"
#include "app/UiDispatch.h"
#include "platform/MessageBox.h"
#include "platform/TextConv.h"
#include "ui/MainFrame.h"
#include "ui/MainRibbon.h"
#include "ui/ModalDialogHook.h"
#include "ui/TessarinAboutDlg.h"
#include "ui/TessarinSearchPSTFileDlg.h"
#include "ui/WxPlatform.h"
#include "ui/XHtmlTree.h"

#include <gtest/gtest.h>

#include <wx/thread.h>
#include <wx/timer.h>
#include <wx/uiaction.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

using namespace uitest;

namespace {

const std::string kStopQuestion = Utf16ToUtf8(qolm::kMsgConfirmStop);
// The scan's closing box.
constexpr const char16_t* kScanCompleted = qolm::kMsgScanCompleted;
const char kScanCompletedStart[] = "Scanning process completed for selected olm file";

// Steps of the user's, run in turn from a timer on whichever event loop runs (the boxes run loops
// of their own); each is tried every 20 ms until it answers true. A step that has not come true
// within 10 s is given up, and so are the ones after it but the last, which cleans up: the test
// could not end while a box is left open.
class Steps {
  public:
    explicit Steps(std::vector<std::function<bool()>> steps) : m_steps(std::move(steps)) {
        m_timer.Bind(wxEVT_TIMER, [this](wxTimerEvent&) { Turn(); });
        m_timer.Start(20);
    }
    bool Done() const { return m_next == m_steps.size(); }
    // The first step given up, or -1.
    int GivenUp() const { return m_givenUp; }

  private:
    void Turn() {
        if (m_running || Done())
            return; // a step's own waiting handles events; not again inside it
        m_running = true;
        const auto now = std::chrono::steady_clock::now();
        if (m_next + 1 < m_steps.size() && now - m_since > std::chrono::seconds(10)) {
            m_givenUp = static_cast<int>(m_next);
            m_next = m_steps.size() - 1;
        }
        if (m_steps[m_next]()) {
            ++m_next;
            m_since = std::chrono::steady_clock::now();
        }
        m_running = false;
        if (Done())
            m_timer.Stop();
    }

    std::vector<std::function<bool()>> m_steps;
    std::size_t m_next = 0;
    int m_givenUp = -1;
    std::chrono::steady_clock::time_point m_since = std::chrono::steady_clock::now();
    wxTimer m_timer;
    bool m_running = false;
};

bool Contains(const std::string& text, const std::string& part) {
    return text.find(part) != std::string::npos;
}

// The native box (or wx dialog) shown modally now, closed as Escape would: the way out of a test
// that found a box left open.
void CloseLeftDialog() {
    wxDialog* dialog = CModalDialogHook::Topmost();
    if (dialog != nullptr)
        CancelModalDialog(*dialog);
}

// What the screen shows, top first: "question", "closing box", "about" and "main window"; other
// windows are left out.
std::vector<std::string> Stacking(CMainFrame& frame) {
    std::vector<std::string> names;
    const CTessarinAboutDlg* about = ShownModal<CTessarinAboutDlg>();
    for (const screenprobe::ShownWindow& shown : screenprobe::ShownWindowsTopFirst()) {
        if (Contains(shown.texts, kStopQuestion))
            names.push_back("question");
        else if (Contains(shown.texts, kScanCompletedStart))
            names.push_back("closing box");
        else if (shown.widget == frame.GetHandle())
            names.push_back("main window");
        else if (about != nullptr && shown.widget == about->GetHandle())
            names.push_back("about");
    }
    return names;
}

bool Shows(const std::vector<std::string>& stacking, const std::string& name) {
    return std::find(stacking.begin(), stacking.end(), name) != stacking.end();
}

using Stack = std::vector<std::string>;

struct EndCase {
    const char* name;
    int opener;       // the ribbon button clicked while the job runs
    const char* box;  // what it opens, by its name in Stacking
    bool closingBox;  // the job ends as a scan does, with its closing box; else as a listing
    Stack atEnd;      // what the screen shows once the job has ended
    Stack afterClose; // once the closing box has been answered
};

class StopQuestionTest : public ShownFrameTest {
  protected:
    void SetUp() override {
        ShownFrameTest::SetUp();
        InstallArchiveJobs(*frame);
    }
};

TEST_F(StopQuestionTest, AJobThatEndsUnderAnOpenBoxLeavesNoBoxBehindAndTheWindowTakesClicks) {
    OpenThroughDialog(QOLM_REAL_OLM);
    ASSERT_TRUE(WaitIdle());
    CXHtmlTree* tree = frame->GetFolderTree();
    const wxTreeItemId folder = FindTreeFolder(*tree, {"Local", "Address Book"});
    const wxTreeItemId other = FindTreeFolder(*tree, {"Local", "com.microsoft.__Messages"});
    ASSERT_TRUE(folder.IsOk() && other.IsOk());
    const ToolkitMessageBoxes boxes;

    const EndCase cases[] = {
        {"Stop, then the job ends as a scan",
         ID_OLM_STOP,
         "question",
         true,
         {"closing box", "main window"},
         {"main window"}},
        {"Stop, then the job ends as a listing",
         ID_OLM_STOP,
         "question",
         false,
         {"main window"},
         {"main window"}},
        {"About, then the job ends as a scan",
         ID_OLM_ABOUT,
         "about",
         true,
         {"closing box", "about", "main window"},
         {"about", "main window"}},
    };
    for (const EndCase& c : cases) {
        SCOPED_TRACE(c.name);
        // The job under test runs until the box the user opened is on the screen, then ends as
        // its kind does: the flag cleared first, then the closing box, if any.
        std::atomic<bool> release{false};
        std::atomic<int> listings{0};
        frame->Jobs().listFolderItems = [&] {
            if (listings++ == 0) {
                const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(20);
                while (!release && std::chrono::steady_clock::now() < end)
                    std::this_thread::sleep_for(std::chrono::milliseconds(10));
                app.SetRunning(0);
                if (c.closingBox)
                    ShowMessageBox(frame->OwnerWindow(), kScanCompleted, kApplicationTitle,
                                   MB_OK | MB_ICONINFORMATION);
                return;
            }
            app.SetRunning(0); // a later click's listing: only counted
        };
        MouseClickAt(FolderLabelPoint(*tree, folder));
        ASSERT_TRUE(PumpUntil([&] { return app.IsRunning() == 1; }));
        Pump(300); // Stop drawn enabled

        Stack atEnd, afterClose;
        bool clickTaken = false, leftOpen = false;
        auto endedAt = std::chrono::steady_clock::now();
        Steps steps({
            [&] {
                if (!Shows(Stacking(*frame), c.box))
                    return false;
                release = true;
                return true;
            },
            [&] {
                // The scan's worker waits on its closing box: only the flag tells the end.
                endedAt = std::chrono::steady_clock::now();
                return app.IsRunning() == 0;
            },
            [&] {
                if (c.closingBox ? !Shows(Stacking(*frame), "closing box")
                                 : std::chrono::steady_clock::now() - endedAt <
                                       std::chrono::milliseconds(500))
                    return false;
                Pump(300);
                atEnd = Stacking(*frame);
                CaptureScreen(std::string("job-end-") + std::to_string(&c - cases) + ".png");
                if (c.closingBox)
                    wxUIActionSimulator().Char(WXK_RETURN);
                return true;
            },
            [&] {
                if (Shows(Stacking(*frame), "closing box"))
                    return false;
                Pump(300);
                afterClose = Stacking(*frame);
                if (auto* about = ShownModal<CTessarinAboutDlg>())
                    about->EndModal(wxID_OK);
                return true;
            },
            [&] {
                Pump(300);
                MouseClickAt(FolderLabelPoint(*tree, other));
                clickTaken = PumpUntil([&] { return listings >= 2; }, 3000);
                return true;
            },
            [&] {
                // A box still open would keep the test waiting: it goes, and the test fails.
                leftOpen = CModalDialogHook::Topmost() != nullptr;
                CloseLeftDialog();
                return CModalDialogHook::Topmost() == nullptr;
            },
        });
        MouseClickAt(RibbonButtonCentre(*frame, c.opener));
        EXPECT_TRUE(PumpUntil([&] { return steps.Done(); }, 60000));
        EXPECT_EQ(steps.GivenUp(), -1) << "a step did not come true";
        ASSERT_TRUE(WaitIdle());

        EXPECT_EQ(atEnd, c.atEnd);
        EXPECT_EQ(afterClose, c.afterClose);
        EXPECT_TRUE(clickTaken) << "the tree did not take the click";
        EXPECT_FALSE(leftOpen) << "a box was left open";
        frame->Jobs().listFolderItems = nullptr;
    }
}

} // namespace

namespace {

// The workers' hand-overs to the interface thread, the first `passed` of them let through and the
// later ones held until Release(): a worker waits on each, so a search held here is a search of a
// tree large enough that its walk is still going when the user has read the question.
class HeldHandOvers {
  public:
    explicit HeldHandOvers(int passed) : m_passed(passed) {
        qolm::UiThreadHooks hooks;
        hooks.post = [this](std::function<void()> call) {
            const std::lock_guard<std::mutex> lock(m_mutex);
            if (m_passed > 0 || m_released) {
                --m_passed;
                wxTheApp->CallAfter(std::move(call));
            } else {
                m_held.push_back(std::move(call));
            }
            return true;
        };
        hooks.isUiThread = [] { return wxThread::IsMain(); };
        qolm::SetUiThreadHooks(std::move(hooks));
    }
    // Only once no worker is alive: the hooks are not changed under a caller.
    ~HeldHandOvers() { qolm::InstallWxUiThread(); }
    HeldHandOvers(const HeldHandOvers&) = delete;
    HeldHandOvers& operator=(const HeldHandOvers&) = delete;

    void Release() {
        const std::lock_guard<std::mutex> lock(m_mutex);
        m_released = true;
        for (std::function<void()>& call : m_held)
            wxTheApp->CallAfter(std::move(call));
        m_held.clear();
    }
    bool Holding() const {
        const std::lock_guard<std::mutex> lock(m_mutex);
        return !m_held.empty();
    }

  private:
    mutable std::mutex m_mutex;
    int m_passed;
    bool m_released = false;
    std::vector<std::function<void()>> m_held;
};

bool QuestionShown() {
    for (const screenprobe::ShownWindow& shown : screenprobe::ShownWindowsTopFirst()) {
        if (Contains(shown.texts, kStopQuestion))
            return true;
    }
    return false;
}

wxPoint CentreOf(const wxWindow& window) {
    const wxSize size = window.GetSize();
    return window.ClientToScreen(wxPoint(size.x / 2, size.y / 2));
}

TEST(SearchStopQuestionTest, TheQuestionClosesWithTheSearchAndTheDialogTakesClicks) {
    const CScratchFolder temp;
    for (const char* name : {"a.olm", "sub/b.olm", "sub/deeper/c.olm"}) {
        const std::filesystem::path file = std::filesystem::path(temp.Path()) / name;
        std::filesystem::create_directories(file.parent_path());
        std::ofstream(file) << "x";
    }
    const ToolkitMessageBoxes boxes;
    CJobRunner runner;
    std::u16string olmPath = u"kept";
    CTessarinSearchPSTFileDlg dialog(nullptr, olmPath, runner);
    // The search's first hand-over (its controls) goes through; its first find waits.
    HeldHandOvers handOvers(1);

    std::string statusAtEnd;
    bool leftOpen = false;
    Steps steps({
        [&] {
            if (!dialog.IsModal() || !dialog.m_btnSearch->IsShownOnScreen())
                return false;
            Pump(300);
            dialog.m_editFolder->ChangeValue(wxString::FromUTF8(temp.Path()));
            MouseClickAt(CentreOf(*dialog.m_btnSearch));
            return true;
        },
        [&] {
            if (!dialog.m_btnStop->IsShownOnScreen() || !handOvers.Holding())
                return false;
            Pump(300); // Stop drawn
            MouseClickAt(CentreOf(*dialog.m_btnStop));
            return true;
        },
        [&] {
            if (!QuestionShown())
                return false;
            handOvers.Release(); // the walk goes on to its end, the question unanswered
            return true;
        },
        [&] {
            if (dialog.IsSearching())
                return false;
            statusAtEnd = dialog.m_staticStatus->GetLabel().utf8_string();
            return true;
        },
        [&] { return !QuestionShown() && CModalDialogHook::Topmost() == &dialog; },
        [&] {
            Pump(300);
            MouseClickAt(CentreOf(*dialog.m_btnCancel));
            return !dialog.IsModal() || PumpUntil([&] { return !dialog.IsModal(); }, 3000);
        },
        [&] {
            // A box still open would keep the test waiting: it goes, and the test fails.
            handOvers.Release();
            leftOpen = leftOpen || CModalDialogHook::Topmost() != nullptr;
            CloseLeftDialog();
            return CModalDialogHook::Topmost() == nullptr;
        },
    });
    const int result = dialog.ShowModal();
    EXPECT_TRUE(PumpUntil([&] { return steps.Done(); }, 60000));
    ASSERT_TRUE(runner.WaitUntilIdle(std::chrono::seconds(10)));

    EXPECT_EQ(steps.GivenUp(), -1) << "a step did not come true";
    EXPECT_EQ(statusAtEnd, Utf16ToUtf8(qolm::kStatusFilesFound) + "3");
    EXPECT_FALSE(leftOpen) << "a box was left open";
    EXPECT_EQ(result, wxID_CANCEL);
    EXPECT_EQ(olmPath, u"") << "Cancel did not take the click";
}

} // namespace
