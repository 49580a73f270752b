#include "app/CheckTreeModel.h"

#include <gtest/gtest.h>

#include <map>

namespace {

using Handle = CCheckTreeModel::Handle;

// The folder tree of the examples: R with children A (children A1, A2) and B.
enum : Handle { R = 1, A, A1, A2, B };

class CheckTreeModelTest : public ::testing::Test {
  protected:
    void SetUp() override {
        m_Model.SetShowChecks(true);
        m_Model.SetTriState(true);
        m_Model.m_OnImageChanged = [this](Handle item, int image) { m_Images[item] = image; };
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
    EXPECT_EQ(m_Model.Find(R)->nDescendants, 4);
    EXPECT_EQ(m_Model.Find(A)->nDescendants, 2);
    EXPECT_EQ(m_Model.Find(B)->nDescendants, 0);
    EXPECT_EQ(m_Model.CountCheckedItems(), 0);
    EXPECT_EQ(m_Model.ComputeCheckImage(R), CCheckTreeModel::kImageUnchecked);
}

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

TEST_F(CheckTreeModelTest, CheckedLeafBecomingParentIsRecounted) {
    m_Model.SetItemChecked(B, true);
    ASSERT_TRUE(m_Model.InsertItem(77, B));
    EXPECT_FALSE(m_Model.IsItemChecked(B));
    EXPECT_EQ(m_Model.Find(R)->nCheckedDescendants, 0);
    EXPECT_EQ(m_Model.CountCheckedItems(), 0);
}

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

TEST_F(CheckTreeModelTest, FreeItemRecordsEmptiesEverything) {
    m_Model.SetItemChecked(R, true);
    m_Model.FreeItemRecords();
    EXPECT_EQ(m_Model.GetCount(), 0u);
    EXPECT_EQ(m_Model.CountCheckedItems(), 0);
    EXPECT_EQ(m_Model.GetRootItem(), CCheckTreeModel::kNoItem);
    EXPECT_EQ(m_Model.ComputeCheckImage(R), CCheckTreeModel::kImageNone);
}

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
    EXPECT_TRUE(m_Model.InsertItem(A, R)); // the handle may come back for a new item
    EXPECT_FALSE(m_Model.IsItemChecked(R));
}

TEST_F(CheckTreeModelTest, NextItemInOrderWalksDepthFirst) {
    std::vector<Handle> order;
    for (Handle item = m_Model.GetRootItem(); item != CCheckTreeModel::kNoItem;
         item = m_Model.NextItemInOrder(item)) {
        order.push_back(item);
    }
    EXPECT_EQ(order, (std::vector<Handle>{R, A, A1, A2, B}));
}

TEST_F(CheckTreeModelTest, RefusesDuplicateOrNullHandlesAndUnknownParents) {
    EXPECT_FALSE(m_Model.InsertItem(A, R));
    EXPECT_FALSE(m_Model.InsertItem(CCheckTreeModel::kNoItem, R));
    EXPECT_FALSE(m_Model.InsertItem(100, 12345));
    EXPECT_EQ(m_Model.GetCount(), 5u);
}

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
    const Handle depth = 3000;
    for (Handle h = 1; h <= depth; ++h) {
        ASSERT_TRUE(model.InsertItem(h, h - 1));
    }
    model.SetItemChecked(1, true);
    EXPECT_EQ(model.CountCheckedItems(), static_cast<int>(depth));
    model.SetItemChecked(depth, false);
    EXPECT_EQ(model.CountCheckedItems(), 0);
}

} // namespace
