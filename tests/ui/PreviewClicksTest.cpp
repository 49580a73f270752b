// Previews clicked one after another with the mouse, as a user reads a folder: every preview must
// end on its own e-mail in the rendered page, whatever the browser was still loading when the
// next row was clicked.
#include "UiTestSupport.h"

#include "app/FileDialogs.h"
#include "app/OpenCommand.h"
#include "platform/TextConv.h"
#include "ui/MainFrame.h"
#include "ui/MainRibbon.h"
#include "ui/TessarinFileSettingDlg.h"
#include "ui/TessarinGridCtrl.h"
#include "ui/TessarinStaticViewer.h"
#include "ui/XHtmlTree.h"

#include <gtest/gtest.h>

#include <wx/webview.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <map>
#include <string>
#include <thread>
#include <vector>

using namespace uitest;

namespace {

// A line of each Drafts e-mail's body, by its subject.
const std::map<std::string, std::string> kDraftsBodies = {
    {"\xE3\x83\x91\xE3\x83\xBC\xE3\x83\x86\xE3\x82\xA3\xE3\x83\xBC\xE3\x81\xAF\xE4\xBD\x95\xE6\x99"
     "\x82\xE3\x81\xA7\xE3\x81\x99\xE3\x81\x8B\xEF\xBC\x9F",
     "\xE3\x83\xAF\xE3\x82\xA4\xE3\x83\xB3"},                    // ... ワイン？
    {"What time is party?", "\xD0\x92\xD0\xB8\xD0\xBD\xD0\xBE"}, // ... Вино?
    {"\xD7\x91\xD7\x90\xD7\x99\xD7\x96\xD7\x94 \xD7\xA9\xD7\xA2\xD7\x94 \xD7\x94\xD7\x9E\xD7\xA1"
     "\xD7\x99\xD7\x91\xD7\x94?",
     "\xD7\x9C\xD7\x9E\xD7\xA1\xD7\x99\xD7\x91\xD7\x94"}, // ... למסיבה
};

class PreviewClicksTest : public ShownFrameTest {
  protected:
    void SetUp() override {
        ShownFrameTest::SetUp();
        InstallArchiveJobs(*frame);
        // Counted as they start: a preview of this export can end before the next event pump.
        CountPreviewStarts(*frame, m_Started);
        wxWebView* view = frame->GetFileViewer()->GetBrowser().GetWebView();
        view->Bind(wxEVT_WEBVIEW_LOADED, [this](wxWebViewEvent& event) {
            m_Loaded.push_back(event.GetURL());
            event.Skip();
        });
    }
    void Open(const std::string& archive) {
        OpenThroughDialog(archive);
        ASSERT_TRUE(WaitIdle());
    }
    // The address the browser loads the last e-mail's page from.
    wxString MessagePageUrl() { return frame->GetFileViewer()->GetBrowser().GetMessagePageUrl(); }
    wxString PageSource() {
        return frame->GetFileViewer()->GetBrowser().GetWebView()->GetPageSource().Left(300);
    }
    // The viewer ends on the message page of the row's e-mail: the job is over, the browser's last
    // load was the message page, the rendered text holds the e-mail's body and the screen shows
    // it drawn.
    bool EndsOn(const std::string& body, int timeoutMs = 20000) {
        wxWebView* view = frame->GetFileViewer()->GetBrowser().GetWebView();
        return PumpUntil(
                   [&] {
                       return app.m_Jobs.MayStartJob() && !view->IsBusy() && !m_Loaded.empty() &&
                              m_Loaded.back() == MessagePageUrl();
                   },
                   timeoutMs) &&
               WaitUntilPageShows(*view, {wxString::FromUTF8(body)}, timeoutMs);
    }

    // Clicks the row and waits until its preview has started.
    void ClickRow(int rowId) {
        ASSERT_TRUE(ClickRowUntilPreviewStarts(*frame, rowId, m_Started)) << "row " << rowId;
    }

    std::vector<wxString> m_Loaded;
    std::atomic<int> m_Started{0};
};

TEST_F(PreviewClicksTest, EveryClickedPreviewEndsOnItsEMail) {
    Open(QOLM_REAL_OLM);
    ClickFolderWithPointer({"Local", "com.microsoft.__Messages", "Outlook PST", "Drafts"});
    CTessarinGridCtrl* grid = frame->GetGrid();
    ASSERT_EQ(grid->GetRowCount(), 3u);
    std::vector<std::string> bodies;
    for (int id = 0; id < 3; ++id) {
        const auto found = kDraftsBodies.find(
            Utf16ToUtf8(grid->FindRowById(id)->cells[CItemGridModel::kColSubject].text));
        ASSERT_NE(found, kDraftsBodies.end());
        bodies.push_back(found->second);
    }
    const std::size_t boxes = platform.boxes.size();

    // Rows one after another and back, and every fourth time a second row clicked right after
    // the first preview's job ended (0.3 s after the first click at the earliest), while the
    // browser is still busy with the first.
    const int order[] = {0, 1, 2, 1, 0, 2};
    int checked = 0;
    int lastRow = -1;
    std::size_t settled = std::string::npos; // loads seen when the last preview was checked
    for (int step = 0; checked < 60; ++step) {
        // The last preview ended on its e-mail and nothing replaced it afterwards.
        for (std::size_t i = settled; settled != std::string::npos && i < m_Loaded.size(); ++i)
            ASSERT_EQ(m_Loaded[i], MessagePageUrl()) << "step " << step << ": " << PageSource();
        const int row = order[step % 6];
        if (step % 4 == 3) {
            // Neither the row clicked last nor the next one: two clicks on one place would be a
            // double click.
            const int first = 3 - lastRow - row;
            const auto firstClick = std::chrono::steady_clock::now();
            ASSERT_NO_FATAL_FAILURE(ClickRow(first));
            ASSERT_TRUE(WaitIdle());
            std::this_thread::sleep_until(firstClick + std::chrono::milliseconds(300));
        }
        ASSERT_NO_FATAL_FAILURE(ClickRow(row));
        lastRow = row;
        ASSERT_TRUE(EndsOn(bodies[row]))
            << "step " << step << " row " << row << ", last loads "
            << (m_Loaded.empty() ? std::string() : m_Loaded.back().utf8_string()) << ": "
            << PageSource().Left(300);
        ++checked;
        settled = m_Loaded.size();
    }
    // Whatever was still under way has ended; the last e-mail is still there.
    ASSERT_TRUE(EndsOn(bodies[lastRow]));
    EXPECT_EQ(platform.boxes.size(), boxes); // no click was refused
}

} // namespace
