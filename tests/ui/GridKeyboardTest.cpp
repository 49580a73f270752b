// The item grid driven from the keyboard after a row click, as a user reads a folder: the click
// previews its row, and the arrows, the page keys, Home and End then move the grid's selection, not
// the output pane's tabs.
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

#include <cstdlib>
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
    // a quarter of the Subject cell's middle band or more is that colour (its text takes part of
    // the rest; no other row shows the colour at all). -1 when none is, also when the selected
    // row lies outside the part of the grid shown.
    int RowHighlightedOnScreen() {
        CTessarinGridCtrl* grid = frame->GetGrid();
        grid->Update();
        const wxColour selected = grid->GetSelectionBackground();
        const wxRect shown = grid->GetGridWindow()->GetScreenRect().Deflate(0, 4);
        for (int gridRow = 1; gridRow < grid->GetNumberRows(); ++gridRow) {
            const wxPoint centre = GridRowPoint(*grid, grid->GridRowToRowId(gridRow));
            if (!shown.Contains(centre))
                continue;
            const wxImage cell =
                screenprobe::Capture(wxRect(centre - wxPoint(90, 4), wxSize(180, 8)));
            if (!cell.IsOk())
                continue;
            long matching = 0;
            const long pixels = static_cast<long>(cell.GetWidth()) * cell.GetHeight();
            for (long i = 0; i < pixels; ++i) {
                const unsigned char* rgb = cell.GetData() + 3 * i;
                matching += rgb[0] == selected.Red() && rgb[1] == selected.Green() &&
                            rgb[2] == selected.Blue();
            }
            if (matching * 4 > pixels)
                return gridRow;
        }
        return -1;
    }

    // Presses `key` on the real keyboard and waits until the screen highlights a row other than
    // `from` (or a while has passed); returns the row highlighted then.
    int PressAndWatch(int key, int from, int modifiers = wxMOD_NONE) {
        wxUIActionSimulator().Char(key, modifiers);
        PumpUntil([&] { return RowHighlightedOnScreen() != from; }, 2000);
        Pump(100);
        return RowHighlightedOnScreen();
    }

    std::vector<int> SelectedRows() {
        const wxArrayInt rows = frame->GetGrid()->GetSelectedRows();
        return std::vector<int>(rows.begin(), rows.end());
    }

    // Clicks the row with the pointer and waits until its preview has ended with the row
    // highlighted.
    void ClickRowAndWaitForPreview(int rowId) {
        CTessarinGridCtrl* grid = frame->GetGrid();
        MouseClickAt(GridRowPoint(*grid, rowId));
        ASSERT_TRUE(WaitIdle());
        ASSERT_TRUE(
            PumpUntil([&] { return RowHighlightedOnScreen() == grid->RowIdToGridRow(rowId); }));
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

// Where a key is to leave the one selected row: the first or the last, or above or below the one
// it was on.
enum class Lands { First, Last, Above, Below };

struct KeyStep {
    int key;
    int modifiers;
    Lands lands;
    const char* name;
};

// Home and End, plain and with Ctrl, and the page keys after them, from a clicked row.
const KeyStep kHomeEndSteps[] = {
    {WXK_END, wxMOD_NONE, Lands::Last, "End"},
    {WXK_PAGEUP, wxMOD_NONE, Lands::Above, "Page Up after End"},
    {WXK_HOME, wxMOD_CONTROL, Lands::First, "Ctrl+Home"},
    {WXK_END, wxMOD_CONTROL, Lands::Last, "Ctrl+End"},
    {WXK_HOME, wxMOD_CONTROL, Lands::First, "Ctrl+Home after Ctrl+End"},
    {WXK_PAGEDOWN, wxMOD_NONE, Lands::Below, "Page Down after Ctrl+Home"},
    {WXK_HOME, wxMOD_NONE, Lands::First, "Home"},
};

class GridHomeEndTest : public GridKeyboardTest {
  protected:
    // Presses the steps' keys in turn; after each, the screen shows the one selected row
    // highlighted where the step lands.
    void PressSteps(const KeyStep* steps, std::size_t count) {
        CTessarinGridCtrl* grid = frame->GetGrid();
        const int first = grid->RowIdToGridRow(0);
        const int last = grid->GetNumberRows() - 1;
        int row = RowHighlightedOnScreen();
        for (std::size_t i = 0; i < count; ++i) {
            const KeyStep& step = steps[i];
            const int next = PressAndWatch(step.key, row, step.modifiers);
            switch (step.lands) {
            case Lands::First:
                EXPECT_EQ(next, first) << step.name;
                break;
            case Lands::Last:
                EXPECT_EQ(next, last) << step.name;
                break;
            case Lands::Above:
                EXPECT_TRUE(next >= first && next < row)
                    << step.name << ": " << row << " to " << next;
                break;
            case Lands::Below:
                EXPECT_GT(next, row) << step.name;
                break;
            }
            EXPECT_EQ(SelectedRows(), std::vector<int>{next}) << step.name;
            EXPECT_TRUE(FileViewerShown()) << step.name;
            if (next < first)
                return; // nothing highlighted: the next steps would start nowhere
            row = next;
        }
    }
};

TEST_F(GridHomeEndTest, HomeAndEndSelectAndShowTheFirstAndTheLastRowOfALongFolder) {
    // Some 300 e-mails: many pages of rows, and still listed in time under valgrind.
    TempFolder archives; // apart from the working folder, which Open empties
    const std::string archive = archives.Path() + "/long.olm";
    const std::string command = "python3 '" QOLM_TOOLS_DIR "/olmxml.py' records-bench '" + archive +
                                "' --count 300 --size 700 --folders 1";
    ASSERT_EQ(std::system(command.c_str()), 0);
    OpenThroughDialog(archive);
    ASSERT_TRUE(WaitIdle());
    ClickFolderWithPointer({"Local", "com.microsoft.__Messages", "Bench 00"});
    ASSERT_EQ(frame->GetGrid()->GetRowCount(), 300u);

    ClickRowAndWaitForPreview(10);
    PressSteps(kHomeEndSteps, std::size(kHomeEndSteps));
}

TEST_F(GridHomeEndTest, EndThenPageUpKeepARowSelectedInAShortFolder) {
    OpenThroughDialog(QOLM_REAL_OLM);
    ASSERT_TRUE(WaitIdle());
    ClickFolderWithPointer({"Local", "com.microsoft.__Messages", "Outlook PST", "Drafts"});
    ASSERT_EQ(frame->GetGrid()->GetRowCount(), 3u);

    ClickRowAndWaitForPreview(1);
    PressSteps(kHomeEndSteps, std::size(kHomeEndSteps));
}

} // namespace
