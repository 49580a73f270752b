// A session of previews writes nothing of the web view's under the user's home: no cache, no
// storage, no salts. The session runs in a process of its own (this test program again, with a
// fresh home), since a web context and its folders are made once per process.
#include "UiTestSupport.h"

#include "app/OpenCommand.h"
#include "platform/WindowMessages.h"
#include "ui/MainFrame.h"
#include "ui/QuillmornWebBrowser.h"
#include "ui/TessarinGridCtrl.h"
#include "ui/TessarinStaticViewer.h"

#include <gtest/gtest.h>

#include <wx/webview.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

using namespace uitest;
namespace fs = std::filesystem;

namespace {

// Set for the session's own process only.
const char kSessionVariable[] = "QOLM_PREVIEW_SESSION";

class PreviewSession : public ShownFrameTest {
  protected:
    // Shows the e-mail or message file and waits until the browser has loaded its page.
    bool Loaded(const std::function<void()>& show) {
        CQuillmornWebBrowser& browser = frame->GetFileViewer()->GetBrowser();
        wxWebView* view = browser.GetWebView();
        m_Loaded.clear();
        show();
        return PumpUntil(
            [&] {
                return app.m_Jobs.MayStartJob() && !view->IsBusy() && !m_Loaded.empty() &&
                       m_Loaded.back() == browser.GetMessagePageUrl();
            },
            20000);
    }
    std::vector<wxString> m_Loaded;
};

// The session: the real export's e-mails, one after another, then a message with a picture part.
TEST_F(PreviewSession, InItsOwnProcess) {
    if (std::getenv(kSessionVariable) == nullptr)
        GTEST_SKIP() << "run by PreviewLeavesNoData in a process of its own";
    InstallArchiveJobs(*frame);
    frame->GetFileViewer()->GetBrowser().GetWebView()->Bind(wxEVT_WEBVIEW_LOADED,
                                                            [this](wxWebViewEvent& event) {
                                                                m_Loaded.push_back(event.GetURL());
                                                                event.Skip();
                                                            });
    OpenThroughDialog(QOLM_REAL_OLM);
    ASSERT_TRUE(WaitIdle());
    for (const std::vector<wxString>& folder :
         {std::vector<wxString>{"Local", "com.microsoft.__Messages", "Outlook PST", "Drafts"},
          std::vector<wxString>{"Local", "com.microsoft.__Messages", "Drafts"}}) {
        ASSERT_NO_FATAL_FAILURE(ClickFolderWithPointer(folder));
        // Each row's preview, as a row click asks for it.
        for (int id = 0; id < static_cast<int>(frame->GetGrid()->GetRowCount()); ++id)
            EXPECT_TRUE(Loaded([&] { frame->SendMessage(UM_PREVIEW_ITEM, id, 0); }))
                << "row " << id;
    }
    EXPECT_TRUE(Loaded([&] {
        frame->GetFileViewer()->ShowFile(wxString::FromUTF8(QOLM_TEST_DATA_DIR) +
                                         "/ui/html_with_cid.mht");
    }));
}

// Every file under `folder`, as paths below it.
std::vector<std::string> FilesUnder(const fs::path& folder) {
    std::vector<std::string> files;
    std::error_code error;
    if (!fs::exists(folder, error))
        return files;
    for (auto it = fs::recursive_directory_iterator(folder, error);
         !error && it != fs::recursive_directory_iterator(); it.increment(error)) {
        if (!it->is_directory(error))
            files.push_back(fs::relative(it->path(), folder).string());
    }
    return files;
}

TEST(PreviewLeavesNoData, UnderAFreshHome) {
    CScratchFolder home;
    const std::string self = fs::read_symlink("/proc/self/exe").string();
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        setenv("HOME", home.Path().c_str(), 1);
        setenv(kSessionVariable, "1", 1);
        // The web view's folders follow the home, not folders named for this run.
        for (const char* name : {"XDG_CACHE_HOME", "XDG_DATA_HOME", "XDG_CONFIG_HOME"})
            unsetenv(name);
        execl(self.c_str(), self.c_str(), "--gtest_filter=PreviewSession.InItsOwnProcess",
              static_cast<char*>(nullptr));
        _exit(127);
    }
    int status = 0;
    const auto start = std::chrono::steady_clock::now();
    while (waitpid(child, &status, WNOHANG) == 0) {
        if (std::chrono::steady_clock::now() - start > std::chrono::minutes(3)) {
            kill(child, SIGKILL);
            waitpid(child, &status, 0);
            FAIL() << "the session did not end";
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "the session failed: " << status;
    const fs::path root(home.Path());
    EXPECT_EQ(FilesUnder(root / ".cache"), std::vector<std::string>());
    EXPECT_EQ(FilesUnder(root / ".local" / "share"), std::vector<std::string>());
}

} // namespace
