// The item grid: seven columns over the rows of CItemGridModel, drawn by a virtual table, so the
// window holds no per-row objects. The top row is the filter row: "<Filter>" boxes under To, From
// and Subject. A header click sorts (again: reverses); a click on a row selects it and sends
// UM_PREVIEW_ITEM (right button: UM_GRID_RCLICK) with the row id to the main window. The arrow and
// page keys, Home and End move the one selected row; they preview nothing. While a filter box is
// being edited the keys are the box's: none of them moves or scrolls the rows.
#pragma once

#include "app/GridCellImages.h"
#include "app/ItemGridModel.h"

#include <wx/grid.h>
#include <wx/imaglist.h>

#include <array>
#include <cstdint>
#include <unordered_map>

class INotifyTarget;
class CTessarinGridTable;

// The cell images (kImage...) are the listing's, from GridCellImages.
class CTessarinGridCtrl : public wxGrid, public GridCellImages {
  public:
    // Header images (res/grid/header.png, 4 images of 12 x 13).
    enum HeaderImage : int {
        kHeaderPage = 0,
        kHeaderExclamation = 1,
        kHeaderClip = 2,
        kHeaderFlag = 3
    };
    static constexpr int kHeaderImageCount = 4;
    static constexpr int kFilterRow = 0; // grid row of the filter boxes
    static const wxString kFilterPrompt; // "<Filter>"

    CTessarinGridCtrl(wxWindow* parent, wxWindowID id = wxID_ANY);
    ~CTessarinGridCtrl() override;

    // Receiver of UM_PREVIEW_ITEM and UM_GRID_RCLICK (the application's main window); may be null.
    void SetNotifyTarget(INotifyTarget* mainWindow) { m_pMainWnd = mainWindow; }

    // Operations of the listing, the preview and the report. All on the interface thread.
    void RemoveAll();
    // Removes every row, the filter texts (what the boxes show too) and the sort.
    void Reset();
    int GetColumnCount() const { return CItemGridModel::kColumnCount; }
    void AddRow(CItemGridModel::Row row);
    // Adds a row to the model only; the window learns of it at the next SyncRows. A listing adds
    // its rows this way and syncs once per batch: syncing per row made the grid recompute its
    // size and repaint thousands of times while the interface thread stood still.
    void AddRowUnsynced(CItemGridModel::Row row) {
        m_Model.AddRow(std::move(row));
        if (m_Model.GetSortColumn() >= 0) {
            m_ShownTexts.clear(); // the row took its sorted place: the ids after it moved
        }
    }
    std::size_t GetRowCount() const { return m_Model.GetRowCount(); }
    const CItemGridModel::Row* FindRowById(int rowId) const { return m_Model.FindRowById(rowId); }
    const CItemGridModel& GetModel() const { return m_Model; }

    // What a header click does: sort by the column, ascending, or reverse the order when the
    // rows are already sorted by it.
    void ClickHeader(int column);
    // What committing a filter box does.
    void SetFilterText(int column, const wxString& text);
    // The row id shown in a grid row (kNoRow for the filter row and beyond the last row), and back.
    int GridRowToRowId(int gridRow) const;
    int RowIdToGridRow(int rowId) const;
    // What a left (right) button press on a grid row does: select it alone, then send
    // UM_PREVIEW_ITEM (UM_GRID_RCLICK). Nothing for the filter row or no row.
    void ClickRow(int gridRow, bool rightButton);

    // What a cell shows of its text (grid row, column): one line of the text cut to what a cell
    // can show, made when the cell is first drawn and kept while its row keeps its id; the row
    // keeps the whole text for the sort, the filter and the report. Empty for no row. The filter
    // row's boxes show ShownFilterText.
    const wxString& GetShownText(int gridRow, int col);
    const wxString& ShownFilterText(int col) const { return m_ShownFilters.at(col); }

    wxImageList& GetCellImages() { return m_CellImages; }
    wxImageList& GetHeaderImages() { return m_HeaderImages; }
    static wxString ColumnTitle(int column);

    // Brings the window's row count in line with the model and repaints.
    void SyncRows();

  private:
    void UpdateFrozenRow();
    void KeepOneSelectedRow();
    // After a key has moved the cursor from grid row `from`: the cursor's row alone selected.
    void SelectCursorRow(int from);
    // Home and End (with or without Ctrl): the first or the last row, selected and shown. False
    // for any other key, and while a filter box is being edited.
    bool GoToFirstOrLastRow(const wxKeyEvent& event);
    // Enter (or the keypad's) in an open filter box: ends the edit without moving the cursor. False
    // for any other key, and when no filter box is open.
    bool LeaveFilterBoxWithEnter(const wxKeyEvent& event);
    // Destroys the filter boxes' text control once no box is open.
    void DropClosedFilterBox();
    void OnLButtonDown(wxGridEvent& event);
    void OnRButtonDown(wxGridEvent& event);

    CItemGridModel m_Model;
    // Shown texts by row id * kColumnCount + column, of the rows drawn since the ids last moved.
    std::unordered_map<std::int64_t, wxString> m_ShownTexts;
    std::array<wxString, CItemGridModel::kColumnCount> m_ShownFilters;
    CTessarinGridTable* m_pTable = nullptr; // owned by the grid
    wxImageList m_CellImages;
    wxImageList m_HeaderImages;
    INotifyTarget* m_pMainWnd = nullptr;
    int m_nTableRows = 0;
};
