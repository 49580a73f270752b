// Pictures of the started window for people to look at; written into the build folder.
#include "UiTestSupport.h"

#include "platform/TextConv.h"
#include "ui/MainFrame.h"
#include "ui/QuillmornWebBrowser.h"
#include "ui/TessarinStaticViewer.h"
#include "ui/TessarinAboutDlg.h"
#include "ui/TessarinGridCtrl.h"
#include "ui/XHtmlTree.h"
#include "platform/WindowMessages.h"

#include <gtest/gtest.h>

#include <wx/app.h>
#include <wx/webview.h>

#include <cstdlib>
#include <filesystem>
#include <string>

using namespace uitest;

namespace {

// Inherits the already shown main window, reached as frame.
class ScreenshotTest : public ShownFrameTest {};

} // namespace

TEST_F(ScreenshotTest, StartedWindowAndAboutBox) {
    // The viewer's start page loads in its own process.
    wxWebView* view = frame->GetFileViewer()->GetBrowser().GetWebView();
    // Waits up to 20 s for the viewer's page to finish loading, so the picture does not catch it
    // half drawn.
    EXPECT_TRUE(PumpUntil([view] { return !view->IsBusy(); }, 20000));
    // Paints pending invalid areas now, before the screen is read.
    frame->Update();

    // A failed capture skips the test instead of failing it. Size is checked only after a
    // successful capture.
    if (!CaptureScreen("main-window.png"))
        GTEST_SKIP() << "no display or no ImageMagick import";
    // More than 10000 bytes rules out a nearly blank picture.
    EXPECT_GT(std::filesystem::file_size(ScreenshotFile("main-window.png")), 10000u);

    bool captured = false;
    // Queued before the menu event. It can run only inside a nested event loop started by the
    // handler. It pumps 300 ms so the box paints, captures, then ends each modal about dialog it
    // finds, so ProcessEvent can return.
    wxTheApp->CallAfter([&] {
        Pump(300);
        captured = CaptureScreen("about-box.png");
        for (wxWindow* w : wxTopLevelWindows)
            if (auto* box = dynamic_cast<CTessarinAboutDlg*>(w); box && box->IsModal())
                box->EndModal(wxID_OK);
    });
    wxCommandEvent command(wxEVT_MENU, 323);
    // Runs the handler synchronously, so captured is already final when it is checked below.
    frame->GetEventHandler()->ProcessEvent(command);
    EXPECT_TRUE(captured);
}

// The window with content in every pane, as a listing leaves it, to judge the layout.
TEST_F(ScreenshotTest, WindowWithFoldersRowsAndLog) {

    CXHtmlTree* tree = frame->GetFolderTree();
    const wxTreeItemId root =
        tree->InsertItem("/home/ana/outlook_example.olm", 0, 0, wxTreeItemId());
    // The numbers are the image indices for the normal and the selected state of each item.
    const wxTreeItemId local = tree->InsertItem("Local", 10, 10, root);
    const struct {
        const char* name;
        int image;
    } folders[] = {{"Inbox", 3},        {"Drafts", 2}, {"Sent Items", 7},   {"Deleted Items", 16},
                   {"Junk E-mail", 14}, {"Notes", 5},  {"Address Book", 10}};
    for (const auto& folder : folders)
        tree->InsertItem(folder.name, folder.image, folder.image, local);
    tree->ExpandAll();

    CTessarinGridCtrl* grid = frame->GetGrid();
    // Six rows: odd rows get the read icon and even rows the unread one, and only row 2 carries
    // the attachment mark.
    for (int i = 1; i <= 6; ++i) {
        CItemGridModel::Row row;
        row.cells[0] = {Utf8ToUtf16(std::to_string(i)), CTessarinGridCtrl::kImageNormalPriority};
        row.cells[1] = {u"Email",
                        i % 2 ? CTessarinGridCtrl::kImageRead : CTessarinGridCtrl::kImageUnread};
        row.cells[2] = {i == 2 ? u"Yes" : u"", i == 2 ? CTessarinGridCtrl::kImageAttachment : -1};
        row.cells[3] = {u"ana@example.org"};
        row.cells[4] = {u"Ben Okafor <ben@example.org>"};
        row.cells[5] = {Utf8ToUtf16("Quarterly figures, draft " + std::to_string(i))};
        row.cells[6] = {
            Utf8ToUtf16("2024-03-0" + std::to_string(i) + " 09:1" + std::to_string(i) + ":00")};
        grid->AddRow(row);
    }
    grid->SyncRows();
    frame->SendCaption(u"Inbox");
    frame->SendLogLine(u"Please wait while Inbox folder is scanning....");
    frame->SendLogLine(u"6 items found in Inbox folder.");
    frame->SendMessage(UM_SELECT_OUTPUT_TAB, 0, 0);
    frame->ShowProgressBar(true);
    frame->SendMessage(UM_PROGRESS_RANGE, 0, 10);
    frame->SendMessage(UM_PROGRESS_POS, 6, 0);
    // Gives the posted messages and the layout half a second to take effect before the capture.
    Pump(500);

    if (!CaptureScreen("main-window-filled.png"))
        GTEST_SKIP() << "no display or no ImageMagick import";
    EXPECT_GT(std::filesystem::file_size(ScreenshotFile("main-window-filled.png")), 10000u);
}
