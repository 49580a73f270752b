#include "ui/TessarinGridCtrl.h"

#include "platform/NotifyTarget.h"
#include "platform/TextConv.h"
#include "platform/WindowMessages.h"
#include "ui/ControlImages.h"
#include "ui/ShownLineText.h"
#include "ui/WxText.h"

#include <wx/control.h>
#include <wx/dc.h>
#include <wx/renderer.h>
#include <wx/settings.h>
#include <wx/textctrl.h>

const wxString CTessarinGridCtrl::kFilterPrompt = "<Filter>";

namespace {

struct ColumnLayout {
    const char* title;
    int width;
    int headerImage; // -1: none
    bool fixedWidth;
    bool centred;
};

const ColumnLayout kColumns[CItemGridModel::kColumnCount] = {
    {"S.No.", 20, CTessarinGridCtrl::kHeaderExclamation, true, false},
    {"Item Type", 20, CTessarinGridCtrl::kHeaderPage, true, false},
    {"Attachment", 20, CTessarinGridCtrl::kHeaderClip, true, false},
    {"To", 150, -1, false, true},
    {"From", 150, -1, false, true},
    {"Subject", 200, -1, false, true},
    {"Date/Time", 200, -1, false, false},
};

constexpr int kRowHeaderWidth = 30;
constexpr int kCellMargin = 3;

// The cells of the sorted column are drawn marked with a light tint of the selection colour.
wxColour SortedColumnColour(const wxColour& back) {
    const wxColour tint = wxSystemSettings::GetColour(wxSYS_COLOUR_HIGHLIGHT);
    auto mix = [](int a, int b) { return static_cast<unsigned char>((a * 92 + b * 8) / 100); };
    return wxColour(mix(back.Red(), tint.Red()), mix(back.Green(), tint.Green()),
                    mix(back.Blue(), tint.Blue()));
}

} // namespace

namespace {

// A filter box is a text box, not a spreadsheet cell. The keys that its text has no use for (Up,
// Down and the page keys) would go on to the window: the toolkit would move the keyboard to the
// grid, which ends the edit and applies the filter, or scroll the rows behind the open box. They do
// nothing here: the edit goes on until the user leaves the box. A character typed while the box is
// closed (after Escape) opens it and goes on at the end of its text instead of replacing the
// filter.
class CFilterBoxEditor : public wxGridCellTextEditor {
  public:
    void Create(wxWindow* parent, wxWindowID id, wxEvtHandler* evtHandler) override {
        wxGridCellTextEditor::Create(parent, id, evtHandler);
        GetControl()->Bind(wxEVT_KEY_DOWN, [](wxKeyEvent& event) {
            if (!MovesRowsOnly(event.GetKeyCode()))
                event.Skip();
        });
    }
    void StartingKey(wxKeyEvent& event) override {
        if (auto* text = wxDynamicCast(GetControl(), wxTextCtrl))
            text->SetInsertionPointEnd(); // the box opens with its text selected
        wxGridCellTextEditor::StartingKey(event);
    }
    wxGridCellEditor* Clone() const override { return new CFilterBoxEditor; }

  private:
    // The keys that move or scroll rows and mean nothing to a line of text.
    static bool MovesRowsOnly(int key) {
        switch (key) {
        case WXK_UP:
        case WXK_DOWN:
        case WXK_PAGEUP:
        case WXK_PAGEDOWN:
        case WXK_NUMPAD_UP:
        case WXK_NUMPAD_DOWN:
        case WXK_NUMPAD_PAGEUP:
        case WXK_NUMPAD_PAGEDOWN:
            return true;
        default:
            return false;
        }
    }
};

} // namespace

// The window's view of the model: grid row 0 is the filter row, grid row r + 1 the r-th shown row.
class CTessarinGridTable : public wxGridTableBase {
  public:
    explicit CTessarinGridTable(CTessarinGridCtrl& grid) : m_Grid(grid) {
        m_pReadOnly = new wxGridCellAttr;
        m_pReadOnly->SetReadOnly(true);
        m_pFilter = new wxGridCellAttr;
        m_pFilter->SetReadOnly(false);
        m_pFilter->SetEditor(new CFilterBoxEditor);
    }
    ~CTessarinGridTable() override {
        m_pReadOnly->DecRef();
        m_pFilter->DecRef();
    }

    int GetNumberRows() override { return 1 + static_cast<int>(m_Grid.GetModel().GetShownCount()); }
    int GetNumberCols() override { return CItemGridModel::kColumnCount; }
    wxString GetValue(int row, int col) override {
        if (row == CTessarinGridCtrl::kFilterRow) {
            return ToWxText(m_Grid.GetModel().GetFilter(col));
        }
        return m_Grid.GetShownText(row, col);
    }
    void SetValue(int row, int col, const wxString& value) override {
        if (row == CTessarinGridCtrl::kFilterRow && CItemGridModel::IsFilterColumn(col)) {
            // The row count changes with the filter: not while the editor is still closing.
            m_Grid.CallAfter([grid = &m_Grid, col, value] { grid->SetFilterText(col, value); });
        }
    }
    wxString GetRowLabelValue(int) override { return wxString(); }
    wxString GetColLabelValue(int col) override { return CTessarinGridCtrl::ColumnTitle(col); }
    bool CanHaveAttributes() override { return true; }
    wxGridCellAttr* GetAttr(int row, int col, wxGridCellAttr::wxAttrKind) override {
        wxGridCellAttr* attr =
            row == CTessarinGridCtrl::kFilterRow && CItemGridModel::IsFilterColumn(col)
                ? m_pFilter
                : m_pReadOnly;
        attr->IncRef();
        return attr;
    }

  private:
    CTessarinGridCtrl& m_Grid;
    wxGridCellAttr* m_pReadOnly;
    wxGridCellAttr* m_pFilter;
};

namespace {

// Draws one cell: its image, then its text on one line, ellipsised at the end, centred in the To,
// From and Subject columns. The filter row shows its boxes instead.
class CTessarinCellRenderer : public wxGridCellRenderer {
  public:
    void Draw(wxGrid& grid, wxGridCellAttr&, wxDC& dc, const wxRect& rect, int row, int col,
              bool isSelected) override {
        auto& owner = static_cast<CTessarinGridCtrl&>(grid);
        const wxColour window = wxSystemSettings::GetColour(wxSYS_COLOUR_WINDOW);
        if (row == CTessarinGridCtrl::kFilterRow) {
            DrawFilterCell(owner, dc, rect, col);
            return;
        }
        const CItemGridModel::Row* data = owner.FindRowById(owner.GridRowToRowId(row));
        wxColour back = window;
        wxColour fore = wxSystemSettings::GetColour(wxSYS_COLOUR_WINDOWTEXT);
        if (isSelected) {
            back = grid.HasFocus() ? grid.GetSelectionBackground()
                                   : wxSystemSettings::GetColour(wxSYS_COLOUR_BTNFACE);
            fore = grid.HasFocus() ? grid.GetSelectionForeground() : fore;
        } else if (col == owner.GetModel().GetSortColumn()) {
            back = SortedColumnColour(window);
        }
        dc.SetBrush(wxBrush(back));
        dc.SetPen(*wxTRANSPARENT_PEN);
        dc.DrawRectangle(rect);
        if (data == nullptr) {
            return;
        }
        const CItemGridModel::Cell& cell = data->cells[col];
        const wxString& text = owner.GetShownText(row, col);
        wxRect inner = rect.Deflate(kCellMargin, 0);
        wxDCClipper clip(dc, rect);
        if (cell.image >= 0 && cell.image < owner.GetCellImages().GetImageCount()) {
            int w = 0, h = 0;
            owner.GetCellImages().GetSize(cell.image, w, h);
            int x = inner.x;
            if (inner.width < w) {
                x = rect.x + (rect.width - w) / 2; // a narrow column shows the image alone
            }
            owner.GetCellImages().Draw(cell.image, dc, x, rect.y + (rect.height - h) / 2,
                                       wxIMAGELIST_DRAW_TRANSPARENT);
            inner.x += w + 2;
            inner.width -= w + 2;
        }
        if (text.empty() || inner.width <= 0) {
            return;
        }
        dc.SetFont(grid.GetDefaultCellFont());
        dc.SetTextForeground(fore);
        const int align = kColumns[col].centred ? wxALIGN_CENTRE : wxALIGN_LEFT;
        dc.DrawLabel(
            wxControl::Ellipsize(text, dc, wxELLIPSIZE_END, inner.width, wxELLIPSIZE_FLAGS_NONE),
            inner, align | wxALIGN_CENTRE_VERTICAL);
    }

    wxSize GetBestSize(wxGrid& grid, wxGridCellAttr&, wxDC& dc, int, int) override {
        dc.SetFont(grid.GetDefaultCellFont());
        return wxSize(40, std::max(18, dc.GetCharHeight() + 6));
    }
    wxGridCellRenderer* Clone() const override { return new CTessarinCellRenderer; }

  private:
    static void DrawFilterCell(CTessarinGridCtrl& grid, wxDC& dc, const wxRect& rect, int col) {
        const wxColour face = wxSystemSettings::GetColour(wxSYS_COLOUR_BTNFACE);
        dc.SetPen(*wxTRANSPARENT_PEN);
        dc.SetBrush(wxBrush(face));
        dc.DrawRectangle(rect);
        if (!CItemGridModel::IsFilterColumn(col)) {
            return;
        }
        wxRect box = rect.Deflate(2, 2);
        dc.SetBrush(wxBrush(wxSystemSettings::GetColour(wxSYS_COLOUR_WINDOW)));
        dc.SetPen(wxPen(wxSystemSettings::GetColour(wxSYS_COLOUR_BTNSHADOW)));
        dc.DrawRectangle(box);
        const wxString& filter = grid.ShownFilterText(col);
        wxDCClipper clip(dc, box);
        dc.SetFont(grid.GetDefaultCellFont());
        if (filter.empty()) {
            dc.SetTextForeground(wxSystemSettings::GetColour(wxSYS_COLOUR_GRAYTEXT));
            dc.DrawLabel(CTessarinGridCtrl::kFilterPrompt, box, wxALIGN_CENTRE);
        } else {
            dc.SetTextForeground(wxSystemSettings::GetColour(wxSYS_COLOUR_WINDOWTEXT));
            dc.DrawLabel(wxControl::Ellipsize(filter, dc, wxELLIPSIZE_END, box.width - 4), box,
                         wxALIGN_CENTRE);
        }
    }
};

// A column header: the native header button with the column's image (when it has one), its title
// and the sort arrow of the sorted column.
class CTessarinHeaderRenderer : public wxGridColumnHeaderRenderer {
  public:
    CTessarinHeaderRenderer(CTessarinGridCtrl& grid, int col) : m_Grid(grid), m_nCol(col) {}

    void DrawBorder(const wxGrid&, wxDC& dc, wxRect& rect) const override {
        wxHeaderButtonParams params;
        params.m_labelFont = m_Grid.GetLabelFont();
        params.m_labelColour = m_Grid.GetLabelTextColour();
        const int image = kColumns[m_nCol].headerImage;
        if (image >= 0) {
            params.m_labelBitmap = m_Grid.GetHeaderImages().GetBitmap(image);
            params.m_labelAlignment = wxALIGN_CENTRE;
        } else {
            params.m_labelText = CTessarinGridCtrl::ColumnTitle(m_nCol);
            params.m_labelAlignment = wxALIGN_CENTRE;
        }
        wxHeaderSortIconType arrow = wxHDR_SORT_ICON_NONE;
        if (m_Grid.GetModel().GetSortColumn() == m_nCol) {
            arrow = m_Grid.GetModel().IsSortAscending() ? wxHDR_SORT_ICON_UP : wxHDR_SORT_ICON_DOWN;
        }
        // The image columns are too narrow for the arrow; their marked cells show the sort.
        if (image >= 0) {
            arrow = wxHDR_SORT_ICON_NONE;
        }
        wxRendererNative::Get().DrawHeaderButton(m_Grid.GetGridColLabelWindow(), dc, rect, 0, arrow,
                                                 &params);
    }
    void DrawLabel(const wxGrid&, wxDC&, const wxString&, const wxRect&, int, int,
                   int) const override {}

  private:
    CTessarinGridCtrl& m_Grid;
    int m_nCol;
};

class CTessarinAttrProvider : public wxGridCellAttrProvider {
  public:
    explicit CTessarinAttrProvider(CTessarinGridCtrl& grid) {
        for (int col = 0; col < CItemGridModel::kColumnCount; ++col) {
            m_Headers.emplace_back(grid, col);
        }
    }
    const wxGridColumnHeaderRenderer& GetColumnHeaderRenderer(int col) override {
        return m_Headers.at(col);
    }

  private:
    std::vector<CTessarinHeaderRenderer> m_Headers;
};

} // namespace

CTessarinGridCtrl::CTessarinGridCtrl(wxWindow* parent, wxWindowID id)
    : wxGrid(parent, id, wxDefaultPosition, wxDefaultSize, wxWANTS_CHARS | wxBORDER_NONE) {
    LoadImageStrip(m_CellImages, "grid/cells.png", 16, 16, kCellImageCount);
    LoadImageStrip(m_HeaderImages, "grid/header.png", 12, 13, kHeaderImageCount);

    m_pTable = new CTessarinGridTable(*this);
    m_pTable->SetAttrProvider(new CTessarinAttrProvider(*this));
    SetTable(m_pTable, true, wxGridSelectRows);
    m_nTableRows = m_pTable->GetNumberRows();
    SetDefaultRenderer(new CTessarinCellRenderer);

    SetRowLabelSize(kRowHeaderWidth);
    SetColLabelSize(std::max(22, GetCharHeight() + 10));
    SetDefaultRowSize(std::max(20, GetCharHeight() + 6), true);
    for (int col = 0; col < CItemGridModel::kColumnCount; ++col) {
        SetColSize(col, FromDIP(kColumns[col].width));
        if (kColumns[col].fixedWidth) {
            DisableColResize(col);
        }
    }
    EnableEditing(true); // only the filter boxes: every other cell is read-only
    EnableDragRowSize(false);
    EnableDragColMove(false);
    EnableDragGridSize(false);
    EnableDragCell(false);
    SetCellHighlightPenWidth(0);
    SetCellHighlightROPenWidth(0);
    SetGridLineColour(wxSystemSettings::GetColour(wxSYS_COLOUR_3DLIGHT));
    Bind(wxEVT_SIZE, [this](wxSizeEvent& event) {
        event.Skip();
        CallAfter([this] { UpdateFrozenRow(); });
    });

    // The grid reports a button pressed on a cell and on a header as events of its own.
    Bind(wxEVT_GRID_CELL_LEFT_CLICK, &CTessarinGridCtrl::OnLButtonDown, this);
    Bind(wxEVT_GRID_LABEL_LEFT_CLICK, &CTessarinGridCtrl::OnLButtonDown, this);
    Bind(wxEVT_GRID_CELL_RIGHT_CLICK, &CTessarinGridCtrl::OnRButtonDown, this);
    Bind(wxEVT_GRID_LABEL_RIGHT_CLICK, &CTessarinGridCtrl::OnRButtonDown, this);
    // One row at a time, never the filter row: Shift or Ctrl with the keys would otherwise
    // extend the selection. Put right once the grid has made its selection.
    Bind(wxEVT_GRID_RANGE_SELECTED, [this](wxGridRangeSelectEvent& event) {
        event.Skip();
        if (event.Selecting()) {
            CallAfter([this] { KeepOneSelectedRow(); });
        }
    });
    // The keys move the grid's cursor and clear the selection; the one selected row follows the
    // cursor, as a click selects the row it lands on.
    Bind(wxEVT_KEY_DOWN, [this](wxKeyEvent& event) {
        if (GoToFirstOrLastRow(event) || LeaveFilterBoxWithEnter(event))
            return;
        event.Skip();
        const int from = GetGridCursorRow();
        CallAfter([this, from] { SelectCursorRow(from); });
    });
    // A filter box that has closed stays behind as a hidden child of the rows' window, and the
    // toolkit complains at every scroll of that window that a hidden widget was given a place
    // ("gtk_widget_set_allocation"). The box goes once it has closed and is made again when it
    // next opens.
    Bind(wxEVT_GRID_EDITOR_HIDDEN, [this](wxGridEvent& event) {
        event.Skip();
        CallAfter([this] { DropClosedFilterBox(); });
    });
    // No double-click editing, no context menus.
    Bind(wxEVT_GRID_CELL_LEFT_DCLICK, [](wxGridEvent&) {});
    Bind(wxEVT_GRID_LABEL_LEFT_DCLICK, [](wxGridEvent&) {});
    Bind(wxEVT_CONTEXT_MENU, [](wxContextMenuEvent&) {});
}

CTessarinGridCtrl::~CTessarinGridCtrl() = default;

wxString CTessarinGridCtrl::ColumnTitle(int column) {
    return column >= 0 && column < CItemGridModel::kColumnCount ? wxString(kColumns[column].title)
                                                                : wxString();
}

void CTessarinGridCtrl::RemoveAll() {
    ClearSelection();
    m_Model.RemoveAll();
    m_ShownTexts.clear();
    SyncRows();
}

void CTessarinGridCtrl::Reset() {
    // A filter box still open closes as Escape closes it: with the text it opened with, so that
    // closing it sets no filter again.
    if (IsCellEditControlEnabled()) {
        wxGridCellEditor* editor = GetCellEditor(GetGridCursorRow(), GetGridCursorCol());
        editor->Reset();
        editor->DecRef();
        DisableCellEditControl();
    }
    m_Model.Reset();
    for (wxString& shown : m_ShownFilters) {
        shown.clear();
    }
    RemoveAll();
    GetGridColLabelWindow()->Refresh(); // the sort arrow goes
}

void CTessarinGridCtrl::AddRow(CItemGridModel::Row row) {
    AddRowUnsynced(std::move(row));
    SyncRows();
}

void CTessarinGridCtrl::ClickHeader(int column) {
    if (column < 0 || column >= CItemGridModel::kColumnCount) {
        return;
    }
    ClearSelection();
    m_Model.ClickHeader(column);
    m_ShownTexts.clear(); // the rows took new ids
    SyncRows();
}

void CTessarinGridCtrl::SetFilterText(int column, const wxString& text) {
    if (!CItemGridModel::IsFilterColumn(column)) {
        return;
    }
    ClearSelection();
    m_Model.SetFilter(column, FromWx(text));
    m_ShownFilters.at(column) = ShownLineText(text);
    SyncRows();
}

const wxString& CTessarinGridCtrl::GetShownText(int gridRow, int col) {
    static const wxString kNone;
    const int rowId = GridRowToRowId(gridRow);
    const CItemGridModel::Row* row = m_Model.FindRowById(rowId);
    if (row == nullptr || col < 0 || col >= CItemGridModel::kColumnCount) {
        return kNone;
    }
    // Only the cells drawn lately are kept: after this many (many screens of rows), the texts
    // are made again as their rows come into view, so scrolling a long folder keeps no copy of it.
    constexpr std::size_t kMaxKept = 4096;
    if (m_ShownTexts.size() >= kMaxKept) {
        m_ShownTexts.clear();
    }
    const auto key = std::int64_t(rowId) * CItemGridModel::kColumnCount + col;
    auto found = m_ShownTexts.find(key);
    if (found == m_ShownTexts.end()) {
        found = m_ShownTexts.emplace(key, ShownLineText(row->cells[col].text)).first;
    }
    return found->second;
}

void CTessarinGridCtrl::DropClosedFilterBox() {
    if (IsCellEditControlEnabled()) {
        return; // opened again meanwhile
    }
    // The three filter boxes share one editor.
    wxGridCellEditor* editor = GetCellEditor(kFilterRow, CItemGridModel::kColSubject);
    if (editor->IsCreated()) {
        editor->Destroy();
    }
    editor->DecRef();
}

int CTessarinGridCtrl::GridRowToRowId(int gridRow) const {
    if (gridRow <= kFilterRow) {
        return CItemGridModel::kNoRow;
    }
    return m_Model.ShownToRowId(static_cast<std::size_t>(gridRow - 1));
}

int CTessarinGridCtrl::RowIdToGridRow(int rowId) const {
    const int shown = m_Model.RowIdToShown(rowId);
    return shown == CItemGridModel::kNoRow ? -1 : shown + 1;
}

void CTessarinGridCtrl::UpdateFrozenRow() {
    // The filter row stays on top while the rows scroll. The grid freezes rows only while at
    // least one row is left below them and they fit the window, and not while an editor is open.
    const bool wanted =
        m_nTableRows > 1 && GetGridWindow()->GetClientSize().y > 2 * GetRowSize(kFilterRow);
    if (wanted == (GetNumberFrozenRows() > 0) || IsCellEditControlEnabled()) {
        return;
    }
    FreezeTo(wanted ? 1 : 0, 0);
}

void CTessarinGridCtrl::SyncRows() {
    const int wanted = 1 + static_cast<int>(m_Model.GetShownCount());
    if (wanted == 1 && GetNumberFrozenRows() > 0) {
        if (IsCellEditControlEnabled()) {
            DisableCellEditControl();
        }
        FreezeTo(0, 0);
    }
    if (wanted > m_nTableRows) {
        // Rows listed in the order of adding, with no filter, land after the last one. When that
        // one is already below the window, nothing shown changes but the scrollbar: repainting
        // every visible cell once per batch of a long listing held the interface thread for
        // tens of milliseconds each time.
        const int firstNew = m_nTableRows;
        bool belowView = firstNew > 1 && m_Model.GetSortColumn() < 0 && !m_Model.HasFilter();
        for (int col = 0; belowView && col < CItemGridModel::kColumnCount; ++col) {
            belowView = !IsVisible(firstNew - 1, col, false); // any column, however scrolled
        }
        wxGridTableMessage message(m_pTable, wxGRIDTABLE_NOTIFY_ROWS_APPENDED,
                                   wanted - m_nTableRows);
        ProcessTableMessage(message);
        if (belowView) {
            m_nTableRows = wanted;
            CalcDimensions();
            return;
        }
    } else if (wanted < m_nTableRows) {
        wxGridTableMessage message(m_pTable, wxGRIDTABLE_NOTIFY_ROWS_DELETED, wanted,
                                   m_nTableRows - wanted);
        ProcessTableMessage(message);
    }
    m_nTableRows = wanted;
    UpdateFrozenRow();
    ForceRefresh();
}

void CTessarinGridCtrl::ClickRow(int gridRow, bool rightButton) {
    const int rowId = GridRowToRowId(gridRow);
    if (rowId == CItemGridModel::kNoRow) {
        return;
    }
    // One row alone, the whole row; the cursor follows so the keyboard starts from it.
    ClearSelection();
    SetGridCursor(gridRow, std::max(0, GetGridCursorCol()));
    SelectRow(gridRow);
    SendNotify(m_pMainWnd, rightButton ? UM_GRID_RCLICK : UM_PREVIEW_ITEM,
               static_cast<std::uintptr_t>(rowId), 0);
}

void CTessarinGridCtrl::KeepOneSelectedRow() {
    const wxArrayInt rows = GetSelectedRows();
    const int cursor = GetGridCursorRow();
    if (rows.size() <= 1 && (rows.empty() || rows[0] != kFilterRow)) {
        return;
    }
    ClearSelection();
    if (cursor > kFilterRow) {
        SelectRow(cursor);
    }
}

void CTessarinGridCtrl::SelectCursorRow(int from) {
    int cursor = GetGridCursorRow();
    // Up and Page Up stop at the first row: the filter boxes above it are not a row to select.
    if (cursor == kFilterRow && from > kFilterRow && !IsCellEditControlEnabled()) {
        cursor = kFilterRow + 1;
        GoToCell(cursor, std::max(0, GetGridCursorCol()));
    }
    const wxArrayInt rows = GetSelectedRows();
    if (cursor <= kFilterRow || (rows.size() == 1 && rows[0] == cursor)) {
        return;
    }
    ClearSelection();
    SelectRow(cursor);
}

bool CTessarinGridCtrl::LeaveFilterBoxWithEnter(const wxKeyEvent& event) {
    // The grid's own Enter ends the edit and moves the cursor down to the first row, scrolling
    // the rows back to it: over a long folder scrolled far down, the rows' window moved while the
    // box it had just hidden was still its child, and the toolkit complained that a hidden widget
    // was given a place ("gtk_widget_set_allocation"). Enter ends the edit, which applies the
    // filter, and leaves the cursor in the filter row; the box goes before anything scrolls.
    const int key = event.GetKeyCode();
    if ((key != WXK_RETURN && key != WXK_NUMPAD_ENTER) || event.HasAnyModifiers() ||
        !IsCellEditControlEnabled() || GetGridCursorRow() != kFilterRow) {
        return false;
    }
    DisableCellEditControl();
    return true;
}

bool CTessarinGridCtrl::GoToFirstOrLastRow(const wxKeyEvent& event) {
    // The grid's own Home and End go to the first and last column of the cursor's row, and with
    // Ctrl to the filter row's first cell, which no row can be selected on. The rows are
    // selected whole: these keys go to the first and the last row instead, and show it.
    const int key = event.GetKeyCode();
    const bool home = key == WXK_HOME || key == WXK_NUMPAD_HOME;
    const bool end = key == WXK_END || key == WXK_NUMPAD_END;
    if ((!home && !end) || event.AltDown() || IsCellEditControlEnabled() ||
        GetNumberRows() <= kFilterRow + 1) {
        return false;
    }
    const int row = home ? kFilterRow + 1 : GetNumberRows() - 1;
    ClearSelection();
    GoToCell(row, std::max(0, GetGridCursorCol()));
    SelectRow(row);
    return true;
}

void CTessarinGridCtrl::OnLButtonDown(wxGridEvent& event) {
    const int row = event.GetRow();
    const int col = event.GetCol();
    if (row > kFilterRow) {
        // A cell or the row's header: the row header belongs to its row.
        SetFocus();
        ClickRow(row, false);
    } else if (row < 0 && col >= 0) {
        ClickHeader(col);
    } else if (row == kFilterRow && CItemGridModel::IsFilterColumn(col)) {
        SetGridCursor(kFilterRow, col);
        EnableCellEditControl();
    }
}

void CTessarinGridCtrl::OnRButtonDown(wxGridEvent& event) {
    // Only a row answers the right button: headers and the filter row do nothing.
    if (event.GetRow() > kFilterRow) {
        SetFocus();
        ClickRow(event.GetRow(), true);
    }
}
