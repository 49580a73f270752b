/*
 * Tests CCheckTreeModel, a tri-state check model of a folder tree, through inserting records under
 * a parent, checking or toggling items, deleting subtrees, and the counts nDescendants and
 * nCheckedDescendants from which each item's image follows. The fixture builds a five-item tree
 * and records each image notice from m_OnImageChanged, so a test can compare the model's answers
 * with what the window was last told. DeepChainTest counts notices to bound the work one insertion
 * may cause. The random test replays the same inserts, checks and deletes on the model and on
 * CReferenceTree, which works every state out from scratch, and compares all items after each
 * step.
 */
#include "app/CheckTreeModel.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <map>
#include <random>
#include <vector>

namespace {

using Handle = CCheckTreeModel::Handle;

// The folder tree of the examples: R with children A (children A1, A2) and B.
enum : Handle { R = 1, A, A1, A2, B };

class CheckTreeModelTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // Checks must be shown and tri-state on: without checks ToggleItem is refused, and without
        // tri-state a parent's check does not reach its children (see the two plain tests below).
        m_Model.SetShowChecks(true);
        m_Model.SetTriState(true);
        // Set before any insertion, so every notice from the first one onward lands in m_Images.
        m_Model.m_OnImageChanged = [this](Handle item, int image) { m_Images[item] = image; };
        // kNoItem as parent makes R the root, which GetRootItem then returns.
        ASSERT_TRUE(m_Model.InsertItem(R, CCheckTreeModel::kNoItem));
        ASSERT_TRUE(m_Model.InsertItem(A, R));
        ASSERT_TRUE(m_Model.InsertItem(A1, A));
        ASSERT_TRUE(m_Model.InsertItem(A2, A));
        ASSERT_TRUE(m_Model.InsertItem(B, R));
    }

    CCheckTreeModel m_Model;
    std::map<Handle, int> m_Images; // the state image the window was last told to show
};

TEST_F(CheckTreeModelTest, CountsDescendantsOnInsert) {
    // nDescendants counts every item below, not only the children: R has A, A1, A2 and B, so 4.
    EXPECT_EQ(m_Model.Find(R)->nDescendants, 4);
    EXPECT_EQ(m_Model.Find(A)->nDescendants, 2);
    EXPECT_EQ(m_Model.Find(B)->nDescendants, 0);
    EXPECT_EQ(m_Model.CountCheckedItems(), 0);
    EXPECT_EQ(m_Model.ComputeCheckImage(R), CCheckTreeModel::kImageUnchecked);
}

// Trace: with A1 checked, A has 1 of 2 below checked and R 1 of 4, so both are partial. With A2
// checked as well, A is complete and counts too, so R has A, A1 and A2 checked (3 of 4). Checking
// R then marks all five.
TEST_F(CheckTreeModelTest, CheckingLeavesMakesParentsPartlyThenFullyChecked) {
    m_Model.SetItemChecked(A1, true);
    EXPECT_EQ(m_Images[A], CCheckTreeModel::kImagePartial);
    EXPECT_EQ(m_Images[R], CCheckTreeModel::kImagePartial);
    EXPECT_FALSE(m_Model.IsItemChecked(A));
    EXPECT_EQ(m_Model.CountCheckedItems(), 1);

    m_Model.SetItemChecked(A2, true);
    EXPECT_EQ(m_Images[A], CCheckTreeModel::kImageChecked);
    EXPECT_TRUE(m_Model.IsItemChecked(A));
    EXPECT_EQ(m_Model.Find(R)->nCheckedDescendants, 3);
    EXPECT_EQ(m_Images[R], CCheckTreeModel::kImagePartial);
    EXPECT_EQ(m_Model.CountCheckedItems(), 3);

    m_Model.SetItemChecked(R, true);
    EXPECT_TRUE(m_Model.IsItemChecked(B));
    EXPECT_EQ(m_Images[B], CCheckTreeModel::kImageChecked);
    EXPECT_EQ(m_Model.CountCheckedItems(), 5);
}

// Unchecking A clears A1, A2 and A itself, leaving B as R's only checked descendant, so R is
// partial and not checked.
TEST_F(CheckTreeModelTest, UncheckingParentUnchecksSubtree) {
    m_Model.SetItemChecked(R, true);
    EXPECT_EQ(m_Model.CountCheckedItems(), 5);
    m_Model.SetItemChecked(A, false);
    EXPECT_FALSE(m_Model.IsItemChecked(A1));
    EXPECT_FALSE(m_Model.IsItemChecked(A2));
    EXPECT_EQ(m_Images[R], CCheckTreeModel::kImagePartial);
    EXPECT_EQ(m_Model.Find(R)->nCheckedDescendants, 1);
    EXPECT_EQ(m_Model.CountCheckedItems(), 1); // B alone
}

// A toggle on a partly checked item checks the whole subtree rather than clearing it; the second
// toggle, on a fully checked R, clears all five and tells the window so for each.
TEST_F(CheckTreeModelTest, ToggleOnPartlyCheckedItemChecksEverythingBelow) {
    m_Model.SetItemChecked(A1, true);
    ASSERT_EQ(m_Model.ComputeCheckImage(R), CCheckTreeModel::kImagePartial);
    EXPECT_TRUE(m_Model.ToggleItem(R));
    EXPECT_EQ(m_Model.CountCheckedItems(), 5);
    EXPECT_TRUE(m_Model.ToggleItem(R));
    EXPECT_EQ(m_Model.CountCheckedItems(), 0);
    for (Handle item : {R, A, A1, A2, B}) {
        EXPECT_EQ(m_Images[item], CCheckTreeModel::kImageUnchecked) << item;
    }
}

// A new unchecked A3 means A's items are no longer all checked, so A and R lose their checks while
// A1, A2 and B keep theirs (3 of R's 5). Checking A3 completes A and then R: 6 checked items.
TEST_F(CheckTreeModelTest, InsertingUncheckedItemBelowCheckedFolderTakesCheckOff) {
    m_Model.SetItemChecked(R, true);
    const Handle A3 = 42;
    ASSERT_TRUE(m_Model.InsertItem(A3, A));
    EXPECT_FALSE(m_Model.IsItemChecked(A));
    EXPECT_FALSE(m_Model.IsItemChecked(R));
    EXPECT_EQ(m_Images[A], CCheckTreeModel::kImagePartial);
    EXPECT_EQ(m_Model.Find(R)->nDescendants, 5);
    EXPECT_EQ(m_Model.Find(R)->nCheckedDescendants, 3); // A1, A2, B
    EXPECT_EQ(m_Model.CountCheckedItems(), 3);
    m_Model.SetItemChecked(A3, true);
    EXPECT_EQ(m_Model.CountCheckedItems(), 6);
}

// Once B has a child, its state comes from that child, not from its own mark, so B turns unchecked
// and R has no checked descendant.
TEST_F(CheckTreeModelTest, CheckedLeafBecomingParentIsRecounted) {
    m_Model.SetItemChecked(B, true);
    ASSERT_TRUE(m_Model.InsertItem(77, B));
    EXPECT_FALSE(m_Model.IsItemChecked(B));
    EXPECT_EQ(m_Model.Find(R)->nCheckedDescendants, 0);
    EXPECT_EQ(m_Model.CountCheckedItems(), 0);
}

// Locked, or with checks hidden, ToggleItem answers false; SetItemChecked with checks hidden marks
// nothing, and showing them again brings no mark back.
TEST_F(CheckTreeModelTest, LockedOrWithoutChecksRefusesToggle) {
    m_Model.SetLocked(true);
    EXPECT_FALSE(m_Model.ToggleItem(A1));
    m_Model.SetLocked(false);
    m_Model.SetShowChecks(false);
    EXPECT_FALSE(m_Model.ToggleItem(A1));
    m_Model.SetItemChecked(A1, true);
    EXPECT_EQ(m_Model.CountCheckedItems(), 0);
    m_Model.SetShowChecks(true);
    EXPECT_EQ(m_Model.CountCheckedItems(), 0);
    EXPECT_FALSE(m_Model.ToggleItem(999)); // unknown item
}

// After FreeItemRecords a handle that was known gives kImageNone, as any unknown handle does.
TEST_F(CheckTreeModelTest, FreeItemRecordsEmptiesEverything) {
    m_Model.SetItemChecked(R, true);
    m_Model.FreeItemRecords();
    EXPECT_EQ(m_Model.GetCount(), 0u);
    EXPECT_EQ(m_Model.CountCheckedItems(), 0);
    EXPECT_EQ(m_Model.GetRootItem(), CCheckTreeModel::kNoItem);
    EXPECT_EQ(m_Model.ComputeCheckImage(R), CCheckTreeModel::kImageNone);
}

// Trace: A1 and B are checked. Removing A2 leaves A with only the checked A1, so A is checked, and
// R's three descendants (A, A1, B) are all checked, so R is too: 4 items. Removing A takes A1 with
// it: R and B remain, 2 items. Removing B leaves R childless, and R keeps the check it showed.
TEST_F(CheckTreeModelTest, DeletingASubtreeRecountsTheAncestors) {
    m_Model.SetItemChecked(A1, true);
    m_Model.SetItemChecked(B, true);
    ASSERT_EQ(m_Model.CountCheckedItems(), 2);
    m_Model.DeleteItem(A2); // A's only unchecked child goes: A becomes fully checked
    EXPECT_TRUE(m_Model.IsItemChecked(A));
    EXPECT_EQ(m_Model.Find(R)->nDescendants, 3);
    EXPECT_TRUE(m_Model.IsItemChecked(R));
    EXPECT_EQ(m_Images[R], CCheckTreeModel::kImageChecked);
    EXPECT_EQ(m_Model.CountCheckedItems(), 4);

    m_Model.DeleteItem(A); // with A1
    EXPECT_EQ(m_Model.Find(A1), nullptr);
    EXPECT_EQ(m_Model.Find(R)->nDescendants, 1);
    EXPECT_EQ(m_Model.Find(R)->nCheckedDescendants, 1);
    EXPECT_EQ(m_Model.CountCheckedItems(), 2);

    m_Model.DeleteItem(B); // R keeps its own mark without descendants
    EXPECT_TRUE(m_Model.IsItemChecked(R));
    EXPECT_EQ(m_Model.GetCount(), 1u);
    // A freed handle is accepted again; the new unchecked child makes R unchecked.
    EXPECT_TRUE(m_Model.InsertItem(A, R)); // the handle may come back for a new item
    EXPECT_FALSE(m_Model.IsItemChecked(R));
}

// The item after this one in depth-first order below the root: its first child, else the next
// sibling of itself or of its nearest ancestor that has one.
Handle NextItemInOrder(const CCheckTreeModel& model, Handle item) {
    // Find gives nullptr for an unknown handle.
    const CCheckTreeModel::XHTMLTREEDATA* record = model.Find(item);
    if (record == nullptr)
        return CCheckTreeModel::kNoItem;
    if (!record->children.empty())
        return record->children.front();
    // Climbs until an ancestor has a next sibling; current is always among its parent's children,
    // so the find below meets it.
    for (Handle current = item;;) {
        const Handle parent = model.Find(current)->parent;
        if (parent == CCheckTreeModel::kNoItem)
            break; // the trees here have one root
        const std::vector<Handle>& siblings = model.Find(parent)->children;
        auto it = std::find(siblings.begin(), siblings.end(), current);
        if (it + 1 != siblings.end())
            return *(it + 1);
        current = parent;
    }
    return CCheckTreeModel::kNoItem;
}

// The depth-first order equals insertion order here because children keep the order they were
// inserted in.
TEST_F(CheckTreeModelTest, NextItemInOrderWalksDepthFirst) {
    std::vector<Handle> order;
    for (Handle item = m_Model.GetRootItem(); item != CCheckTreeModel::kNoItem;
         item = NextItemInOrder(m_Model, item)) {
        order.push_back(item);
    }
    EXPECT_EQ(order, (std::vector<Handle>{R, A, A1, A2, B}));
}

// A handle already in use, the kNoItem handle and an unknown parent are each refused, and the tree
// keeps its five items.
TEST_F(CheckTreeModelTest, RefusesDuplicateOrNullHandlesAndUnknownParents) {
    EXPECT_FALSE(m_Model.InsertItem(A, R));
    EXPECT_FALSE(m_Model.InsertItem(CCheckTreeModel::kNoItem, R));
    EXPECT_FALSE(m_Model.InsertItem(100, 12345));
    EXPECT_EQ(m_Model.GetCount(), 5u);
}

// Without SetTriState, checking the parent leaves its child unchecked and the count is 1.
TEST(CheckTreeModelPlain, WithoutTriStateItemsAreIndependent) {
    CCheckTreeModel model;
    model.SetShowChecks(true);
    ASSERT_TRUE(model.InsertItem(1, CCheckTreeModel::kNoItem));
    ASSERT_TRUE(model.InsertItem(2, 1));
    model.SetItemChecked(1, true);
    EXPECT_TRUE(model.IsItemChecked(1));
    EXPECT_FALSE(model.IsItemChecked(2));
    EXPECT_EQ(model.CountCheckedItems(), 1);
}

TEST(CheckTreeModelPlain, DeepChainChecksWithoutRecursion) {
    // Folder paths come from the archive; a crafted one can nest thousands of levels.
    CCheckTreeModel model;
    model.SetShowChecks(true);
    model.SetTriState(true);
    // Handle 1 gets parent 0, which has to be kNoItem, since an unknown parent is refused and no
    // item exists yet; each later handle hangs under the one before.
    const Handle depth = 3000;
    for (Handle h = 1; h <= depth; ++h) {
        ASSERT_TRUE(model.InsertItem(h, h - 1));
    }
    // Checking the top marks all 3000; unchecking the deepest leaf unchecks each of its ancestors,
    // so nothing stays checked.
    model.SetItemChecked(1, true);
    EXPECT_EQ(model.CountCheckedItems(), static_cast<int>(depth));
    model.SetItemChecked(depth, false);
    EXPECT_EQ(model.CountCheckedItems(), 0);
}

// A chain of items, each below the one before, in a tri-state model whose image notices are
// counted: what the window is told, for each of which it asks the control for the item's state.
class DeepChainTest : public ::testing::Test {
  protected:
    static constexpr Handle kDepth = 2000;
    void SetUp() override {
        m_Model.SetShowChecks(true);
        m_Model.SetTriState(true);
        // Only the number of notices matters here, not which image they carry.
        m_Model.m_OnImageChanged = [this](Handle, int) { ++m_nNotices; };
        for (Handle h = 1; h <= kDepth; ++h)
            ASSERT_TRUE(m_Model.InsertItem(h, h - 1));
    }
    CCheckTreeModel m_Model;
    long m_nNotices = 0;
};

// An unchecked item joining an unchecked chain changes no image, so there is no notice at all.
// Item 1000 has items 1001 to 2000 below it: 1000.
TEST_F(DeepChainTest, BuildingAnUncheckedTreeRecomputesNoAncestor) {
    // Walking every ancestor of each new item would tell the window about 2,000,000 images.
    EXPECT_EQ(m_nNotices, 0);
    EXPECT_EQ(m_Model.Find(1)->nDescendants, static_cast<int>(kDepth) - 1);
    EXPECT_EQ(m_Model.Find(kDepth / 2)->nDescendants, static_cast<int>(kDepth / 2));
    EXPECT_EQ(m_Model.Find(kDepth)->nDescendants, 0);
    EXPECT_EQ(m_Model.CountCheckedItems(), 0);
}

// Item 1 ends with the 1999 chain items below it plus 2000 new leaves: 3999 descendants.
TEST_F(DeepChainTest, ItemsAddedBelowACheckedChainTakeEachCheckOffOnce) {
    m_Model.SetItemChecked(1, true);
    ASSERT_EQ(m_Model.CountCheckedItems(), static_cast<int>(kDepth));
    // Counting starts after the check, so only the insertions' notices are measured against the
    // bound of one per chain item and one per new leaf.
    m_nNotices = 0;
    // The first new leaf unchecks the whole chain; the ones after it change nothing above them.
    for (Handle h = kDepth + 1; h <= 2 * kDepth; ++h)
        ASSERT_TRUE(m_Model.InsertItem(h, kDepth));
    EXPECT_LE(m_nNotices, static_cast<long>(2 * kDepth));
    EXPECT_EQ(m_Model.CountCheckedItems(), 0);
    EXPECT_EQ(m_Model.ComputeCheckImage(1), CCheckTreeModel::kImageUnchecked);
    EXPECT_EQ(m_Model.Find(1)->nDescendants, static_cast<int>(2 * kDepth) - 1);
    EXPECT_EQ(m_Model.Find(1)->nCheckedDescendants, 0);
    // Checking one leaf makes every ancestor partly checked.
    m_Model.SetItemChecked(2 * kDepth, true);
    EXPECT_EQ(m_Model.ComputeCheckImage(1), CCheckTreeModel::kImagePartial);
    EXPECT_EQ(m_Model.Find(kDepth)->nCheckedDescendants, 1);
    EXPECT_EQ(m_Model.CountCheckedItems(), 1);
}

// The check states the tree must show, worked out from scratch after every change: an item with
// items below it is checked exactly when all of them are; one without shows its own mark, which
// an item that loses its last child keeps from before.
class CReferenceTree {
  public:
    // A new item starts unmarked and goes last among its parent's children.
    void Insert(Handle item, Handle parent) {
        m_Items[item] = Item{parent, {}, false};
        if (parent != CCheckTreeModel::kNoItem)
            m_Items[parent].children.push_back(item);
    }
    // When the derived state already equals check, marks stay as they are; otherwise the whole
    // subtree takes the new mark, so each item in it derives check.
    void SetChecked(Handle item, bool check) {
        if (Checked(item) == check)
            return;
        ForSubtree(item, [&](Handle h) { m_Items[h].mark = check; });
    }
    // Each ancestor's mark is frozen to the state it shows before the removal, so one left without
    // children goes on showing that state (as R kept its check).
    void Delete(Handle item) {
        for (Handle up = m_Items[item].parent; up != CCheckTreeModel::kNoItem;
             up = m_Items[up].parent)
            m_Items[up].mark = Checked(up);
        const Handle parent = m_Items[item].parent;
        if (parent != CCheckTreeModel::kNoItem) {
            auto& siblings = m_Items[parent].children;
            siblings.erase(std::find(siblings.begin(), siblings.end(), item));
        }
        std::vector<Handle> gone;
        ForSubtree(item, [&](Handle h) { gone.push_back(h); });
        for (Handle h : gone)
            m_Items.erase(h);
    }
    // A leaf shows its own mark; an item with children is checked only when every child is,
    // recursively.
    bool Checked(Handle item) const {
        const Item& it = m_Items.at(item);
        if (it.children.empty())
            return it.mark;
        return std::all_of(it.children.begin(), it.children.end(),
                           [&](Handle c) { return Checked(c); });
    }
    int Descendants(Handle item) const {
        // Starts at -1 because ForSubtree visits the item itself too.
        int count = -1;
        ForSubtree(item, [&](Handle) { ++count; });
        return count;
    }
    int CheckedDescendants(Handle item) const {
        // Takes the item itself back out when it counts itself as checked.
        int count = Checked(item) ? -1 : 0;
        ForSubtree(item, [&](Handle h) { count += Checked(h) ? 1 : 0; });
        return count;
    }
    int Image(Handle item) const {
        if (m_Items.at(item).children.empty())
            return Checked(item) ? CCheckTreeModel::kImageChecked
                                 : CCheckTreeModel::kImageUnchecked;
        // Below an item with children: none checked gives unchecked, all checked gives checked,
        // anything between partial.
        const int checked = CheckedDescendants(item);
        if (checked == 0)
            return CCheckTreeModel::kImageUnchecked;
        return checked == Descendants(item) ? CCheckTreeModel::kImageChecked
                                            : CCheckTreeModel::kImagePartial;
    }
    // Ascending handle order, as std::map keeps its keys.
    std::vector<Handle> Handles() const {
        std::vector<Handle> handles;
        for (const auto& [h, it] : m_Items)
            handles.push_back(h);
        return handles;
    }

  private:
    struct Item {
        Handle parent;
        std::vector<Handle> children;
        bool mark;
    };
    // Preorder recursion; fine here since the random tree never passes 80 items.
    void ForSubtree(Handle item, const std::function<void(Handle)>& visit) const {
        visit(item);
        for (Handle c : m_Items.at(item).children)
            ForSubtree(c, visit);
    }
    std::map<Handle, Item> m_Items;
};

TEST(CheckTreeModelRandom, EveryChangeLeavesTheStatesAndTheWindowsImagesRight) {
    CCheckTreeModel model;
    model.SetShowChecks(true);
    model.SetTriState(true);
    // An item's entry is set at insertion from ComputeCheckImage and afterwards only by notices,
    // so a missed notice shows up as a mismatch.
    std::map<Handle, int> shown; // what the window shows: set at insertion, then as told
    model.m_OnImageChanged = [&](Handle item, int image) { shown[item] = image; };
    CReferenceTree reference;
    // A fixed seed makes each run replay the same steps.
    std::mt19937 random(20261213);
    Handle next = 1;
    const auto insert = [&](Handle parent) {
        ASSERT_TRUE(model.InsertItem(next, parent));
        reference.Insert(next, parent);
        shown[next] = model.ComputeCheckImage(next);
        ++next;
    };
    // The root gets handle 1 and is never deleted, so items below is never empty.
    insert(CCheckTreeModel::kNoItem);
    for (int step = 0; step < 3000; ++step) {
        const std::vector<Handle> items = reference.Handles();
        const Handle some = items[random() % items.size()];
        const unsigned what = random() % 10;
        // About half the steps insert while the tree has fewer than 80 items; past that those
        // steps fall through to checking. About four in ten set a check and one in ten deletes a
        // non-root item.
        if (what < 5 && items.size() < 80) {
            insert(some);
        } else if (what < 9) {
            const bool check = random() % 2 == 0;
            model.SetItemChecked(some, check);
            reference.SetChecked(some, check);
        } else if (some != 1) {
            model.DeleteItem(some);
            reference.Delete(some);
        }
        // Every item is compared after each step: states, images computed and shown, and both
        // counts.
        int checked = 0;
        for (Handle h : reference.Handles()) {
            SCOPED_TRACE(::testing::Message() << "step " << step << " item " << h);
            ASSERT_EQ(model.IsItemChecked(h), reference.Checked(h));
            ASSERT_EQ(model.ComputeCheckImage(h), reference.Image(h));
            ASSERT_EQ(shown[h], reference.Image(h));
            ASSERT_EQ(model.Find(h)->nDescendants, reference.Descendants(h));
            ASSERT_EQ(model.Find(h)->nCheckedDescendants, reference.CheckedDescendants(h));
            checked += reference.Checked(h) ? 1 : 0;
        }
        ASSERT_EQ(model.CountCheckedItems(), checked);
    }
}

} // namespace
