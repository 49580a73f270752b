#include "ui/MarrowfieldView.h"

#include "ControlsTestSupport.h"
#include "app/ShownText.h"
#include "ScreenProbe.h"
#include "platform/WindowMessages.h"
#include "ui/WxText.h"

#include <gtest/gtest.h>
#include <wx/uiaction.h>

using namespace controls_test;

namespace {

CItemGridModel::Row MakeRow(int number, const std::u16string& from, const std::u16string& subject,
                            const std::u16string& date) {
    CItemGridModel::Row row;
    const std::string text = std::to_string(number);
    row.cells[CItemGridModel::kColNumber] = {std::u16string(text.begin(), text.end()),
                                             CTessarinGridCtrl::kImageNormalPriority};
    row.cells[CItemGridModel::kColItemType] = {u"Email", CTessarinGridCtrl::kImageUnread};
    row.cells[CItemGridModel::kColFrom].text = from;
    row.cells[CItemGridModel::kColSubject].text = subject;
    row.cells[CItemGridModel::kColDateTime].text = date;
    row.data = reinterpret_cast<void*>(static_cast<std::uintptr_t>(number));
    return row;
}

class TessarinGridCtrlTest : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(EnsureApp());
        m_pFrame = new wxFrame(nullptr, wxID_ANY, "grid", wxPoint(0, 0), wxSize(900, 400));
        m_pView = new CMarrowfieldView(m_pFrame);
        Grid().SetNotifyTarget(&m_Target);
        m_pFrame->Show();
        const char16_t* froms[] = {u"carol", u"Alice", u"bob", u"alice"};
        for (int i = 1; i <= 10; ++i) {
            Grid().AddRow(MakeRow(i, froms[i % 4], u"Subject " + std::u16string(1, u'A' + i),
                                  i == 9 ? u"02/01/2013 10:00:00" : u"01/05/2014 09:00:00"));
        }
        Pump(100);
    }
    void TearDown() override {
        m_pFrame->Destroy();
        Pump(20);
    }

    CTessarinGridCtrl& Grid() { return m_pView->GetGrid(); }

    void SendGridEvent(wxEventType type, int row, int col) {
        wxGridEvent event(Grid().GetId(), type, &Grid(), row, col);
        Grid().GetEventHandler()->ProcessEvent(event);
        Pump(20);
    }

    wxString ShownText(int gridRow, int col) { return Grid().GetTable()->GetValue(gridRow, col); }

    wxFrame* m_pFrame = nullptr;
    CMarrowfieldView* m_pView = nullptr;
    CRecordingTarget m_Target;
};

TEST_F(TessarinGridCtrlTest, SevenColumnsAndAFilterRowAboveTheRows) {
    EXPECT_EQ(Grid().GetNumberCols(), 7);
    EXPECT_EQ(Grid().GetNumberRows(), 11);
    EXPECT_EQ(Grid().GetRowCount(), 10u);
    EXPECT_EQ(Grid().GetColLabelValue(5), "Subject");
    EXPECT_EQ(Grid().GetRowLabelSize(), 30);
    for (int col = 0; col < 7; ++col) {
        EXPECT_EQ(Grid().CanDragColSize(col), col > 2) << col;
    }
    EXPECT_FALSE(Grid().IsReadOnly(CTessarinGridCtrl::kFilterRow, CItemGridModel::kColFrom));
    EXPECT_TRUE(Grid().IsReadOnly(CTessarinGridCtrl::kFilterRow, CItemGridModel::kColDateTime));
    EXPECT_TRUE(Grid().IsReadOnly(1, CItemGridModel::kColFrom));
}

TEST_F(TessarinGridCtrlTest, HeaderClicksSortWithoutSendingAndRowClicksSendTheSortedRowId) {
    SendGridEvent(wxEVT_GRID_LABEL_LEFT_CLICK, -1, CItemGridModel::kColNumber);
    EXPECT_TRUE(m_Target.m_Messages.empty());
    EXPECT_EQ(ShownText(1, 0), "1");
    EXPECT_EQ(ShownText(2, 0), "10"); // texts: 10 before 9
    EXPECT_EQ(ShownText(10, 0), "9");

    SendGridEvent(wxEVT_GRID_LABEL_LEFT_CLICK, -1, CItemGridModel::kColDateTime);
    EXPECT_EQ(ShownText(1, 6), "01/05/2014 09:00:00"); // from its day: before 02/01/2013
    EXPECT_EQ(ShownText(10, 0), "9");
    SendGridEvent(wxEVT_GRID_LABEL_LEFT_CLICK, -1, CItemGridModel::kColDateTime);
    EXPECT_EQ(ShownText(1, 0), "9");

    SendGridEvent(wxEVT_GRID_CELL_LEFT_CLICK, 1, CItemGridModel::kColSubject);
    ASSERT_EQ(m_Target.m_Messages.size(), 1u);
    EXPECT_EQ(m_Target.m_Messages[0].message, UM_PREVIEW_ITEM);
    EXPECT_EQ(m_Target.m_Messages[0].wParam, 0u);
    EXPECT_EQ(m_Target.m_Messages[0].lParam, 0);
    // Row id 0 is the row shown on top, not the row added first.
    EXPECT_EQ(Grid().FindRowById(0)->data, reinterpret_cast<void*>(9));
    EXPECT_TRUE(Grid().IsInSelection(1, 0));
    EXPECT_EQ(Grid().GetSelectedRows().size(), 1u);
}

TEST_F(TessarinGridCtrlTest, RightClickSelectsAndSendsGridRClick) {
    SendGridEvent(wxEVT_GRID_CELL_RIGHT_CLICK, 4, CItemGridModel::kColTo);
    ASSERT_EQ(m_Target.m_Messages.size(), 1u);
    EXPECT_EQ(m_Target.m_Messages[0].message, UM_GRID_RCLICK);
    EXPECT_EQ(m_Target.m_Messages[0].wParam, 3u);
    EXPECT_TRUE(Grid().IsInSelection(4, 0));
    // A left click elsewhere moves the single selection.
    SendGridEvent(wxEVT_GRID_CELL_LEFT_CLICK, 2, CItemGridModel::kColTo);
    EXPECT_FALSE(Grid().IsInSelection(4, 0));
    EXPECT_EQ(Grid().GetSelectedRows().size(), 1u);
}

TEST_F(TessarinGridCtrlTest, KeyboardCannotExtendTheSelection) {
    SendGridEvent(wxEVT_GRID_CELL_LEFT_CLICK, 3, CItemGridModel::kColFrom);
    Grid().SetFocus();
    wxUIActionSimulator keys;
    keys.Char(WXK_DOWN, wxMOD_SHIFT);
    keys.Char(WXK_DOWN, wxMOD_SHIFT);
    Pump(200);
    EXPECT_EQ(Grid().GetSelectedRows().size(), 1u);
    EXPECT_EQ(m_Target.m_Messages.size(), 1u); // keys send nothing
}

TEST_F(TessarinGridCtrlTest, FilterRowClicksSendNothingAndCommittedFiltersHideRows) {
    SendGridEvent(wxEVT_GRID_CELL_LEFT_CLICK, CTessarinGridCtrl::kFilterRow,
                  CItemGridModel::kColFrom);
    EXPECT_TRUE(m_Target.m_Messages.empty());
    EXPECT_TRUE(Grid().IsCellEditControlEnabled());
    // What the filter box's editor does when the user presses Enter.
    Grid().GetTable()->SetValue(CTessarinGridCtrl::kFilterRow, CItemGridModel::kColFrom, "alice");
    Grid().DisableCellEditControl();
    Pump(50);
    ASSERT_EQ(Grid().GetNumberRows(), 1 + 5); // Alice (i % 4 == 1) and alice (i % 4 == 3)
    for (int row = 1; row < Grid().GetNumberRows(); ++row) {
        EXPECT_TRUE(ShownText(row, CItemGridModel::kColFrom).Lower() == "alice");
    }
    EXPECT_EQ(ShownText(1, 0), "1"); // numbers keep their values
    EXPECT_EQ(ShownText(2, 0), "3");
    // A click on a shown row sends that row's id in the whole order.
    SendGridEvent(wxEVT_GRID_CELL_LEFT_CLICK, 2, CItemGridModel::kColFrom);
    ASSERT_EQ(m_Target.m_Messages.size(), 1u);
    EXPECT_EQ(m_Target.m_Messages[0].wParam, 2u);

    Grid().SetFilterText(CItemGridModel::kColFrom, "");
    EXPECT_EQ(Grid().GetNumberRows(), 11);
}

bool SamePixels(const wxImage& a, const wxImage& b) {
    return a.IsOk() && b.IsOk() && a.GetSize() == b.GetSize() &&
           std::equal(a.GetData(), a.GetData() + a.GetWidth() * a.GetHeight() * 3, b.GetData());
}

// Whether the picture holds any pixel much darker than its first one (text on a plain ground).
bool HasInk(const wxImage& image) {
    const unsigned char* rgb = image.GetData();
    const int ground = rgb[0] + rgb[1] + rgb[2];
    for (int i = 0; i < image.GetWidth() * image.GetHeight(); ++i) {
        if (rgb[3 * i] + rgb[3 * i + 1] + rgb[3 * i + 2] < ground - 200)
            return true;
    }
    return false;
}

// A subject with line ends or a tab in it reads on one line in its row, as with blanks.
TEST_F(TessarinGridCtrlTest, CellTextIsDrawnOnOneLine) {
    const std::u16string subjects[] = {u"first second", u"first\nsecond", u"first\r\nsecond",
                                       u"first\tsecond", u"first\u2028second"};
    constexpr int kCount = 5;
    // The rows lie in the scrolling window, below the frozen filter row.
    wxWindow* window = Grid().GetGridWindow();
    auto cell = [&](int gridRow) {
        const wxGridCellCoords at(gridRow, CItemGridModel::kColSubject);
        const wxRect rect = Grid().BlockToDeviceRect(at, at);
        return screenprobe::Capture(
            wxRect(window->ClientToScreen(rect.GetPosition()), rect.GetSize()).Deflate(1));
    };
    wxImage before[kCount];
    for (int i = 0; i < kCount; ++i) {
        before[i] = cell(1 + i);
    }
    Grid().RemoveAll();
    for (const std::u16string& subject : subjects) {
        Grid().AddRow(MakeRow(1, u"x", subject, u"d"));
    }
    for (int i = 0; i < kCount; ++i) {
        ASSERT_TRUE(PumpUntil([&] { return !SamePixels(cell(1 + i), before[i]); }, 3000))
            << "row " << i << " was not painted again";
    }
    const wxImage oneLine = cell(1);
    EXPECT_TRUE(HasInk(oneLine));
    for (int i = 1; i < kCount; ++i) {
        EXPECT_TRUE(SamePixels(cell(1 + i), oneLine)) << "subject " << i;
    }
}

// A filter text pasted with line ends or a tab reads on one line in its box, as the cells do.
TEST_F(TessarinGridCtrlTest, FilterTextIsDrawnOnOneLine) {
    const std::u16string filters[] = {u"first second", u"first\nsecond", u"first\r\nsecond",
                                      u"first\tsecond", u"first\u2028second"};
    auto box = [&] {
        // No row matches these texts, so the filter row is no longer frozen above the others.
        wxWindow* window = Grid().GetNumberFrozenRows() > 0 ? Grid().GetFrozenRowGridWindow()
                                                            : Grid().GetGridWindow();
        const wxGridCellCoords at(CTessarinGridCtrl::kFilterRow, CItemGridModel::kColSubject);
        const wxRect rect = Grid().BlockToDeviceRect(at, at);
        return screenprobe::Capture(
            wxRect(window->ClientToScreen(rect.GetPosition()), rect.GetSize()).Deflate(1));
    };
    // Each text is drawn after another one, so that a repaint shows as a change.
    auto show = [&](const wxString& filter) {
        const wxImage before = box();
        Grid().SetFilterText(CItemGridModel::kColSubject, filter);
        EXPECT_TRUE(PumpUntil([&] { return !SamePixels(box(), before); }, 3000))
            << "the filter box was not painted again";
        return box();
    };
    auto drawn = [&](const std::u16string& filter) {
        show("zz");
        return show(ToWxText(filter));
    };
    const wxImage oneLine = drawn(filters[0]);
    EXPECT_TRUE(HasInk(oneLine));
    for (std::size_t i = 1; i < std::size(filters); ++i) {
        EXPECT_TRUE(SamePixels(drawn(filters[i]), oneLine)) << "filter " << i;
    }
}

// Each shown row's cells, as the grid draws them, against its row's texts in the model.
void ExpectCellsShowTheirRows(CTessarinGridCtrl& grid) {
    for (int gridRow = 1; gridRow < grid.GetNumberRows(); ++gridRow) {
        const CItemGridModel::Row* row = grid.FindRowById(grid.GridRowToRowId(gridRow));
        ASSERT_NE(row, nullptr) << gridRow;
        for (int col = 0; col < CItemGridModel::kColumnCount; ++col) {
            EXPECT_EQ(grid.GetTable()->GetValue(gridRow, col), ToWxText(row->cells[col].text))
                << "grid row " << gridRow << " column " << col;
        }
    }
}

// A cell's text is cut once, when it is first drawn, and kept while its row keeps its id: rows
// that take new ids by a sort, a row added under a sort or an emptied grid show their own texts.
TEST_F(TessarinGridCtrlTest, CellsShowTheirOwnRowsTextsAfterTheRowsTakeNewIds) {
    ExpectCellsShowTheirRows(Grid());
    Grid().ClickHeader(CItemGridModel::kColSubject);
    ExpectCellsShowTheirRows(Grid());
    Grid().AddRow(MakeRow(11, u"dave", u"Subject 0", u""));  // sorted first
    Grid().AddRow(MakeRow(12, u"erin", u"Subject BB", u"")); // among the others
    ExpectCellsShowTheirRows(Grid());
    EXPECT_EQ(ShownText(1, CItemGridModel::kColSubject), "Subject 0");
    Grid().ClickHeader(CItemGridModel::kColSubject); // reversed
    ExpectCellsShowTheirRows(Grid());
    Grid().RemoveAll();
    Grid().AddRow(MakeRow(1, u"frank", u"New", u""));
    ExpectCellsShowTheirRows(Grid());
}

// A text longer than a cell can show is held in the cell as one line of its beginning with a
// mark; the row keeps it whole, and the filter matches it whole.
TEST_F(TessarinGridCtrlTest, ALongTextIsCutInItsCellAndFilteredWhole) {
    const std::u16string subject = std::u16string(300000, u'x') + u"\nend";
    Grid().AddRow(MakeRow(11, u"long", subject, u""));
    const int gridRow = Grid().RowIdToGridRow(10);
    const wxString shown = ShownText(gridRow, CItemGridModel::kColSubject);
    EXPECT_EQ(shown, wxString('x', kShownLineLength) + wxString::FromUTF8("\xE2\x80\xA6"));
    EXPECT_EQ(Grid().FindRowById(10)->cells[CItemGridModel::kColSubject].text, subject);
    Grid().SetFilterText(CItemGridModel::kColSubject, "x end");
    EXPECT_EQ(Grid().GetModel().GetShownCount(), 0u); // the line end is not a blank to the filter
    Grid().SetFilterText(CItemGridModel::kColSubject, "x\nend");
    ASSERT_EQ(Grid().GetModel().GetShownCount(), 1u);
    EXPECT_EQ(ShownText(1, CItemGridModel::kColSubject), shown);

    // A long filter text shows as one cut line in its box and filters whole.
    const wxString filter = wxString('x', 5000);
    Grid().SetFilterText(CItemGridModel::kColSubject, filter);
    EXPECT_EQ(Grid().GetModel().GetFilter(CItemGridModel::kColSubject).size(), 5000u);
    EXPECT_EQ(Grid().ShownFilterText(CItemGridModel::kColSubject),
              wxString('x', kShownLineLength) + wxString::FromUTF8("\xE2\x80\xA6"));
    EXPECT_EQ(Grid().GetModel().GetShownCount(), 1u);
}

TEST_F(TessarinGridCtrlTest, RemoveAllEmptiesTheGridAndRestartsRowIds) {
    Grid().RemoveAll();
    EXPECT_EQ(Grid().GetNumberRows(), 1);
    EXPECT_EQ(Grid().GetRowCount(), 0u);
    Grid().AddRow(MakeRow(1, u"x", u"y", u""));
    EXPECT_EQ(Grid().FindRowById(0)->data, reinterpret_cast<void*>(1));
    SendGridEvent(wxEVT_GRID_CELL_LEFT_CLICK, 2, 0); // below the last row: no event target
    EXPECT_TRUE(m_Target.m_Messages.empty());
}

TEST_F(TessarinGridCtrlTest, RealMouseClickOnTheHeaderSortsAndOnARowSends) {
    wxUIActionSimulator sim;
    wxWindow* header = Grid().GetGridColLabelWindow();
    const wxRect fromCol = Grid().CellToRect(0, CItemGridModel::kColFrom);
    const wxPoint headerPoint =
        header->ClientToScreen(wxPoint(fromCol.x + fromCol.width / 2, header->GetSize().y / 2));
    sim.MouseMove(headerPoint);
    Pump(50);
    sim.MouseClick();
    ASSERT_TRUE(PumpUntil([&] { return Grid().GetModel().GetSortColumn() == 4; }, 3000))
        << "the header click did not arrive";
    EXPECT_EQ(ShownText(1, CItemGridModel::kColFrom), "alice");
    EXPECT_EQ(ShownText(3, CItemGridModel::kColFrom), "Alice");
    EXPECT_TRUE(m_Target.m_Messages.empty());

    // Row 1 lies in the scrolling window, below the frozen filter row.
    const wxRect cell = Grid().CellToRect(1, CItemGridModel::kColSubject);
    const wxPoint rowPoint = Grid().GetGridWindow()->ClientToScreen(
        wxPoint(cell.x + cell.width / 2, cell.y + cell.height / 2 - Grid().GetRowSize(0)));
    sim.MouseMove(rowPoint);
    Pump(50);
    sim.MouseClick();
    ASSERT_TRUE(PumpUntil([&] { return !m_Target.m_Messages.empty(); }, 3000));
    EXPECT_EQ(m_Target.m_Messages[0].message, UM_PREVIEW_ITEM);
    EXPECT_EQ(m_Target.m_Messages[0].wParam, 0u);
}

} // namespace
