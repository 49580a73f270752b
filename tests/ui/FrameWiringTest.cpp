// The frame's wiring of the folder pane and the item grid: their clicks reach the frame's
// handlers, which start the listing and the preview jobs.
#include "UiTestSupport.h"

#include "platform/TextConv.h"
#include "ui/CaptionBar.h"
#include "ui/MainFrame.h"
#include "ui/TessarinGridCtrl.h"
#include "ui/XHtmlTree.h"

#include <gtest/gtest.h>

#include <wx/uiaction.h>

#include <atomic>

using namespace uitest;

namespace {

// Adds nothing to ShownFrameTest; each test below builds its own tree items or grid rows.
class FrameWiringTest : public ShownFrameTest {};

} // namespace

// Inserts the folders by hand, so no archive is opened, then clicks inside Inbox's label.
TEST_F(FrameWiringTest, MouseOnFolderLabelStartsListing) {
    CXHtmlTree* tree = frame->GetFolderTree();
    const wxTreeItemId root = tree->InsertItem("/data/archive.olm", 0, 0, wxTreeItemId());
    const wxTreeItemId inbox = tree->InsertItem("Inbox", 3, 3, root);
    tree->ExpandAll();
    Pump(100);

    // The listing job only counts its runs and sets the running state back to 0, which the
    // right-click check below relies on.
    std::atomic<int> listings{0};
    frame->Jobs().listFolderItems = [&] {
        ++listings;
        app.SetRunning(0);
    };
    wxRect label;
    // Passing true gives just the label's rectangle; it needs the item shown, which is why
    // ExpandAll and Pump come first.
    ASSERT_TRUE(tree->GetBoundingRect(inbox, label, true));
    wxUIActionSimulator mouse;
    // Six pixels in from the label's left edge, at half its height; the move is pumped before the
    // click so the tree sees the pointer there first.
    mouse.MouseMove(tree->ClientToScreen(label.GetPosition() + wxPoint(6, label.height / 2)));
    Pump(50);
    mouse.MouseClick();
    EXPECT_TRUE(PumpUntil([&] { return listings.load() == 1; }));
    EXPECT_EQ(frame->Controller().m_hListedFolder, CXHtmlTree::ItemToParam(inbox));
    EXPECT_EQ(frame->GetCaptionBar()->GetText(), "Inbox");
}

TEST_F(FrameWiringTest, RowClickStartsPreviewWithRowId) {
    CTessarinGridCtrl* grid = frame->GetGrid();
    for (const char16_t* subject : {u"first", u"second"}) {
        CItemGridModel::Row row;
        row.cells[5].text = subject;
        grid->AddRow(row);
    }
    grid->SyncRows();
    std::atomic<int> previewedRow{-1};
    frame->Jobs().previewItem = [&] {
        previewedRow = frame->Controller().m_nPreviewRow;
        app.SetRunning(0);
    };
    // Row id 1 is "second"; its grid row is looked up rather than assumed equal.
    const int gridRow = grid->RowIdToGridRow(1);
    grid->ClickRow(gridRow, false);
    // The preview must get the row id, not the grid row.
    EXPECT_TRUE(PumpUntil([&] { return previewedRow.load() == 1; }));

    // A right click reaches the frame too, and does nothing there.
    app.m_Jobs.WaitUntilIdle(std::chrono::seconds(5));
    grid->ClickRow(gridRow, true);
    EXPECT_EQ(app.IsRunning(), 0);
    EXPECT_TRUE(platform.boxes.empty());
}
