// An e-mail whose page costs the web engine more than a preview may take, clicked with the pointer
// as a user does: the preview ends on a notice of ours in the page's place (the engine's memory
// ceiling, the page's time budget, or its web process dying), the log says so once, the header
// band still names the e-mail, and the next e-mail clicked previews as usual in a new web process.
// The archives come from tools/olmxml.py page-shape: the heavy e-mail is row 0, an ordinary one
// ("The next e-mail.") row 1.
#include "UiTestSupport.h"

#include "app/FrameTexts.h"
#include "app/OpenCommand.h"
#include "platform/ChildProcesses.h"
#include "platform/TextConv.h"
#include "ui/MainFrame.h"
#include "ui/QuillmornWebBrowser.h"
#include "ui/TessarinGridCtrl.h"
#include "ui/TessarinStaticViewer.h"
#include "tests/support/WholeFile.h"

#include <gtest/gtest.h>

#include <wx/webview.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <ostream>
#include <string>
#include <thread>
#include <vector>

using namespace uitest;

namespace {

// Keeps the test's web processes bounded whatever becomes of the ceiling: past 2 GB in all, they
// are ended and the test fails.
class ChildMemoryGuard {
  public:
    static constexpr std::uint64_t kLimit = std::uint64_t(2) << 30;
    ChildMemoryGuard() : m_thread([this] { Run(); }) {}
    ~ChildMemoryGuard() {
        m_stop = true;
        m_thread.join();
        EXPECT_FALSE(m_tripped) << "the web processes passed 2 GB and were ended by the test";
    }

  private:
    void Run() {
        while (!m_stop) {
            std::uint64_t total = 0;
            const std::vector<ChildProcessInfo> children = DescendantProcesses();
            for (const ChildProcessInfo& child : children)
                total += child.residentBytes;
            if (total > kLimit) {
                m_tripped = true;
                for (const ChildProcessInfo& child : children)
                    EndProcessNow(child.pid);
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
    }
    std::atomic<bool> m_stop{false};
    std::atomic<bool> m_tripped{false};
    std::thread m_thread;
};

struct PageCase {
    const char* shape; // of tools/olmxml.py page-shape
    int budgetMs;      // the page's time budget in this test
    const char16_t* notice;
};
void PrintTo(const PageCase& c, std::ostream* out) {
    *out << c.shape;
}

class PageLimitsTest : public ShownFrameTest, public ::testing::WithParamInterface<PageCase> {
  protected:
    void SetUp() override {
        ShownFrameTest::SetUp();
        InstallArchiveJobs(*frame);
        CountPreviewStarts(*frame, m_Started);
        View().Bind(wxEVT_WEBVIEW_LOADED, [this](wxWebViewEvent& event) {
            m_strLoaded = event.GetURL();
            event.Skip();
        });
    }
    void TearDown() override {
        CQuillmornWebBrowser::SetPageTimeBudget(CQuillmornWebBrowser::kDefaultPageTimeBudgetMs);
        ShownFrameTest::TearDown();
    }
    CQuillmornWebBrowser& Browser() { return frame->GetFileViewer()->GetBrowser(); }
    wxWebView& View() { return *Browser().GetWebView(); }
    // The shape's archive opened through the dialog, its Inbox clicked with the pointer.
    void OpenShape(const std::string& shape) {
        const std::string archive = temp.Path() + "/" + shape + ".olm";
        const std::string command =
            "python3 '" QOLM_TOOLS_DIR "/olmxml.py' page-shape " + shape + " '" + archive + "'";
        ASSERT_EQ(std::system(command.c_str()), 0) << command;
        m_strArchive = archive;
        m_strArchiveBytes = ReadWholeFile(archive);
        OpenThroughDialog(archive);
        ASSERT_TRUE(WaitIdle());
        ASSERT_NO_FATAL_FAILURE(
            ClickFolderWithPointer({"Local", "com.microsoft.__Messages", "Inbox"}));
        ASSERT_EQ(frame->GetGrid()->GetRowCount(), 2u);
    }
    void ClickRow(int rowId) {
        ASSERT_TRUE(ClickRowUntilPreviewStarts(*frame, rowId, m_Started)) << "row " << rowId;
        // 200,000 references take the preview's worker seconds, many more under a checker.
        ASSERT_TRUE(WaitIdle(120000));
    }
    // The page last given to the web view (our notice in place of the e-mail's page, or not)
    // has loaded and shows `text` drawn on the screen. The text is searched for only in a page
    // that loaded: the search waits for ever on a web process that has gone.
    bool EndsShowing(const std::u16string& text, bool notice, int timeoutMs) {
        return PumpUntil(
                   [&] {
                       return Browser().IsShowingNotice() == notice &&
                              !Browser().GetMessagePageUrl().empty() &&
                              m_strLoaded == Browser().GetMessagePageUrl() && !View().IsBusy();
                   },
                   timeoutMs) &&
               WaitUntilPageShows(View(), {ToWxText(text)}, 10000);
    }
    static wxString ToWxText(const std::u16string& text) {
        return wxString::FromUTF8(Utf16ToUtf8(text));
    }
    std::size_t LogCount(const std::u16string& line) {
        std::size_t count = 0;
        for (const std::string& one : LogLines(*frame))
            count += one == Utf16ToUtf8(line);
        return count;
    }

    std::atomic<int> m_Started{0};
    wxString m_strLoaded;
    std::string m_strArchive;
    std::string m_strArchiveBytes;
};

TEST_P(PageLimitsTest, AHeavyPageEndsInOurNoticeAndTheNextEMailPreviews) {
    const PageCase& c = GetParam();
    ChildMemoryGuard guard;
    CQuillmornWebBrowser::SetPageTimeBudget(c.budgetMs);
    ASSERT_NO_FATAL_FAILURE(OpenShape(c.shape));

    ASSERT_NO_FATAL_FAILURE(ClickRow(0));
    // Long enough for the engine to reach its ceiling on a machine busy with other tests, well
    // short of what the page alone would take.
    ASSERT_TRUE(EndsShowing(c.notice, true, 60000)) << c.shape;
    Pump(2000); // the new web process paints the notice a moment after its load
    CaptureScreen(std::string("page-limits-") + c.shape + ".png"); // as the user sees it
    EXPECT_EQ(LogCount(c.notice), 1u);
    EXPECT_EQ(frame->GetFileViewer()->m_strSubject, "Heavy page"); // the other panes stay
    EXPECT_EQ(ReadWholeFile(m_strArchive), m_strArchiveBytes);     // the archive is only read

    ASSERT_NO_FATAL_FAILURE(ClickRow(1));
    EXPECT_TRUE(EndsShowing(u"The next e-mail.", false, 30000)) << c.shape;
    EXPECT_EQ(frame->GetFileViewer()->m_strSubject, "Next");
    Pump(500); // nothing more is said of the heavy page
    EXPECT_EQ(LogCount(c.notice), 1u);
}

INSTANTIATE_TEST_SUITE_P(
    Shapes, PageLimitsTest,
    ::testing::Values(
        // A 64 KB picture of 23,000 x 23,000 pixels: gigabytes decoded.
        PageCase{"pixels", CQuillmornWebBrowser::kDefaultPageTimeBudgetMs,
                 qolm::kMsgPageNeededMoreMemory},
        // Layers of SVG references: the page never loads and grows without end.
        PageCase{"svg-use", CQuillmornWebBrowser::kDefaultPageTimeBudgetMs,
                 qolm::kMsgPageNeededMoreMemory},
        // 200,000 pictures: a minute of WebKit's own layout; a budget of 2 s here.
        PageCase{"images", 2000, qolm::kMsgPageNeededMoreTime}),
    [](const ::testing::TestParamInfo<PageCase>& info) {
        std::string name = info.param.shape;
        name.erase(std::remove(name.begin(), name.end(), '-'), name.end());
        return name;
    });

// The web process of an e-mail shown dies (here: killed from outside): the preview says that the
// web engine stopped, and the e-mail clicked next previews in a new process.
TEST_F(PageLimitsTest, AWebProcessThatDiesEndsInOurNotice) {
    ASSERT_NO_FATAL_FAILURE(OpenShape("images"));
    ASSERT_NO_FATAL_FAILURE(ClickRow(1));
    ASSERT_TRUE(EndsShowing(u"The next e-mail.", false, 30000));
    int killed = 0;
    for (const ChildProcessInfo& child : DescendantProcesses()) {
        if (child.name.rfind("WebKitWebProces", 0) == 0) // the system keeps 15 characters
            killed += EndProcessNow(child.pid);
    }
    ASSERT_GT(killed, 0);
    ASSERT_TRUE(EndsShowing(qolm::kMsgPageEngineStopped, true, 30000));
    EXPECT_EQ(LogCount(qolm::kMsgPageEngineStopped), 1u);

    CQuillmornWebBrowser::SetPageTimeBudget(2000);
    ASSERT_NO_FATAL_FAILURE(ClickRow(0)); // the heavy one, ended for its time
    ASSERT_TRUE(EndsShowing(qolm::kMsgPageNeededMoreTime, true, 60000));
    ASSERT_NO_FATAL_FAILURE(ClickRow(1));
    EXPECT_TRUE(EndsShowing(u"The next e-mail.", false, 30000));
}

} // namespace
