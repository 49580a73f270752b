// The Korean mail of the real export ("[ubuntu-ko]") listed and previewed, for people to look at:
// Hangul in the grid, the header band and the body, written into the build folder as
// preview-hangul.png. The install step brings a font that covers Hangul and the CJK scripts;
// without one every syllable is drawn as a box.
#include "UiTestSupport.h"

#include "app/FileDialogs.h"
#include "app/OpenCommand.h"
#include "platform/TextConv.h"
#include "platform/WindowMessages.h"
#include "ui/MainFrame.h"
#include "ui/QuillmornWebBrowser.h"
#include "ui/TessarinStaticViewer.h"
#include "ui/MainRibbon.h"
#include "ui/TessarinFileSettingDlg.h"
#include "ui/TessarinGridCtrl.h"
#include "ui/XHtmlTree.h"

#include <gtest/gtest.h>

#include <wx/app.h>
#include <wx/webview.h>

#include <cstdlib>
#include <filesystem>
#include <string>

using namespace uitest;

namespace {

class HangulScreenshotTest : public ShownFrameTest {};

TEST_F(HangulScreenshotTest, KoreanMailIsDrawnInHangul) {
    // Each script the export's mails are written in has a font.
    for (const char* lang : {"ko", "ja", "zh-cn", "he", "ru"}) {
        const std::string command = std::string("fc-list :lang=") + lang + " family | grep -q .";
        EXPECT_EQ(std::system(command.c_str()), 0) << "no font covers " << lang;
    }
    if (std::getenv("DISPLAY") == nullptr || std::system("command -v import >/dev/null") != 0)
        GTEST_SKIP() << "no display or no ImageMagick import";
    InstallArchiveJobs(*frame);
    OpenThroughDialog(QOLM_REAL_OLM);
    ASSERT_TRUE(WaitIdle());

    CXHtmlTree* tree = frame->GetFolderTree();
    const wxTreeItemId inbox =
        FindTreeFolder(*tree, {"Local", "com.microsoft.__Messages", "Outlook PST", "Inbox"});
    ASSERT_TRUE(inbox.IsOk());
    tree->SelectItem(inbox);
    frame->SendMessage(UM_FOLDER_SELECTED, 4, CXHtmlTree::ItemToParam(inbox));
    ASSERT_TRUE(PumpUntil([&] { return app.m_Jobs.MayStartJob(); }, 20000));

    CTessarinGridCtrl* grid = frame->GetGrid();
    int korean = -1;
    for (int rowId = 0; rowId < static_cast<int>(grid->GetRowCount()); ++rowId) {
        const CItemGridModel::Row* row = grid->FindRowById(rowId);
        if (row && row->cells[CItemGridModel::kColSubject].text.rfind(u"[ubuntu-ko]", 0) == 0)
            korean = rowId;
    }
    ASSERT_GE(korean, 0) << "the [ubuntu-ko] mail is not listed";
    grid->ClickRow(grid->RowIdToGridRow(korean), false);
    ASSERT_TRUE(PumpUntil([&] { return app.m_Jobs.MayStartJob(); }, 20000));
    // The browser renders in its own process: the picture waits for the body's text.
    EXPECT_TRUE(
        WaitUntilPageShows(*frame->GetFileViewer()->GetBrowser().GetWebView(), {"Tips & Trick"}));
    frame->Update();

    EXPECT_TRUE(CaptureScreen("preview-hangul.png"));
}

} // namespace
