// The rows of the item grid, kept apart from the grid window: the window asks for shown row N and
// draws it, so 100,000 rows cost no widgets, and the sort, the filter and the row ids can be tested
// without a display.
//
// Row id: the 0-based position of a row in the current row order, which is the order of adding
// until a header click sorts the rows, and the sorted order afterwards. Rows hidden by the filter
// keep their ids; only the shown rows are drawn.
#pragma once

#include <array>
#include <cstddef>
#include <deque>
#include <string>
#include <vector>

class CItemGridModel {
  public:
    static constexpr int kColumnCount = 7;
    enum Column : int {
        kColNumber = 0,     // "S.No."
        kColItemType = 1,   // "Item Type"
        kColAttachment = 2, // "Attachment"
        kColTo = 3,
        kColFrom = 4,
        kColSubject = 5,
        kColDateTime = 6,
    };
    static constexpr int kNoImage = -1;
    static constexpr int kNoRow = -1;

    struct Cell {
        std::u16string text;
        int image = kNoImage; // index into the grid's cell image list
    };
    struct Row {
        std::array<Cell, kColumnCount> cells;
        void* data = nullptr; // the caller's record for the row; the grid does not own it
    };

    // Removes every row; the sort column and the filter texts stay. Row ids restart at 0.
    void RemoveAll();
    // Removes every row, the sort and the filter texts.
    void Reset();
    // Rows added since the grid was last emptied, shown or not.
    std::size_t GetRowCount() const { return m_Rows.size(); }
    // Appends a row to the order of adding (under a sort, the row takes its sorted place, after
    // rows whose text is equal).
    void AddRow(Row row);

    // The row with the given id, or null.
    const Row* FindRowById(int rowId) const;

    // Rows that pass the filter, in the current order.
    std::size_t GetShownCount() const;
    int ShownToRowId(std::size_t shown) const;
    // kNoRow when the row is hidden by the filter or unknown.
    int RowIdToShown(int rowId) const;

    // Sorting. A header click on a new column sorts ascending, a further click on the same column
    // reverses the order.
    void SortBy(int column, bool ascending);
    void ClickHeader(int column);
    int GetSortColumn() const { return m_nSortColumn; } // -1: order of adding
    bool IsSortAscending() const { return m_bSortAscending; }

    // Filtering by the To, From and Subject texts: a row is shown when each non-empty filter text
    // occurs in its column's text, letter case ignored.
    static bool IsFilterColumn(int column);
    void SetFilter(int column, const std::u16string& text);
    const std::u16string& GetFilter(int column) const;
    bool HasFilter() const;

    // Case-sensitive comparison of two cell texts in the manner of a word sort: letters compare
    // first without regard to case, then, at the first letter that differs only by case, the
    // lower-case one comes first. Digits and punctuation compare by code ("10" before "9").
    static int CompareText(const std::u16string& a, const std::u16string& b);
    static bool FilterMatches(const std::u16string& text, const std::u16string& filter);
    static char16_t FoldCase(char16_t c);

  private:
    void Update() const;
    void SortOrder() const;
    void PlaceAddedRows(std::size_t first) const;
    bool PassesFilter(const Row& row) const;

    // Order of adding. Not one block: growing a vector of 100,000 rows moves them all to a new
    // block of 30 MB, which held the interface thread for a quarter of a second.
    std::deque<Row> m_Rows;
    std::vector<unsigned char> m_Passes; // per row of m_Rows: 1 when it passes the filter
    std::array<std::u16string, kColumnCount> m_Filters;
    std::size_t m_nShownCount = 0;
    int m_nSortColumn = -1;
    bool m_bSortAscending = true;

    // Derived lazily, when the window next asks for a row: the listing adds rows in batches, and
    // what a batch adds is placed on its own (appended, or merged into the sorted order), not by
    // sorting or filtering every row again.
    mutable bool m_bOrderStale = false;   // the whole order is made anew (the sort changed)
    mutable bool m_bShownStale = false;   // the shown rows are counted anew
    mutable std::vector<int> m_Order;     // row id -> index into m_Rows; rows past its end are
                                          // the ones added since
    mutable std::vector<int> m_Shown;     // shown position -> row id
    mutable std::vector<int> m_IdToShown; // row id -> shown position or kNoRow
};
