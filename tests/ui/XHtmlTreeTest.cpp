/*
 * Exercises the folder tree control inside a CFileView pane. Check-box clicks and the Space key
 * must propagate checks up and down the tree, and only some clicks may send UM_FOLDER_SELECTED or
 * UM_TREE_RCLICK to a recording target. Deleting, inserting and labelling items must keep the
 * control's counts and model in step. Each test starts from a fresh frame with root R holding A
 * (children A1, A2) and B, all expanded, with the tree's messages aimed at m_Target. Some tests
 * send synthetic events straight to the tree; others drive the real pointer and keys and compare
 * screen captures through screenprobe.
 */
#include "ui/FileView.h"

#include "ControlsTestSupport.h"
#include "ScreenProbe.h"
#include "UiTestSupport.h"
#include "platform/WindowMessages.h"
#include "ui/ShownLineText.h"
#include "ui/WxText.h"

#include <gtest/gtest.h>
#include <wx/uiaction.h>

using namespace controls_test;

namespace {

class XHtmlTreeTest : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(EnsureApp());
        // A parentless top-level frame per test; TearDown destroys it, so no state carries between
        // tests.
        m_pFrame = new wxFrame(nullptr, wxID_ANY, "tree", wxDefaultPosition, wxSize(400, 400));
        m_pPane = new CFileView(m_pFrame);
        // Owner and main window both point at the recorder, so folder selections and right-clicks
        // land in one message list.
        m_pPane->GetTreeCtrl().SetOwnerWindow(&m_Target);
        m_pPane->GetTreeCtrl().SetMainWindow(&m_Target);
        m_pFrame->Show();
        CXHtmlTree& tree = Tree();
        // R with children A (children A1, A2) and B.
        m_R = tree.InsertItem("/tmp/archive.olm", 0, 0, wxTreeItemId());
        m_A = tree.InsertItem("Inbox", 3, 3, m_R);
        m_A1 = tree.InsertItem("Projects", 10, 10, m_A);
        m_A2 = tree.InsertItem("Travel", 10, 10, m_A);
        m_B = tree.InsertItem("Sent Items", 7, 7, m_R);
        // Expanded so every item has a bounding rectangle that PointOn and the screen captures can
        // use.
        tree.ExpandAll();
        // Lets the frame show and lay out before any hit test or capture.
        Pump(150);
    }
    void TearDown() override {
        // Destroy on a top-level window is deferred, so the pump lets it finish before the next
        // test builds its own frame.
        m_pFrame->Destroy();
        Pump(20);
    }

    CXHtmlTree& Tree() { return m_pPane->GetTreeCtrl(); }

    // A point of the item where the hit test answers exactly the wanted flag.
    wxPoint PointOn(const wxTreeItemId& item, unsigned wanted) {
        // Scans the item's row at its vertical middle from the left and takes the first column
        // whose hit test names this item with a wanted flag, moved 2 pixels right; a first match
        // at x = 20 gives (22, y).
        wxRect rect;
        EXPECT_TRUE(Tree().GetBoundingRect(item, rect, false));
        const int y = rect.y + rect.height / 2;
        for (int x = 0; x < Tree().GetClientSize().x; ++x) {
            unsigned flags = 0;
            wxTreeItemId hit = Tree().HitTestFlags(wxPoint(x, y), flags);
            if (hit == item && (flags & wanted) != 0) {
                return wxPoint(x + 2, y);
            }
        }
        // ADD_FAILURE records the failure but lets the test go on with the point (0, 0).
        ADD_FAILURE() << "no point with flags " << wanted;
        return wxPoint();
    }

    void Press(wxEventType type, const wxPoint& point) {
        // The event goes straight to the tree's handler, not through the real pointer, and the
        // short pump lets queued work settle before the checks.
        wxMouseEvent event(type);
        event.SetPosition(point);
        event.SetEventObject(&Tree());
        Tree().GetEventHandler()->ProcessEvent(event);
        Pump(20);
    }

    void PressSpace() {
        // No pump follows, so the tests' checks right after PressSpace see only what the handler
        // itself changed.
        wxKeyEvent event(wxEVT_KEY_DOWN);
        event.m_keyCode = WXK_SPACE;
        event.SetEventObject(&Tree());
        Tree().GetEventHandler()->ProcessEvent(event);
    }

    // The state is compared with CCheckTreeModel's image constants, so it names which check image
    // the item shows.
    int StateOf(const wxTreeItemId& item) { return Tree().GetItemState(item); }

    wxImage BoxOnScreen(const wxTreeItemId& item) {
        // Captures the screen area of the item's state-icon part, where its check box is drawn.
        return uitest::FolderPartOnScreen(Tree(), item, CXHtmlTree::TVHT_ONITEMSTATEICON);
    }

    // The labels the screen shows highlighted: those mostly not of the tree's background.
    std::vector<std::string> HighlightedOnScreen() {
        // Update flushes pending paints so the captures show the current highlight.
        Tree().Update();
        std::vector<std::string> highlighted;
        const wxColour back = Tree().GetBackgroundColour();
        for (const wxTreeItemId& item : {m_R, m_A, m_A1, m_A2, m_B}) {
            wxRect label;
            if (!Tree().GetBoundingRect(item, label, true))
                continue;
            const wxImage shown = screenprobe::Capture(
                wxRect(Tree().ClientToScreen(label.GetPosition()), label.GetSize()));
            if (!shown.IsOk())
                continue;
            // Counts pixels that exactly match the background. A label of 60 x 16 = 960 pixels
            // with 400 plain ones gives 800 < 960, so it counts as highlighted.
            long plain = 0;
            const long pixels = static_cast<long>(shown.GetWidth()) * shown.GetHeight();
            for (long i = 0; i < pixels; ++i) {
                // The image data is packed RGB, three bytes per pixel.
                const unsigned char* rgb = shown.GetData() + 3 * i;
                plain += rgb[0] == back.Red() && rgb[1] == back.Green() && rgb[2] == back.Blue();
            }
            if (plain * 2 < pixels)
                highlighted.push_back(Tree().GetItemText(item).utf8_string());
        }
        return highlighted;
    }

    wxFrame* m_pFrame = nullptr;
    CFileView* m_pPane = nullptr;
    CRecordingTarget m_Target;
    wxTreeItemId m_R, m_A, m_A1, m_A2, m_B;
};

TEST_F(XHtmlTreeTest, ClicksOnCheckBoxesPropagateThroughTheTree) {
    Press(wxEVT_LEFT_DOWN, PointOn(m_A1, CXHtmlTree::TVHT_ONITEMSTATEICON));
    EXPECT_TRUE(Tree().IsItemChecked(m_A1));
    // A1's siblings and B stay unchecked, so A and R above it show the partial image.
    EXPECT_EQ(StateOf(m_A), CCheckTreeModel::kImagePartial);
    EXPECT_EQ(StateOf(m_R), CCheckTreeModel::kImagePartial);
    // The clicked box shows its hot variant, and the click selected the item.
    EXPECT_EQ(StateOf(m_A1), CCheckTreeModel::kImageChecked + CCheckTreeModel::kHotOffset);
    EXPECT_EQ(Tree().GetSelection(), m_A1);
    EXPECT_EQ(Tree().CountCheckedItems(), 1);

    // R was partial; its click checks R and every item below it, all five.
    Press(wxEVT_LEFT_DOWN, PointOn(m_R, CXHtmlTree::TVHT_ONITEMSTATEICON));
    EXPECT_EQ(Tree().CountCheckedItems(), 5);
    EXPECT_EQ(StateOf(m_B), CCheckTreeModel::kImageChecked);

    // A was checked by R's click, so this click clears A, A1 and A2; only B stays checked, leaving
    // R partial.
    Press(wxEVT_LEFT_DOWN, PointOn(m_A, CXHtmlTree::TVHT_ONITEMSTATEICON));
    EXPECT_FALSE(Tree().IsItemChecked(m_A2));
    EXPECT_EQ(StateOf(m_R), CCheckTreeModel::kImagePartial);
    EXPECT_EQ(Tree().CountCheckedItems(), 1); // B
    // Check-box clicks send nothing to the frame.
    EXPECT_TRUE(m_Target.m_Messages.empty());
}

TEST_F(XHtmlTreeTest, SpaceTogglesTheSelectedItemWithoutHotImage) {
    // Selecting in code sends nothing, and Space acts on the selection.
    Tree().SelectItem(m_A);
    PressSpace();
    EXPECT_TRUE(Tree().IsItemChecked(m_A));
    EXPECT_TRUE(Tree().IsItemChecked(m_A2));
    EXPECT_EQ(StateOf(m_A), CCheckTreeModel::kImageChecked);
    // A and its children are checked but B is not, so R is partial.
    EXPECT_EQ(StateOf(m_R), CCheckTreeModel::kImagePartial);
    PressSpace();
    EXPECT_EQ(Tree().CountCheckedItems(), 0);
    // A locked tree ignores Space, so the count stays at zero.
    Tree().SetLocked(true);
    PressSpace();
    EXPECT_EQ(Tree().CountCheckedItems(), 0);
}

// A folder selected with the pointer, then its check box ticked and cleared with the real Space
// key, as the pointer's click on the box would: the folder and its subfolders checked, the folder
// above partly, and the screen shows each box so.
TEST_F(XHtmlTreeTest, TheRealSpaceKeyTicksTheSelectedFoldersCheckBoxAsAClickDoes) {
    wxUIActionSimulator input;
    input.MouseMove(Tree().ClientToScreen(PointOn(m_A, CXHtmlTree::TVHT_ONITEMLABEL)));
    Pump(50);
    // This label click sends the one UM_FOLDER_SELECTED that the final message count allows.
    input.MouseClick();
    ASSERT_TRUE(PumpUntil([&] { return Tree().GetSelection() == m_A; }, 3000));
    Pump(100);
    ASSERT_TRUE(BoxOnScreen(m_A).IsOk());
    // The baseline: unchecked boxes draw alike, so the later pixel comparisons can tell the states
    // apart.
    ASSERT_TRUE(screenprobe::SamePixels(BoxOnScreen(m_A), BoxOnScreen(m_B)))
        << "unchecked boxes look alike";

    // The real key goes through the system's input, not a synthetic event.
    input.Char(WXK_SPACE);
    ASSERT_TRUE(PumpUntil([&] { return Tree().IsItemChecked(m_A); }, 3000))
        << "Space did not tick the selected folder";
    EXPECT_TRUE(Tree().IsItemChecked(m_A1));
    EXPECT_TRUE(Tree().IsItemChecked(m_A2));
    // A, A1 and A2 are checked; R is partial and B is unchecked.
    EXPECT_EQ(Tree().CountCheckedItems(), 3);
    EXPECT_EQ(StateOf(m_A), CCheckTreeModel::kImageChecked);
    EXPECT_EQ(StateOf(m_R), CCheckTreeModel::kImagePartial);
    EXPECT_EQ(Tree().GetSelection(), m_A);
    // On the screen: the folder's box as its checked subfolder's, unlike the unchecked one's and
    // the partly checked one's above.
    EXPECT_TRUE(PumpUntil([&] {
        return screenprobe::SamePixels(BoxOnScreen(m_A), BoxOnScreen(m_A1));
    })) << "the ticked box is not drawn checked";
    // Checked, unchecked and partial boxes must each draw differently from the other two.
    EXPECT_FALSE(screenprobe::SamePixels(BoxOnScreen(m_A), BoxOnScreen(m_B)));
    EXPECT_FALSE(screenprobe::SamePixels(BoxOnScreen(m_R), BoxOnScreen(m_B)));
    EXPECT_FALSE(screenprobe::SamePixels(BoxOnScreen(m_R), BoxOnScreen(m_A1)));

    input.Char(WXK_SPACE);
    ASSERT_TRUE(PumpUntil([&] { return Tree().CountCheckedItems() == 0; }, 3000));
    EXPECT_EQ(StateOf(m_R), CCheckTreeModel::kImageUnchecked);
    EXPECT_TRUE(PumpUntil([&] {
        return screenprobe::SamePixels(BoxOnScreen(m_A), BoxOnScreen(m_B));
    })) << "the cleared box is not drawn unchecked";
    // No message to the frame: Space is not a click on the label.
    EXPECT_EQ(m_Target.m_Messages.size(), 1u);
}

TEST_F(XHtmlTreeTest, LabelPressSendsFolderSelectedOnce) {
    Press(wxEVT_LEFT_DOWN, PointOn(m_A2, CXHtmlTree::TVHT_ONITEMLABEL));
    ASSERT_EQ(m_Target.m_Messages.size(), 1u);
    EXPECT_EQ(m_Target.m_Messages[0].message, UM_FOLDER_SELECTED);
    // lParam carries the item, decoded back with ItemFromParam.
    EXPECT_EQ(m_Target.m_Messages[0].wParam, 4u);
    EXPECT_EQ(CXHtmlTree::ItemFromParam(m_Target.m_Messages[0].lParam), m_A2);
    EXPECT_EQ(Tree().GetSelection(), m_A2);
    // A label press also moves the drop highlight to the item.
    EXPECT_EQ(Tree().GetDropHighlight(), m_A2);
}

TEST_F(XHtmlTreeTest, RealMouseClicksOnLabelAndCheckBox) {
    wxUIActionSimulator mouse;
    mouse.MouseMove(Tree().ClientToScreen(PointOn(m_A1, CXHtmlTree::TVHT_ONITEMLABEL)));
    Pump(50);
    mouse.MouseClick();
    ASSERT_TRUE(PumpUntil([&] { return !m_Target.m_Messages.empty(); }, 3000));
    EXPECT_EQ(m_Target.m_Messages[0].message, UM_FOLDER_SELECTED);
    EXPECT_EQ(CXHtmlTree::ItemFromParam(m_Target.m_Messages[0].lParam), m_A1);

    mouse.MouseMove(Tree().ClientToScreen(PointOn(m_A, CXHtmlTree::TVHT_ONITEMSTATEICON)));
    Pump(50);
    mouse.MouseClick();
    ASSERT_TRUE(PumpUntil([&] { return Tree().IsItemChecked(m_A); }, 3000));
    // A box click checks A with A1 and A2, and adds no message to the one from the label click.
    EXPECT_EQ(Tree().CountCheckedItems(), 3);
    EXPECT_EQ(m_Target.m_Messages.size(), 1u);
}

// A folder clicked with the pointer, then the selection moved with the keys: the screen shows one
// item highlighted, the one the keys moved to, at every step.
TEST_F(XHtmlTreeTest, KeysMovingTheSelectionLeaveOneItemHighlighted) {
    wxUIActionSimulator input;
    input.MouseMove(Tree().ClientToScreen(PointOn(m_A, CXHtmlTree::TVHT_ONITEMLABEL)));
    Pump(50);
    input.MouseClick();
    ASSERT_TRUE(PumpUntil([&] { return !m_Target.m_Messages.empty(); }, 3000));
    // Only the clicked folder's label may show highlighted before the keys move the selection.
    ASSERT_TRUE(PumpUntil([&] {
        return HighlightedOnScreen() == std::vector<std::string>{"Inbox"};
    })) << ::testing::PrintToString(HighlightedOnScreen());
    // The tree is fully expanded, so each Down key moves through A1, A2 and B in display order.
    for (const wxTreeItemId& next : {m_A1, m_A2, m_B}) {
        input.Char(WXK_DOWN);
        // The selection changes before the screen does, so the selection and then the highlight
        // are each polled.
        ASSERT_TRUE(PumpUntil([&] { return Tree().GetSelection() == next; }, 3000));
        const std::vector<std::string> expected{Tree().GetItemText(next).utf8_string()};
        EXPECT_TRUE(PumpUntil([&] { return HighlightedOnScreen() == expected; }, 2000))
            << ::testing::PrintToString(HighlightedOnScreen());
    }
}

// Folders added below a closed folder show their check boxes once it is opened with the pointer,
// checked as the folder's check says; and a click on such a box checks the folder.
TEST_F(XHtmlTreeTest, FoldersAddedBelowAClosedFolderShowTheirCheckBoxesWhenItOpens) {
    for (const bool checkedFirst : {false, true}) {
        SCOPED_TRACE(checkedFirst ? "the closed folder checked first" : "nothing checked");
        IFolderTreeSink& sink = Tree();
        // InsertFolder takes the parent, the name, an image and an entry index (see GetEntryIndex
        // below); the new folder starts closed.
        const wxTreeItemId closed(sink.InsertFolder(m_R.GetID(), u"Archive", 10, 1));
        std::vector<wxTreeItemId> inside;
        for (const char16_t* name : {u"2019", u"2020", u"2021"})
            inside.emplace_back(sink.InsertFolder(closed.GetID(), name, 10, 2));
        Pump(50);
        ASSERT_FALSE(Tree().IsExpanded(closed));
        if (checkedFirst)
            Tree().SetItemChecked(closed, true);

        wxUIActionSimulator mouse;
        // A click on the expand button opens the folder.
        mouse.MouseMove(Tree().ClientToScreen(PointOn(closed, CXHtmlTree::TVHT_ONITEMBUTTON)));
        Pump(50);
        mouse.MouseClick();
        ASSERT_TRUE(PumpUntil([&] { return Tree().IsExpanded(closed); }, 3000));
        Pump(500); // the next round's click on the same point is no double click
        const int expected =
            checkedFirst ? CCheckTreeModel::kImageChecked : CCheckTreeModel::kImageUnchecked;
        // The new children must show the closed folder's check state once it opens.
        for (const wxTreeItemId& item : inside)
            EXPECT_EQ(StateOf(item), expected);

        // Clicking the middle child flips it from its parent's state; its siblings keep theirs, so
        // the parent turns partial in both rounds.
        Press(wxEVT_LEFT_DOWN, PointOn(inside[1], CXHtmlTree::TVHT_ONITEMSTATEICON));
        EXPECT_EQ(Tree().IsItemChecked(inside[1]), !checkedFirst);
        EXPECT_EQ(StateOf(closed), CCheckTreeModel::kImagePartial);
        // Deleting the added folder returns the tree to the fixture's shape for the next round.
        Tree().Delete(closed);
    }
}

TEST_F(XHtmlTreeTest, IconAndEmptySpaceSendNothing) {
    // A press on the icon sends no message but still moves the drop highlight to the item.
    Press(wxEVT_LEFT_DOWN, PointOn(m_A2, CXHtmlTree::TVHT_ONITEMICON));
    EXPECT_TRUE(m_Target.m_Messages.empty());
    EXPECT_EQ(Tree().GetDropHighlight(), m_A2);
    // Below the last item: the highlight goes, the selection stays.
    Press(wxEVT_LEFT_DOWN, wxPoint(5, Tree().GetClientSize().y - 3));
    EXPECT_TRUE(m_Target.m_Messages.empty());
    EXPECT_FALSE(Tree().GetDropHighlight().IsOk());
    EXPECT_EQ(Tree().GetSelection(), m_A2);
}

TEST_F(XHtmlTreeTest, RightClickSendsTreeRClickOnlyWhenTheTreeHasItems) {
    Press(wxEVT_RIGHT_DOWN, PointOn(m_B, CXHtmlTree::TVHT_ONITEMLABEL));
    ASSERT_EQ(m_Target.m_Messages.size(), 1u);
    EXPECT_EQ(m_Target.m_Messages[0].message, UM_TREE_RCLICK);
    // wParam carries the hit-test flags of the click.
    EXPECT_EQ(m_Target.m_Messages[0].wParam, CXHtmlTree::TVHT_ONITEMLABEL);
    EXPECT_EQ(CXHtmlTree::ItemFromParam(m_Target.m_Messages[0].lParam), m_B);

    Press(wxEVT_RIGHT_DOWN, wxPoint(5, Tree().GetClientSize().y - 3));
    ASSERT_EQ(m_Target.m_Messages.size(), 2u);
    // A right-click below the items is still sent, with lParam 0 for no item.
    EXPECT_EQ(m_Target.m_Messages[1].lParam, 0);

    // With no items left, the model and check count are empty and the right-click sends nothing,
    // so the count stays at 2.
    Tree().DeleteAllItems();
    EXPECT_EQ(Tree().CountCheckedItems(), 0);
    EXPECT_EQ(Tree().GetModel().GetCount(), 0u);
    Press(wxEVT_RIGHT_DOWN, wxPoint(5, 5));
    EXPECT_EQ(m_Target.m_Messages.size(), 2u);
}

TEST_F(XHtmlTreeTest, DeletingItemsKeepsTheCountsOfTheWindow) {
    Tree().SetItemChecked(m_A1, true);
    Tree().SetItemChecked(m_B, true);
    Tree().SelectDropTarget(m_A2);
    // Deleting A2 leaves A with only its checked child A1, so A turns checked. With B checked as
    // well, R turns checked too, giving four checked items: R, A, A1 and B.
    Tree().Delete(m_A2);
    EXPECT_FALSE(Tree().GetDropHighlight().IsOk());
    EXPECT_EQ(StateOf(m_R), CCheckTreeModel::kImageChecked);
    EXPECT_EQ(Tree().CountCheckedItems(), 4);
    // DeleteChildren keeps R, so the model and the control both count one item.
    Tree().DeleteChildren(m_R);
    EXPECT_EQ(Tree().GetModel().GetCount(), 1u);
    EXPECT_EQ(Tree().GetCount(), 1u);
    const wxTreeItemId again = Tree().InsertItem("Again", 10, 10, m_R);
    // R was checked, but its only child is now unchecked, so R turns unchecked too.
    EXPECT_EQ(StateOf(again), CCheckTreeModel::kImageUnchecked);
    EXPECT_EQ(StateOf(m_R), CCheckTreeModel::kImageUnchecked);
}

TEST_F(XHtmlTreeTest, WhoeverKeepsAnItemHearsBeforeItGoes) {
    // What a holder of each item concludes from the notices: its item is gone or not.
    std::vector<wxTreeItemId> kept{m_R, m_A, m_A1, m_A2, m_B};
    std::vector<bool> gone(kept.size(), false);
    // The handler gets the top of each removed subtree; an invalid top means every kept item is
    // gone.
    Tree().SetItemsRemovedHandler([&](const wxTreeItemId& top) {
        for (std::size_t i = 0; i < kept.size(); ++i)
            gone[i] = gone[i] || !top.IsOk() || Tree().IsWithin(kept[i], top);
    });
    Tree().Delete(m_A2);
    EXPECT_EQ(gone, (std::vector<bool>{false, false, false, true, false}));
    // DeleteChildren(A) removes A1 (A2 is already gone) but not A itself.
    Tree().DeleteChildren(m_A);
    EXPECT_EQ(gone, (std::vector<bool>{false, false, true, true, false}));
    // Deleting everything must mark all five items, either through an invalid top or through a top
    // that holds them all.
    Tree().DeleteAllItems();
    EXPECT_EQ(gone, (std::vector<bool>{true, true, true, true, true}));
    Tree().SetItemsRemovedHandler(nullptr);
}

TEST_F(XHtmlTreeTest, LabelTipOnlyForCutOffLabels) {
    const wxTreeItemId longItem = Tree().InsertItem(wxString('x', 300), 10, 10, m_B);
    // B is expanded so the long label is laid out before its tip is asked for.
    Tree().Expand(m_B);
    Pump(50);
    for (const wxTreeItemId& item : {m_A1, longItem}) {
        wxTreeEvent event(wxEVT_TREE_ITEM_GETTOOLTIP, &Tree(), item);
        Tree().GetEventHandler()->ProcessEvent(event);
        // A label that fits gets an empty tip; the 300-letter label gets one of 78 letters.
        EXPECT_EQ(event.GetLabel(), item == longItem ? wxString('x', 78) : wxString());
    }
}

TEST_F(XHtmlTreeTest, BuilderSinkKeepsEntryIndexesAndText) {
    Tree().DeleteAllItems();
    IFolderTreeSink& sink = Tree();
    // A non-ASCII root text checks that the sink's UTF-16 text reaches the label intact.
    IFolderTreeSink::Item root = sink.InsertRoot(u"/data/K\u00f6ln.olm");
    IFolderTreeSink::Item local = sink.InsertFolder(root, u"Local", 10, 7);
    sink.Expand(root);
    EXPECT_EQ(Tree().GetItemText(wxTreeItemId(root)), wxString::FromUTF8("/data/K\xC3\xB6ln.olm"));
    EXPECT_EQ(Tree().GetEntryIndex(wxTreeItemId(local)), 7u);
    EXPECT_EQ(Tree().GetItemImage(wxTreeItemId(local)), 10);
    // An invalid item gives empty text rather than failing.
    EXPECT_EQ(Tree().GetItemText(wxTreeItemId()), wxString());
    // Root and folder count 2 in the model.
    EXPECT_EQ(Tree().GetModel().GetCount(), 2u);
}

// Every label is what the display cut shows of its text: one line, and no longer than a line the
// window lays out at once, whichever way the label comes (the archive's folder names and path
// through the builder's sink, or the control's own insertions).
TEST_F(XHtmlTreeTest, EveryLabelPassesTheDisplayCut) {
    Tree().DeleteAllItems();
    IFolderTreeSink& sink = Tree();
    const std::u16string longPath = u"/data/" + std::u16string(3000, u'p') + u".olm";
    const wxTreeItemId root(sink.InsertRoot(longPath));
    const struct {
        const char* what;
        std::u16string text;
        bool throughSink;
    } cases[] = {
        {"a plain name", u"Inbox", true},
        {"line ends and tabs", u"Line one\r\nline two\ttab\n", true},
        {"a name of 1,020 letters", std::u16string(1020, u'n'), true},
        {"an insertion of the control's own", u"Sent\nItems" + std::u16string(1500, u'i'), false},
    };
    // The root's path of over 3000 letters must come out as ShownLineText's cut, and shorter.
    EXPECT_EQ(Tree().GetItemText(root), ShownLineText(longPath));
    EXPECT_LT(Tree().GetItemText(root).length(), longPath.size());
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Labels reach the control either through the sink (InsertFolder) or through AppendItem;
        // both must be cut.
        const wxTreeItemId item = c.throughSink
                                      ? wxTreeItemId(sink.InsertFolder(root.GetID(), c.text, 10, 1))
                                      : Tree().AppendItem(root, ToWxText(c.text), 10, 10);
        const wxString label = Tree().GetItemText(item);
        EXPECT_EQ(label, ShownLineText(c.text));
        EXPECT_EQ(label.find_first_of("\r\n\t"), wxString::npos);
        // Only texts longer than kShownLineLength must come out shorter.
        if (c.text.size() > kShownLineLength) {
            EXPECT_LT(label.length(), c.text.size());
        }
    }
    Tree().ExpandAll();
    Pump(50);
}

TEST_F(XHtmlTreeTest, CheckImagesAreSeventeenCellsOfSixteen) {
    // The check strip must hold kCheckImageCount cells, each 16 by 16.
    EXPECT_EQ(Tree().GetCheckImages().GetImageCount(), CCheckTreeModel::kCheckImageCount);
    int w = 0, h = 0;
    Tree().GetCheckImages().GetSize(0, w, h);
    EXPECT_EQ(w, 16);
    EXPECT_EQ(h, 16);
}

} // namespace
