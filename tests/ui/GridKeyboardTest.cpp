// The item grid driven from the keyboard after a row click, as a user reads a folder: the click
// previews its row, and the arrows and Page Down then move the grid's selection, not the output
// pane's tabs.
#include "UiTestSupport.h"

#include "ScreenProbe.h"

#include "app/OpenCommand.h"
#include "ui/MainFrame.h"
#include "ui/OutputWnd.h"
#include "ui/TessarinGridCtrl.h"
#include "ui/TessarinListCtrl.h"
#include "ui/TessarinStaticViewer.h"

#include <gtest/gtest.h>

#include <wx/uiaction.h>

#include <string>
#include <vector>

using namespace uitest;

namespace {

class GridKeyboardTest : public ShownFrameTest {
  protected:
    void SetUp() override {
        ShownFrameTest::SetUp();
        InstallArchiveJobs(*frame);
    }

    // The grid row that the screen shows highlighted in the focused grid's selection colour:
    // the Subject cell of that row is mostly that colour. -1 when none is.
    int RowHighlightedOnScreen() {
        CTessarinGridCtrl* grid = frame->GetGrid();
        grid->Update();
        const wxColour selected = grid->GetSelectionBackground();
        for (int gridRow = 1; gridRow < grid->GetNumberRows(); ++gridRow) {
            const wxPoint centre = GridRowPoint(*grid, grid->GridRowToRowId(gridRow));
            const wxImage cell =
                screenprobe::Capture(wxRect(centre - wxPoint(60, 4), wxSize(120, 8)));
            if (!cell.IsOk())
                continue;
            long matching = 0;
            const long pixels = static_cast<long>(cell.GetWidth()) * cell.GetHeight();
            for (long i = 0; i < pixels; ++i) {
                const unsigned char* rgb = cell.GetData() + 3 * i;
                matching += rgb[0] == selected.Red() && rgb[1] == selected.Green() &&
                            rgb[2] == selected.Blue();
            }
            if (matching * 2 > pixels)
                return gridRow;
        }
        return -1;
    }

    // Presses `key` on the real keyboard and waits until the screen highlights a row other than
    // `from` (or a while has passed); returns the row highlighted then.
    int PressAndWatch(int key, int from) {
        wxUIActionSimulator().Char(key);
        PumpUntil([&] { return RowHighlightedOnScreen() != from; }, 2000);
        Pump(100);
        return RowHighlightedOnScreen();
    }

    std::vector<int> SelectedRows() {
        const wxArrayInt rows = frame->GetGrid()->GetSelectedRows();
        return std::vector<int>(rows.begin(), rows.end());
    }

    bool FileViewerShown() {
        return frame->GetTabWnd()->GetSelection() == COutputWnd::kTabViewer &&
               frame->GetFileViewer()->IsShownOnScreen() && !frame->GetLogList()->IsShownOnScreen();
    }
};

TEST_F(GridKeyboardTest, ArrowsAndPageDownMoveTheSelectionAfterARowClick) {
    OpenThroughDialog(QOLM_REAL_OLM);
    ASSERT_TRUE(WaitIdle());
    ClickFolderWithPointer({"Local", "Address Book"});
    CTessarinGridCtrl* grid = frame->GetGrid();
    ASSERT_EQ(grid->GetRowCount(), 7u);

    // The first row clicked: its preview ends on "File Viewer" with the row highlighted.
    MouseClickAt(GridRowPoint(*grid, 0));
    ASSERT_TRUE(PumpUntil([&] { return frame->GetFileViewer()->GetDetailsList().IsShown(); }));
    ASSERT_TRUE(WaitIdle());
    Pump(300);
    ASSERT_TRUE(FileViewerShown());
    int row = RowHighlightedOnScreen();
    ASSERT_EQ(row, grid->RowIdToGridRow(0));

    for (int press = 1; press <= 2; ++press) {
        const int next = PressAndWatch(WXK_DOWN, row);
        EXPECT_EQ(next, row + 1) << "Down " << press;
        EXPECT_EQ(SelectedRows(), std::vector<int>{next}) << "Down " << press;
        EXPECT_TRUE(FileViewerShown()) << "Down " << press;
        row = next;
    }
    const int afterPage = PressAndWatch(WXK_PAGEDOWN, row);
    EXPECT_GT(afterPage, row);
    EXPECT_EQ(SelectedRows(), std::vector<int>{afterPage});
    EXPECT_TRUE(FileViewerShown());
}

} // namespace
