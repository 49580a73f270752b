#include "app/ItemGridModel.h"

#include <algorithm>
#include <cstring>
#include <numeric>

void CItemGridModel::RemoveAll() {
    m_Rows.clear();
    m_Passes.clear();
    m_Order.clear();
    m_Shown.clear();
    m_IdToShown.clear();
    m_nShownCount = 0;
    m_bOrderStale = false;
    m_bShownStale = false;
}

void CItemGridModel::Reset() {
    RemoveAll();
    for (std::u16string& filter : m_Filters) {
        filter.clear();
    }
    m_nSortColumn = -1;
    m_bSortAscending = true;
}

bool CItemGridModel::PassesFilter(const Row& row) const {
    for (int column = 0; column < kColumnCount; ++column) {
        if (!m_Filters[column].empty() &&
            !FilterMatches(row.cells[column].text, m_Filters[column])) {
            return false;
        }
    }
    return true;
}

void CItemGridModel::AddRow(Row row) {
    // The shown count is kept as rows arrive, so the window learns its row count without placing
    // the rows, which the next draw does.
    const bool passes = PassesFilter(row);
    m_Passes.push_back(passes ? 1 : 0);
    m_Rows.push_back(std::move(row));
    if (passes) {
        ++m_nShownCount;
    }
}

const CItemGridModel::Row* CItemGridModel::FindRowById(int rowId) const {
    Update();
    if (rowId < 0 || static_cast<std::size_t>(rowId) >= m_Order.size()) {
        return nullptr;
    }
    return &m_Rows[m_Order[rowId]];
}

std::size_t CItemGridModel::GetShownCount() const {
    return m_nShownCount;
}

int CItemGridModel::ShownToRowId(std::size_t shown) const {
    Update();
    return shown < m_Shown.size() ? m_Shown[shown] : kNoRow;
}

int CItemGridModel::RowIdToShown(int rowId) const {
    Update();
    if (rowId < 0 || static_cast<std::size_t>(rowId) >= m_IdToShown.size()) {
        return kNoRow;
    }
    return m_IdToShown[rowId];
}

void CItemGridModel::SortBy(int column, bool ascending) {
    if (column < 0 || column >= kColumnCount) {
        return;
    }
    m_nSortColumn = column;
    m_bSortAscending = ascending;
    m_bOrderStale = true;
    m_bShownStale = true;
}

void CItemGridModel::ClickHeader(int column) {
    SortBy(column, column == m_nSortColumn ? !m_bSortAscending : true);
}

bool CItemGridModel::IsFilterColumn(int column) {
    return column == kColTo || column == kColFrom || column == kColSubject;
}

void CItemGridModel::SetFilter(int column, const std::u16string& text) {
    if (!IsFilterColumn(column) || m_Filters[column] == text) {
        return;
    }
    m_Filters[column] = text;
    m_nShownCount = 0;
    for (std::size_t i = 0; i < m_Rows.size(); ++i) {
        m_Passes[i] = PassesFilter(m_Rows[i]) ? 1 : 0;
        m_nShownCount += m_Passes[i];
    }
    m_bShownStale = true;
}

const std::u16string& CItemGridModel::GetFilter(int column) const {
    static const std::u16string kEmpty;
    return column >= 0 && column < kColumnCount ? m_Filters[column] : kEmpty;
}

bool CItemGridModel::HasFilter() const {
    return std::any_of(m_Filters.begin(), m_Filters.end(),
                       [](const std::u16string& f) { return !f.empty(); });
}

void CItemGridModel::Update() const {
    if (m_bOrderStale) {
        m_Order.resize(m_Rows.size());
        std::iota(m_Order.begin(), m_Order.end(), 0);
        if (m_nSortColumn >= 0) {
            SortOrder();
        }
        m_bOrderStale = false;
        m_bShownStale = true;
    } else if (m_Order.size() < m_Rows.size()) {
        const std::size_t first = m_Order.size();
        if (m_nSortColumn < 0) {
            // In the order of adding the new rows come last: the earlier rows keep their ids and
            // shown positions.
            for (std::size_t i = first; i < m_Rows.size(); ++i) {
                m_Order.push_back(static_cast<int>(i));
            }
            if (!m_bShownStale) {
                for (std::size_t id = first; id < m_Order.size(); ++id) {
                    const bool shown = m_Passes[m_Order[id]] != 0;
                    m_IdToShown.push_back(shown ? static_cast<int>(m_Shown.size()) : kNoRow);
                    if (shown) {
                        m_Shown.push_back(static_cast<int>(id));
                    }
                }
            }
        } else {
            PlaceAddedRows(first);
            m_bShownStale = true; // the ids after each placed row moved on
        }
    }
    if (m_bShownStale) {
        m_Shown.clear();
        m_IdToShown.assign(m_Order.size(), kNoRow);
        for (std::size_t id = 0; id < m_Order.size(); ++id) {
            if (m_Passes[m_Order[id]] != 0) {
                m_IdToShown[id] = static_cast<int>(m_Shown.size());
                m_Shown.push_back(static_cast<int>(id));
            }
        }
        m_bShownStale = false;
    }
}

void CItemGridModel::PlaceAddedRows(std::size_t first) const {
    // The rows added since the last draw are sorted among themselves and merged into the sorted
    // order: a batch costs its own sort and one pass over the order, not a sort of every row.
    // CompareText orders as SortOrder's keys do; an added row goes after the rows of equal text,
    // which were added before it, as a stable sort of all rows would place it.
    const int column = m_nSortColumn;
    const bool ascending = m_bSortAscending;
    auto before = [this, column, ascending](int a, int b) {
        const int order = CompareText(m_Rows[a].cells[column].text, m_Rows[b].cells[column].text);
        return ascending ? order < 0 : order > 0;
    };
    std::vector<int> added(m_Rows.size() - first);
    std::iota(added.begin(), added.end(), static_cast<int>(first));
    std::stable_sort(added.begin(), added.end(), before);
    std::vector<int> merged;
    merged.reserve(m_Rows.size());
    auto from = m_Order.cbegin();
    for (int row : added) {
        const auto at = std::upper_bound(from, m_Order.cend(), row, before);
        merged.insert(merged.end(), from, at);
        merged.push_back(row);
        from = at;
    }
    merged.insert(merged.end(), from, m_Order.cend());
    m_Order.swap(merged);
}

void CItemGridModel::SortOrder() const {
    // One byte key per row, made once per sort, whose plain byte order is CompareText's order:
    // the case-folded code units (big-endian), a zero unit, then one byte per unit that is 1 where
    // the text has an upper-case letter. Cell texts come from NUL-terminated record strings, so
    // the zero unit sorts a text before every longer text it begins. Comparing texts on the fly,
    // folding the same letters again in every comparison, took half a second for 100,000 rows;
    // the keys share one buffer so that the sort moves only small records.
    struct Key {
        std::size_t offset;
        std::size_t length;
        int index;
    };
    const int column = m_nSortColumn;
    std::size_t total = 0;
    for (const Row& row : m_Rows) {
        total += 3 * row.cells[column].text.size() + 2;
    }
    std::string buffer(total, '\0');
    std::vector<Key> keys(m_Rows.size());
    std::size_t at = 0;
    for (std::size_t i = 0; i < m_Rows.size(); ++i) {
        const std::u16string& text = m_Rows[i].cells[column].text;
        keys[i] = {at, 3 * text.size() + 2, static_cast<int>(i)};
        for (char16_t c : text) {
            const char16_t folded = FoldCase(c);
            buffer[at++] = static_cast<char>(folded >> 8);
            buffer[at++] = static_cast<char>(folded & 0xFF);
        }
        at += 2; // the zero unit
        for (char16_t c : text) {
            buffer[at++] = FoldCase(c) == c ? 0 : 1;
        }
    }
    const char* data = buffer.data();
    auto less = [data](const Key& a, const Key& b) {
        const int order =
            std::memcmp(data + a.offset, data + b.offset, std::min(a.length, b.length));
        return order != 0 ? order < 0 : a.length < b.length;
    };
    // Stable over the order of adding, so equal texts keep the listing's order in both
    // directions, as the rows did before the click.
    if (m_bSortAscending) {
        std::stable_sort(keys.begin(), keys.end(), less);
    } else {
        std::stable_sort(keys.begin(), keys.end(),
                         [&less](const Key& a, const Key& b) { return less(b, a); });
    }
    for (std::size_t i = 0; i < keys.size(); ++i) {
        m_Order[i] = keys[i].index;
    }
}

char16_t CItemGridModel::FoldCase(char16_t c) {
    // Upper-case letters of the scripts that mail headers of this program's users carry: Latin
    // (basic, Latin-1, Extended-A), Greek and Cyrillic.
    if (c < 0x80) {
        return c >= u'A' && c <= u'Z' ? static_cast<char16_t>(c + 0x20) : c;
    }
    if (c >= 0xC0 && c <= 0xDE && c != 0xD7) {
        return static_cast<char16_t>(c + 0x20);
    }
    if (c >= 0x100 && c <= 0x17F) {
        if ((c >= 0x139 && c <= 0x148) || (c >= 0x179 && c <= 0x17E)) {
            return (c & 1) ? static_cast<char16_t>(c + 1) : c;
        }
        if (c == 0x130 || c == 0x131 || c == 0x138 || c == 0x149 || c == 0x178 || c == 0x17F) {
            return c == 0x178 ? char16_t(0xFF) : c;
        }
        return (c & 1) ? c : static_cast<char16_t>(c + 1);
    }
    if (c >= 0x391 && c <= 0x3AB && c != 0x3A2) {
        return static_cast<char16_t>(c + 0x20);
    }
    if (c >= 0x410 && c <= 0x42F) {
        return static_cast<char16_t>(c + 0x20);
    }
    if (c >= 0x400 && c <= 0x40F) {
        return static_cast<char16_t>(c + 0x50);
    }
    return c;
}

int CItemGridModel::CompareText(const std::u16string& a, const std::u16string& b) {
    const std::size_t n = std::min(a.size(), b.size());
    int caseOrder = 0;
    for (std::size_t i = 0; i < n; ++i) {
        const char16_t ca = a[i];
        const char16_t cb = b[i];
        if (ca == cb) {
            continue;
        }
        const char16_t fa = FoldCase(ca);
        const char16_t fb = FoldCase(cb);
        if (fa != fb) {
            return fa < fb ? -1 : 1;
        }
        if (caseOrder == 0) {
            // Same letter, different case: the lower-case form (the folded one) sorts first.
            caseOrder = ca == fa ? -1 : 1;
        }
    }
    if (a.size() != b.size()) {
        return a.size() < b.size() ? -1 : 1;
    }
    return caseOrder;
}

bool CItemGridModel::FilterMatches(const std::u16string& text, const std::u16string& filter) {
    if (filter.empty()) {
        return true;
    }
    auto it = std::search(text.begin(), text.end(), filter.begin(), filter.end(),
                          [](char16_t x, char16_t y) { return FoldCase(x) == FoldCase(y); });
    return it != text.end();
}
