// Tri-state check bookkeeping of the folder tree. The tree window draws and clicks; this class
// keeps every item's check mark and the counts of checked items below it, so that the propagation
// can be driven and tested without a display. Items are known by an opaque handle that the window
// chooses (its own item id); 0 means "no item".
//
// Under tri-state an item with items below it is checked exactly when all of them are, so its
// check mark and the image it shows follow from the marks alone; the counts of items below are
// needed only to check or uncheck a subtree and to answer Find. A folder tree is built by tens of
// thousands of insertions, each of which would add one to the count of every ancestor: an
// insertion instead looks only at the ancestors whose mark or image it changes, and the counts
// are worked out again for the whole tree, in one pass, when they are next needed.
#pragma once

#include <cstdint>
#include <functional>
#include <unordered_map>
#include <vector>

class CCheckTreeModel {
  public:
    using Handle = std::uintptr_t;
    static constexpr Handle kNoItem = 0;
    // Insert positions besides a sibling handle.
    static constexpr Handle kFirst = ~Handle(0);
    static constexpr Handle kLast = ~Handle(0) - 1;

    // State image indexes of the check-box strip: 1 unchecked, 2 checked, 3 partly checked; the
    // disabled variant adds 4 and the hot variant (the box that was just clicked) adds 8.
    enum : int {
        kImageNone = 0,
        kImageUnchecked = 1,
        kImageChecked = 2,
        kImagePartial = 3,
        kDisabledOffset = 4,
        kHotOffset = 8,
        kCheckImageCount = 17,
    };

    struct XHTMLTREEDATA {
        bool bCheck = false;
        bool bOpen = false;
        // Counted under tri-state. Up to date in what Find answers; between insertions and the next
        // use, the records inside hold them as they were.
        int nDescendants = 0;        // items at all levels below
        int nCheckedDescendants = 0; // how many of them are checked
        Handle parent = kNoItem;
        std::vector<Handle> children;
    };

    // Told whenever an item's state image changes; the window shows the new image.
    std::function<void(Handle item, int image)> m_OnImageChanged;
    // Told for every SetItemChecked that passes its guard, also when nothing changed.
    std::function<void(Handle item, bool check)> m_OnCheckChanged;

    void SetShowChecks(bool show) { m_bShowChecks = show; }
    void SetTriState(bool triState) { m_bTriState = triState; }
    void SetLocked(bool locked) { m_bLocked = locked; }
    bool GetShowChecks() const { return m_bShowChecks; }
    bool IsLocked() const { return m_bLocked; }

    // Records a new unchecked item below parent (kNoItem: a top-level item), placed after the
    // sibling insertAfter (or kFirst / kLast). Returns false when the handle is 0 or already known.
    // Under tri-state every ancestor counts the new item, and a fully checked ancestor loses its
    // check mark; the window is told of the images that change. Its cost does not grow with the
    // depth of the tree unless an ancestor was checked.
    bool InsertItem(Handle item, Handle parent, Handle insertAfter = kLast);
    // Forgets the item and everything below it; the ancestors' counts and marks follow. An
    // ancestor left without descendants keeps its own check mark.
    void DeleteItem(Handle item);
    // Forgets every item record.
    void FreeItemRecords();

    // The item's record with its counts up to date (after insertions, one pass over the tree).
    const XHTMLTREEDATA* Find(Handle item) const;
    bool Contains(Handle item) const { return Record(item) != nullptr; }
    std::size_t GetCount() const { return m_ItemRecords.Size(); }
    Handle GetRootItem() const { return m_Roots.empty() ? kNoItem : m_Roots.front(); }
    Handle GetParent(Handle item) const;

    int ComputeCheckImage(Handle item) const;
    bool IsItemChecked(Handle item) const;
    // Sets the item's own check mark; under tri-state the whole subtree follows and the ancestors'
    // counts are brought up to date.
    void SetItemChecked(Handle item, bool check);
    // What a click on the check box or the space key does: the opposite of the item's check mark.
    // Refused (false) while locked, without check boxes or for an unknown item.
    bool ToggleItem(Handle item);
    // Fully checked items at every level, the root included.
    int CountCheckedItems() const;

    void SetOpen(Handle item, bool open);

  private:
    // The record as it is, counts and all.
    const XHTMLTREEDATA* Record(Handle item) const;
    XHTMLTREEDATA* FindMutable(Handle item);
    void SetImage(Handle item, int image);
    // The steps of SetItemChecked and DeleteItem. Alone, each leaves the counts of the levels
    // above wrong: CheckSubtree and CheckOneItem mark items without telling their ancestors, and
    // AdjustAncestorCount changes one ancestor by what changed below it and returns what the
    // next level up must take (the change below, and the item's own mark if it changed).
    void CheckSubtree(Handle item, bool check);
    void CheckOneItem(Handle item, bool check);
    int AdjustAncestorCount(Handle item, int delta);
    // Counts every item's descendants and checked descendants again, when insertions left them
    // behind: children before parents, without recursion.
    void UpdateCounts() const;

    // The records by handle, spread over several maps whose tables start at different sizes. A
    // map moves every record it holds when its table grows; one map of half a million folders
    // would hold the interface thread for a tenth of a second in the middle of a build, while
    // these grow one at a time, each holding a sixteenth of the records.
    class CRecordMap {
      public:
        CRecordMap();
        XHTMLTREEDATA* Find(Handle item);
        // A new record for item, which must not have one.
        XHTMLTREEDATA& Add(Handle item);
        void Erase(Handle item) { m_nSize -= Shard(item).erase(item); }
        void Clear();
        std::size_t Size() const { return m_nSize; }

      private:
        static constexpr std::size_t kShards = 16;
        std::unordered_map<Handle, XHTMLTREEDATA>& Shard(Handle item);
        std::unordered_map<Handle, XHTMLTREEDATA> m_Shards[kShards];
        std::size_t m_nSize = 0;
    };

    // Mutable: the counts are brought up to date when they are read.
    mutable CRecordMap m_ItemRecords;
    mutable bool m_bCountsStale = false;
    std::vector<Handle> m_Roots;
    bool m_bShowChecks = false;
    bool m_bTriState = false;
    bool m_bLocked = false;
};
