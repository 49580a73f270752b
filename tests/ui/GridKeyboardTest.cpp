// The item grid driven from the keyboard after a row click, as a user reads a folder: the click
// previews its row, and the arrows, the page keys, Home and End then move the grid's selection, not
// the output pane's tabs.
#include "UiTestSupport.h"

#include "ScreenProbe.h"

#include "app/FrameTexts.h"
#include "app/OpenCommand.h"
#include "app/SaveItemsCommands.h"
#include "platform/TextConv.h"
#include "tests/support/ArchiveWriter.h"
#include "ui/MainFrame.h"
#include "ui/MainRibbon.h"
#include "ui/OutputWnd.h"
#include "ui/TessarinGridCtrl.h"
#include "ui/TessarinListCtrl.h"
#include "ui/TessarinStaticViewer.h"

#include <gtest/gtest.h>

#include <wx/textctrl.h>
#include <wx/uiaction.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <unistd.h>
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
    // highlighted. The preview of a row of a folder's contacts file reads that whole file: one of
    // 100,000 contacts takes some five seconds in the sanitizer build.
    void ClickRowAndWaitForPreview(int rowId) {
        CTessarinGridCtrl* grid = frame->GetGrid();
        MouseClickAt(GridRowPoint(*grid, rowId));
        ASSERT_TRUE(WaitIdle());
        ASSERT_TRUE(PumpUntil(
            [&] { return RowHighlightedOnScreen() == grid->RowIdToGridRow(rowId); }, 30000));
    }

    // Some 300 e-mails, generated into `archives` (apart from the working folder, which Open
    // empties), listed with the pointer, and row 10 previewed: many pages of rows, and still
    // listed in time under valgrind.
    void ListThreeHundredEMailsAndClickRowTen(const CScratchFolder& archives) {
        const std::string archive = archives.Path() + "/long.olm";
        const std::string command = "python3 '" QOLM_TOOLS_DIR "/olmxml.py' records-bench '" +
                                    archive + "' --count 300 --size 700 --folders 1";
        ASSERT_EQ(std::system(command.c_str()), 0);
        OpenThroughDialog(archive);
        ASSERT_TRUE(WaitIdle());
        ClickFolderWithPointer({"Local", "com.microsoft.__Messages", "Bench 00"});
        ASSERT_EQ(frame->GetGrid()->GetRowCount(), 300u);
        ClickRowAndWaitForPreview(10);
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
    CScratchFolder archives;
    ASSERT_NO_FATAL_FAILURE(ListThreeHundredEMailsAndClickRowTen(archives));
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

// The keys a user presses in a filter box while typing its text: none of them may move or scroll
// the rows behind the box, end the edit or apply the filter.
struct FilterBoxKey {
    int key;
    int modifiers;
    const char* name;
};
const FilterBoxKey kKeysInFilterBox[] = {
    {WXK_PAGEDOWN, wxMOD_NONE, "Page Down"}, {WXK_PAGEUP, wxMOD_NONE, "Page Up"},
    {WXK_DOWN, wxMOD_NONE, "Down"},          {WXK_UP, wxMOD_NONE, "Up"},
    {WXK_HOME, wxMOD_NONE, "Home"},          {WXK_END, wxMOD_NONE, "End"},
    {WXK_HOME, wxMOD_CONTROL, "Ctrl+Home"},  {WXK_END, wxMOD_CONTROL, "Ctrl+End"},
    {WXK_DOWN, wxMOD_CONTROL, "Ctrl+Down"},  {WXK_PAGEDOWN, wxMOD_NONE, "Page Down again"},
};

class GridFilterBoxTest : public GridKeyboardTest {
  protected:
    // The middle of a column's filter box on the screen.
    wxPoint FilterBoxPoint(int col) {
        CTessarinGridCtrl* grid = frame->GetGrid();
        const wxRect cell = grid->CellToRect(CTessarinGridCtrl::kFilterRow, col);
        wxWindow* window = grid->GetNumberFrozenRows() > 0 ? grid->GetFrozenRowGridWindow()
                                                           : grid->GetGridWindow();
        int x = 0, y = 0;
        grid->CalcScrolledPosition(cell.x + cell.width / 2, cell.y + cell.height / 2, &x, &y);
        return window->ClientToScreen(wxPoint(x, cell.y + cell.height / 2));
    }
    // The text of the filter box being edited; empty when no box is open.
    wxString EditedText(int col = CItemGridModel::kColSubject) {
        CTessarinGridCtrl* grid = frame->GetGrid();
        if (!grid->IsCellEditControlShown())
            return wxString();
        wxGridCellEditor* editor = grid->GetCellEditor(CTessarinGridCtrl::kFilterRow, col);
        auto* text = dynamic_cast<wxTextCtrl*>(editor->GetControl());
        const wxString value = text ? text->GetValue() : wxString();
        editor->DecRef();
        return value;
    }
    // The rows as the screen shows them below the filter row.
    wxImage RowsOnScreen() {
        CTessarinGridCtrl* grid = frame->GetGrid();
        grid->Update();
        return screenprobe::Capture(grid->GetGridWindow()->GetScreenRect());
    }
    // The rows sorted by a click of the pointer on the Subject header, then filtered by `words`
    // typed into the Subject box and Enter, until `shown` rows are shown.
    void SortBySubjectAndFilter(const char* words, std::size_t shown) {
        CTessarinGridCtrl* grid = frame->GetGrid();
        const wxRect column =
            grid->CellToRect(CTessarinGridCtrl::kFilterRow, CItemGridModel::kColSubject);
        int x = 0;
        grid->CalcScrolledPosition(column.x + column.width / 2, 0, &x, nullptr);
        MouseClickAt(
            grid->GetGridColLabelWindow()->ClientToScreen(wxPoint(x, grid->GetColLabelSize() / 2)));
        ASSERT_TRUE(PumpUntil(
            [&] { return grid->GetModel().GetSortColumn() == CItemGridModel::kColSubject; }));
        MouseClickAt(FilterBoxPoint(CItemGridModel::kColSubject));
        ASSERT_TRUE(PumpUntil([&] { return grid->IsCellEditControlShown(); }));
        wxUIActionSimulator keyboard;
        keyboard.Text(words);
        ASSERT_TRUE(PumpUntil([&] { return EditedText() == words; }));
        keyboard.Char(WXK_RETURN);
        ASSERT_TRUE(PumpUntil([&] { return !grid->IsCellEditControlShown(); }));
        ASSERT_TRUE(PumpUntil([&] { return grid->GetModel().GetShownCount() == shown; }))
            << grid->GetModel().GetShownCount() << " "
            << Utf16ToUtf8(grid->GetModel().GetFilter(CItemGridModel::kColSubject));
    }
};

TEST_F(GridFilterBoxTest, KeysInAFilterBoxBeingEditedLeaveTheRowsAndTheTextAlone) {
    CScratchFolder archives;
    ASSERT_NO_FATAL_FAILURE(ListThreeHundredEMailsAndClickRowTen(archives));
    CTessarinGridCtrl* grid = frame->GetGrid();

    // The Subject filter box clicked with the pointer, and a word typed into it.
    MouseClickAt(FilterBoxPoint(CItemGridModel::kColSubject));
    ASSERT_TRUE(PumpUntil([&] { return grid->IsCellEditControlShown(); }));
    wxUIActionSimulator keyboard;
    keyboard.Text("message");
    ASSERT_TRUE(PumpUntil([&] { return EditedText() == "message"; })) << EditedText().utf8_string();
    Pump(300);
    const wxImage rows = RowsOnScreen();
    const std::vector<int> selected = SelectedRows();
    const int top = grid->GetFirstFullyVisibleRow();

    for (const FilterBoxKey& step : kKeysInFilterBox) {
        keyboard.Char(step.key, step.modifiers);
        Pump(300);
        EXPECT_TRUE(grid->IsCellEditControlShown()) << step.name << " ended the edit";
        EXPECT_EQ(EditedText(), "message") << step.name;
        EXPECT_EQ(grid->GetFirstFullyVisibleRow(), top) << step.name << " scrolled the rows";
        EXPECT_TRUE(screenprobe::SamePixels(RowsOnScreen(), rows))
            << step.name << " changed the rows on the screen";
        EXPECT_EQ(SelectedRows(), selected) << step.name;
        EXPECT_EQ(grid->GetModel().GetFilter(CItemGridModel::kColSubject), u"") << step.name;
        EXPECT_EQ(grid->GetRowCount(), 300u) << step.name;
    }

    // What is typed next goes on at the end of the text, and leaving the box applies all of it.
    keyboard.Char(WXK_END);
    keyboard.Text(" 1");
    ASSERT_TRUE(PumpUntil([&] { return EditedText() == "message 1"; }))
        << EditedText().utf8_string();
    keyboard.Char(WXK_RETURN);
    ASSERT_TRUE(PumpUntil([&] { return !grid->IsCellEditControlShown(); }));
    Pump(100);
    EXPECT_EQ(grid->GetModel().GetFilter(CItemGridModel::kColSubject), u"message 1");
    // "Bench message 1 about", "... 10 ..." to "... 19 ..." and "... 100 ..." to "... 199 ...".
    EXPECT_EQ(grid->GetModel().GetShownCount(), 111u);

    // Opened again and left with Escape, the box keeps its filter; a character typed then goes on
    // at its end rather than replacing it.
    MouseClickAt(FilterBoxPoint(CItemGridModel::kColSubject));
    ASSERT_TRUE(PumpUntil([&] { return EditedText() == "message 1"; }));
    keyboard.Char(WXK_ESCAPE);
    ASSERT_TRUE(PumpUntil([&] { return !grid->IsCellEditControlShown(); }));
    keyboard.Char('9');
    ASSERT_TRUE(PumpUntil([&] { return EditedText() == "message 19"; }))
        << EditedText().utf8_string();
    keyboard.Char(WXK_RETURN);
    ASSERT_TRUE(PumpUntil([&] { return !grid->IsCellEditControlShown(); }));
    Pump(100);
    EXPECT_EQ(grid->GetModel().GetFilter(CItemGridModel::kColSubject), u"message 19");
    EXPECT_EQ(grid->GetModel().GetShownCount(), 11u);
}

// A new archive starts with a clean grid: Open empties the filter boxes, what they show too, and
// the sort, so that the first folder clicked afterwards shows all its rows in their order.
TEST_F(GridFilterBoxTest, OpenEmptiesTheFilterBoxesAndTheSort) {
    CScratchFolder archives;
    ASSERT_NO_FATAL_FAILURE(ListThreeHundredEMailsAndClickRowTen(archives));
    CTessarinGridCtrl* grid = frame->GetGrid();

    // The rows sorted by their subject with the pointer, and a filter typed into its box.
    ASSERT_NO_FATAL_FAILURE(SortBySubjectAndFilter("message 42", 1));

    // Another archive opened, and a folder of it clicked.
    OpenThroughDialog(QOLM_REAL_OLM);
    ASSERT_TRUE(WaitIdle());
    EXPECT_EQ(grid->GetModel().GetFilter(CItemGridModel::kColSubject), u"");
    EXPECT_EQ(grid->ShownFilterText(CItemGridModel::kColSubject), "");
    EXPECT_EQ(grid->GetModel().GetSortColumn(), -1);
    ClickFolderWithPointer({"Local", "Address Book"});
    EXPECT_EQ(grid->GetRowCount(), 7u);
    EXPECT_EQ(grid->GetModel().GetShownCount(), 7u);
    EXPECT_EQ(grid->GetNumberRows(), 8); // the filter row and the seven
    EXPECT_EQ(LogLines(*frame).back(),
              "Address Book [7] Items found. Click on emails items to see preview.");
    // The box opened again starts empty.
    MouseClickAt(FilterBoxPoint(CItemGridModel::kColSubject));
    ASSERT_TRUE(PumpUntil([&] { return grid->IsCellEditControlShown(); }));
    EXPECT_EQ(EditedText(), "");
    wxUIActionSimulator().Char(WXK_ESCAPE);
    ASSERT_TRUE(PumpUntil([&] { return !grid->IsCellEditControlShown(); }));
}

// A snapshot loaded over a sorted and filtered folder starts as clean as an opened archive: the
// filter boxes show their prompt again and the header its look without the sort arrow.
TEST_F(GridFilterBoxTest, LoadingASnapshotEmptiesTheFilterBoxesAndTheSort) {
    InstallSaveCommands(*frame);
    CScratchFolder archives;
    ASSERT_NO_FATAL_FAILURE(ListThreeHundredEMailsAndClickRowTen(archives));
    CTessarinGridCtrl* grid = frame->GetGrid();
    const std::string snapshot = archives.Path() + "/long.OLMSNAP";
    ASSERT_TRUE(WaitIdle());
    {
        FileDialogAnswer answer(Utf8ToUtf16(snapshot));
        MouseClickAt(RibbonButtonCentre(*frame, ID_SNAPSHOT_SAVE));
        ASSERT_TRUE(PumpUntil([&] { return !app.m_Jobs.MayStartJob(); }, 3000));
        ASSERT_TRUE(WaitIdle());
    }
    ASSERT_TRUE(std::filesystem::exists(snapshot));
    // What the header and the filter boxes show before the sort and the filter.
    grid->Update();
    // The column headers, without the corner that the rows' scrollbar takes while there are rows.
    auto header = [&] {
        wxRect shown = grid->GetGridColLabelWindow()->GetScreenRect();
        const wxRect last =
            grid->CellToRect(CTessarinGridCtrl::kFilterRow, CItemGridModel::kColumnCount - 1);
        shown.width = std::min(shown.width, last.GetRight());
        return screenprobe::Capture(shown);
    };
    auto filterBox = [&] {
        const wxRect box =
            grid->CellToRect(CTessarinGridCtrl::kFilterRow, CItemGridModel::kColSubject);
        return screenprobe::Capture(wxRect(FilterBoxPoint(CItemGridModel::kColSubject) -
                                               wxPoint(box.width / 2 - 2, box.height / 2 - 2),
                                           wxSize(box.width - 4, box.height - 4)));
    };
    const wxImage plainHeader = header();
    const wxImage emptyBox = filterBox();

    // Sorted by a click on the Subject header, and filtered by a word typed into its box.
    ASSERT_NO_FATAL_FAILURE(SortBySubjectAndFilter("message 42", 1));
    wxUIActionSimulator keyboard;
    ASSERT_TRUE(PumpUntil([&] { return !screenprobe::SamePixels(header(), plainHeader); }))
        << "no sort arrow drawn";
    ASSERT_TRUE(PumpUntil([&] { return !screenprobe::SamePixels(filterBox(), emptyBox); }))
        << "no filter text drawn";
    // And a word typed into the From box, which is left open.
    MouseClickAt(FilterBoxPoint(CItemGridModel::kColFrom));
    ASSERT_TRUE(PumpUntil([&] { return grid->IsCellEditControlShown(); }));
    keyboard.Text("sender");
    ASSERT_TRUE(PumpUntil([&] { return EditedText(CItemGridModel::kColFrom) == "sender"; }));

    // The snapshot loaded with the ribbon's Load button.
    {
        FileDialogAnswer answer(Utf8ToUtf16(snapshot));
        MouseClickAt(RibbonButtonCentre(*frame, ID_SNAPSHOT_LOAD));
        // A small snapshot can load between two looks at the running job: its last log line says
        // that it has.
        ASSERT_TRUE(PumpUntil(
            [&] { return LogLines(*frame).back() == Utf16ToUtf8(qolm::kMsgSnapshotLoaded); },
            20000));
        ASSERT_TRUE(WaitIdle());
    }
    ASSERT_EQ(LogLines(*frame).back(), Utf16ToUtf8(qolm::kMsgSnapshotLoaded));
    EXPECT_EQ(grid->GetModel().GetFilter(CItemGridModel::kColSubject), u"");
    EXPECT_EQ(grid->ShownFilterText(CItemGridModel::kColSubject), "");
    EXPECT_EQ(grid->GetModel().GetSortColumn(), -1);
    Pump(300);
    EXPECT_FALSE(grid->IsCellEditControlShown());
    EXPECT_EQ(grid->GetModel().GetFilter(CItemGridModel::kColFrom), u"");
    EXPECT_EQ(grid->ShownFilterText(CItemGridModel::kColFrom), "");
    EXPECT_TRUE(PumpUntil([&] { return screenprobe::SamePixels(header(), plainHeader); }))
        << "the sort arrow is still drawn";
    EXPECT_TRUE(PumpUntil([&] { return screenprobe::SamePixels(filterBox(), emptyBox); }))
        << "the filter box does not show its prompt";
    // The first folder clicked afterwards shows all its rows, and its box opens empty.
    ClickFolderWithPointer({"Local", "com.microsoft.__Messages", "Bench 00"});
    EXPECT_EQ(grid->GetModel().GetShownCount(), 300u);
    MouseClickAt(FilterBoxPoint(CItemGridModel::kColSubject));
    ASSERT_TRUE(PumpUntil([&] { return grid->IsCellEditControlShown(); }));
    EXPECT_EQ(EditedText(), "");
    keyboard.Char(WXK_ESCAPE);
    ASSERT_TRUE(PumpUntil([&] { return !grid->IsCellEditControlShown(); }));
}

// Counts the toolkit's complaints that a widget was given a place while hidden
// ("Gtk-CRITICAL ... gtk_widget_set_allocation: assertion ... failed"), which it writes to the
// standard error stream: the stream goes to a file while this lives, then back.
class HiddenAllocationCount {
  public:
    HiddenAllocationCount() {
        std::fflush(stderr);
        m_saved = dup(STDERR_FILENO);
        m_file = std::tmpfile();
        if (m_saved >= 0 && m_file != nullptr)
            dup2(fileno(m_file), STDERR_FILENO);
    }
    ~HiddenAllocationCount() { Restore(); }
    // Ends the capture; the lines that name the complaint, also echoed to the real stream.
    int Count() {
        Restore();
        int count = 0;
        if (m_file == nullptr)
            return -1;
        std::rewind(m_file);
        char line[4096];
        while (std::fgets(line, sizeof line, m_file) != nullptr) {
            std::fputs(line, stderr);
            count += std::strstr(line, "gtk_widget_set_allocation") != nullptr;
        }
        return count;
    }

  private:
    void Restore() {
        if (m_saved >= 0) {
            std::fflush(stderr);
            dup2(m_saved, STDERR_FILENO);
            close(m_saved);
            m_saved = -1;
        }
    }
    int m_saved = -1;
    std::FILE* m_file = nullptr;
};

// Editing a filter box, then scrolling the rows both ways, and editing again: the toolkit does
// not complain once.
TEST_F(GridFilterBoxTest, EditingAFilterBoxAndScrollingMakeTheToolkitComplainOfNothing) {
    CScratchFolder archives;
    ASSERT_NO_FATAL_FAILURE(ListThreeHundredEMailsAndClickRowTen(archives));
    CTessarinGridCtrl* grid = frame->GetGrid();
    HiddenAllocationCount complaints;
    wxUIActionSimulator input;
    for (int round = 0; round < 2; ++round) {
        MouseClickAt(FilterBoxPoint(CItemGridModel::kColSubject));
        ASSERT_TRUE(PumpUntil([&] { return grid->IsCellEditControlShown(); }));
        input.Text(round == 0 ? "message" : " 1");
        input.Char(WXK_RETURN);
        ASSERT_TRUE(PumpUntil([&] { return !grid->IsCellEditControlShown(); }));
        Pump(200);
        // The rows scrolled from the keyboard: down a page at a time, to the end and back.
        for (const int key : {WXK_PAGEDOWN, WXK_PAGEDOWN, WXK_END, WXK_PAGEUP, WXK_HOME}) {
            input.Char(key);
            Pump(150);
        }
    }
    Pump(300);
    EXPECT_EQ(complaints.Count(), 0);
}

// The same over a folder of 100,000 rows (an address book as long as a folder lists): a filter
// typed into its box with the real keys, applied, and typed again.
TEST_F(GridFilterBoxTest,
       TypingIntoAFilterBoxOverAHundredThousandRowsMakesTheToolkitComplainOfNothing) {
    CScratchFolder archives;
    const std::string archive = archives.Path() + "/book.olm";
    std::string contacts = "<contacts>";
    for (int i = 0; i < 100000; ++i)
        contacts += "<a/>";
    contacts += "</contacts>";
    ASSERT_TRUE(WriteArchive(
        archive, {{"Local/Address Book/", ""}, {"Local/Address Book/Contacts.xml", contacts}}));
    OpenThroughDialog(archive);
    ASSERT_TRUE(WaitIdle());
    ClickFolderWithPointer({"Local", "Address Book"});
    CTessarinGridCtrl* grid = frame->GetGrid();
    ASSERT_EQ(grid->GetRowCount(), 100000u);
    Pump(300);

    HiddenAllocationCount complaints;
    wxUIActionSimulator input;
    // The rows scrolled to the end from the keyboard, then a filter typed that no row matches.
    ClickRowAndWaitForPreview(grid->GridRowToRowId(3));
    input.Char(WXK_END);
    ASSERT_TRUE(PumpUntil([&] { return grid->IsVisible(grid->GetNumberRows() - 1, 0, false); }));
    Pump(300);
    MouseClickAt(FilterBoxPoint(CItemGridModel::kColSubject));
    ASSERT_TRUE(PumpUntil([&] { return grid->IsCellEditControlShown(); }));
    input.Text("Person");
    ASSERT_TRUE(PumpUntil([&] { return EditedText() == "Person"; }));
    input.Char(WXK_RETURN);
    ASSERT_TRUE(PumpUntil([&] { return !grid->IsCellEditControlShown(); }));
    ASSERT_TRUE(PumpUntil([&] { return grid->GetModel().GetShownCount() == 0u; }));
    Pump(300);
    EXPECT_EQ(complaints.Count(), 0);
}

} // namespace
