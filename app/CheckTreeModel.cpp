#include "app/CheckTreeModel.h"

#include <algorithm>

CCheckTreeModel::CRecordMap::CRecordMap() {
    // Tables of staggered sizes between one size and twice it: as each doubles when it fills,
    // they keep growing at different moments.
    constexpr std::size_t kFirstBuckets = 64;
    for (std::size_t i = 0; i < kShards; ++i)
        m_Shards[i].reserve(kFirstBuckets + kFirstBuckets * i / kShards);
}

std::unordered_map<CCheckTreeModel::Handle, CCheckTreeModel::XHTMLTREEDATA>&
CCheckTreeModel::CRecordMap::Shard(Handle item) {
    // Handles are often addresses, with their low bits alike: the high bits of a multiplicative
    // hash choose the map.
    return m_Shards[(static_cast<std::uint64_t>(item) * 0x9E3779B97F4A7C15u) >> 60];
}

CCheckTreeModel::XHTMLTREEDATA* CCheckTreeModel::CRecordMap::Find(Handle item) {
    auto& shard = Shard(item);
    auto it = shard.find(item);
    return it == shard.end() ? nullptr : &it->second;
}

CCheckTreeModel::XHTMLTREEDATA& CCheckTreeModel::CRecordMap::Add(Handle item) {
    XHTMLTREEDATA& record = Shard(item)[item];
    ++m_nSize;
    return record;
}

void CCheckTreeModel::CRecordMap::Clear() {
    // Each keeps its table, and so its place in the stagger.
    for (auto& shard : m_Shards)
        shard.clear();
    m_nSize = 0;
}

bool CCheckTreeModel::InsertItem(Handle item, Handle parent, Handle insertAfter) {
    if (item == kNoItem || item == kFirst || item == kLast || m_ItemRecords.Find(item) != nullptr) {
        return false;
    }
    XHTMLTREEDATA* up = nullptr;
    if (parent != kNoItem) {
        up = FindMutable(parent);
        if (up == nullptr) {
            return false;
        }
    }
    std::vector<Handle>& siblings = up == nullptr ? m_Roots : up->children;
    auto pos = siblings.end();
    if (insertAfter == kFirst) {
        pos = siblings.begin();
    } else if (insertAfter != kLast) {
        auto after = std::find(siblings.begin(), siblings.end(), insertAfter);
        if (after != siblings.end()) {
            pos = after + 1;
        }
    }
    siblings.insert(pos, item);
    // The map keeps its records in place when it grows: up stays valid.
    m_ItemRecords.Add(item).parent = parent;

    if (m_bTriState && up != nullptr) {
        // Every ancestor has one more item below it; those counts wait for their next use.
        m_bCountsStale = true;
        // The new item is unchecked. An ancestor that was checked (all below it were) is no
        // longer, and each one that loses its mark is one checked item fewer for the levels above.
        // An ancestor that was not checked, with no loss passed up to it, changes in nothing but
        // its count, and neither do the ones above it: none of them can have been checked.
        int delta = 0;
        for (Handle ancestor = parent; ancestor != kNoItem;) {
            XHTMLTREEDATA* record = FindMutable(ancestor);
            if (!record->bCheck && delta == 0) {
                break;
            }
            record->nCheckedDescendants = std::max(0, record->nCheckedDescendants + delta);
            if (record->bCheck) {
                record->bCheck = false;
                --delta;
            }
            SetImage(ancestor, ComputeCheckImage(ancestor));
            ancestor = record->parent;
        }
    }
    return true;
}

void CCheckTreeModel::DeleteItem(Handle item) {
    const XHTMLTREEDATA* record = Find(item);
    if (record == nullptr) {
        return;
    }
    // Find brought the counts up to date: each ancestor loses what lay below it exactly.
    const Handle parent = record->parent;
    std::vector<Handle> subtree{item};
    int removedChecked = 0;
    for (std::size_t i = 0; i < subtree.size(); ++i) {
        const XHTMLTREEDATA* current = Record(subtree[i]);
        removedChecked += current->bCheck ? 1 : 0;
        subtree.insert(subtree.end(), current->children.begin(), current->children.end());
    }
    std::vector<Handle>& siblings = parent == kNoItem ? m_Roots : FindMutable(parent)->children;
    siblings.erase(std::find(siblings.begin(), siblings.end(), item));
    for (Handle gone : subtree) {
        m_ItemRecords.Erase(gone);
    }
    if (!m_bTriState) {
        return;
    }
    const int removed = static_cast<int>(subtree.size());
    int delta = -removedChecked;
    for (Handle ancestor = parent; ancestor != kNoItem; ancestor = GetParent(ancestor)) {
        XHTMLTREEDATA* up = FindMutable(ancestor);
        up->nDescendants = std::max(0, up->nDescendants - removed);
        if (up->nDescendants == 0) {
            up->nCheckedDescendants = 0;
            SetImage(ancestor, ComputeCheckImage(ancestor));
            continue;
        }
        delta = AdjustAncestorCount(ancestor, delta);
    }
}

void CCheckTreeModel::FreeItemRecords() {
    m_ItemRecords.Clear();
    m_Roots.clear();
    m_bCountsStale = false;
}

const CCheckTreeModel::XHTMLTREEDATA* CCheckTreeModel::Record(Handle item) const {
    if (item == kNoItem) {
        return nullptr;
    }
    return m_ItemRecords.Find(item);
}

const CCheckTreeModel::XHTMLTREEDATA* CCheckTreeModel::Find(Handle item) const {
    UpdateCounts();
    return Record(item);
}

CCheckTreeModel::XHTMLTREEDATA* CCheckTreeModel::FindMutable(Handle item) {
    return const_cast<XHTMLTREEDATA*>(Record(item));
}

void CCheckTreeModel::UpdateCounts() const {
    if (!m_bCountsStale) {
        return;
    }
    m_bCountsStale = false;
    // Every item after its ancestors; counted the other way round, each item's children are
    // counted before it.
    std::vector<XHTMLTREEDATA*> order;
    order.reserve(m_ItemRecords.Size());
    std::vector<Handle> pending(m_Roots.rbegin(), m_Roots.rend());
    while (!pending.empty()) {
        XHTMLTREEDATA* record = m_ItemRecords.Find(pending.back());
        pending.pop_back();
        order.push_back(record);
        pending.insert(pending.end(), record->children.begin(), record->children.end());
    }
    for (auto it = order.rbegin(); it != order.rend(); ++it) {
        XHTMLTREEDATA& record = **it;
        int all = 0;
        int checked = 0;
        for (Handle handle : record.children) {
            const XHTMLTREEDATA& child = *m_ItemRecords.Find(handle);
            all += 1 + child.nDescendants;
            checked += (child.bCheck ? 1 : 0) + child.nCheckedDescendants;
        }
        record.nDescendants = all;
        record.nCheckedDescendants = checked;
    }
}

CCheckTreeModel::Handle CCheckTreeModel::GetParent(Handle item) const {
    const XHTMLTREEDATA* record = Record(item);
    return record ? record->parent : kNoItem;
}

void CCheckTreeModel::SetImage(Handle item, int image) {
    if (m_OnImageChanged) {
        m_OnImageChanged(item, image);
    }
}

// Under tri-state an item with items below it is checked exactly when all of them are (its mark
// says so), partly checked when some are: neither asks for the count of items below.
int CCheckTreeModel::ComputeCheckImage(Handle item) const {
    const XHTMLTREEDATA* record = Record(item);
    if (record == nullptr) {
        return kImageNone;
    }
    if (m_bTriState && !record->children.empty() && !record->bCheck) {
        return record->nCheckedDescendants == 0 ? kImageUnchecked : kImagePartial;
    }
    return record->bCheck ? kImageChecked : kImageUnchecked;
}

bool CCheckTreeModel::IsItemChecked(Handle item) const {
    const XHTMLTREEDATA* record = Record(item);
    return m_bShowChecks && record != nullptr && record->bCheck;
}

void CCheckTreeModel::SetItemChecked(Handle item, bool check) {
    XHTMLTREEDATA* record = FindMutable(item);
    if (record == nullptr || !m_bShowChecks) {
        return;
    }
    UpdateCounts();
    const bool old = record->bCheck;
    record->bCheck = check;
    SetImage(item, ComputeCheckImage(item));
    if (m_bTriState && old != check) {
        int delta = check ? record->nDescendants - record->nCheckedDescendants + 1
                          : -(record->nCheckedDescendants + 1);
        CheckSubtree(item, check);
        for (Handle ancestor = record->parent; ancestor != kNoItem;
             ancestor = GetParent(ancestor)) {
            delta = AdjustAncestorCount(ancestor, delta);
        }
    }
    if (m_OnCheckChanged) {
        m_OnCheckChanged(item, check);
    }
}

bool CCheckTreeModel::ToggleItem(Handle item) {
    const XHTMLTREEDATA* record = Record(item);
    if (record == nullptr || !m_bShowChecks || m_bLocked) {
        return false;
    }
    SetItemChecked(item, !record->bCheck);
    return true;
}

void CCheckTreeModel::CheckSubtree(Handle item, bool check) {
    // Iterative: folder paths come from the archive, and a crafted one may nest very deep.
    std::vector<Handle> pending{item};
    while (!pending.empty()) {
        Handle current = pending.back();
        pending.pop_back();
        CheckOneItem(current, check);
        if (const XHTMLTREEDATA* record = Record(current)) {
            pending.insert(pending.end(), record->children.rbegin(), record->children.rend());
        }
    }
}

void CCheckTreeModel::CheckOneItem(Handle item, bool check) {
    XHTMLTREEDATA* record = FindMutable(item);
    if (record == nullptr) {
        return;
    }
    UpdateCounts();
    record->bCheck = check;
    record->nCheckedDescendants = check ? record->nDescendants : 0;
    SetImage(item, check ? kImageChecked : kImageUnchecked);
}

int CCheckTreeModel::AdjustAncestorCount(Handle item, int delta) {
    XHTMLTREEDATA* record = FindMutable(item);
    if (record == nullptr) {
        return delta;
    }
    UpdateCounts();
    record->nCheckedDescendants = std::max(0, record->nCheckedDescendants + delta);
    const bool checked = record->nCheckedDescendants == record->nDescendants;
    if (checked != record->bCheck) {
        // The item itself counts for the levels above.
        record->bCheck = checked;
        delta += checked ? 1 : -1;
    }
    SetImage(item, ComputeCheckImage(item));
    return delta;
}

int CCheckTreeModel::CountCheckedItems() const {
    if (!m_bShowChecks) {
        return 0;
    }
    // Every item, depth-first, each one's children taken from its record: no sibling searches.
    int count = 0;
    std::vector<Handle> pending(m_Roots.rbegin(), m_Roots.rend());
    while (!pending.empty()) {
        Handle item = pending.back();
        pending.pop_back();
        if (IsItemChecked(item)) {
            ++count;
        }
        const XHTMLTREEDATA* record = Record(item);
        pending.insert(pending.end(), record->children.rbegin(), record->children.rend());
    }
    return count;
}

void CCheckTreeModel::SetOpen(Handle item, bool open) {
    if (XHTMLTREEDATA* record = FindMutable(item)) {
        record->bOpen = open;
    }
}
