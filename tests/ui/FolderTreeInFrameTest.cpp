// The folder tree of the main window under the real pointer and keys.
//
// Its folders replaced under the pointer: the pointer rests on a folder's expand button (the
// toolkit draws that button hovered and keeps the item it belongs to), another archive is opened,
// which removes every folder, and the pointer moves on. The tree must not touch the folder that
// went: it was freed with the old tree (the address sanitizer and valgrind report the read), and a
// new folder made at its address would be drawn hovered.
#include "ScreenProbe.h"
#include "UiTestSupport.h"

#include "app/OpenCommand.h"
#include "ui/MainFrame.h"
#include "ui/XHtmlTree.h"

#include <gtest/gtest.h>

#include <wx/uiaction.h>

#include <cstdlib>
#include <string>
#include <vector>

using namespace uitest;

namespace {

class FolderTreeInFrameTest : public ShownFrameTest {
  protected:
    void SetUp() override {
        ShownFrameTest::SetUp();
        InstallArchiveJobs(*frame);
    }
};

TEST_F(FolderTreeInFrameTest, OpeningAnotherArchiveUnderAHoveredButtonForgetsItsFolder) {
    CScratchFolder archives;
    const std::string other = archives.Path() + "/other.olm";
    const std::string command = "python3 '" QOLM_TOOLS_DIR "/olmxml.py' records-bench '" + other +
                                "' --count 3 --size 200 --folders 3";
    ASSERT_EQ(std::system(command.c_str()), 0);
    CXHtmlTree& tree = *frame->GetFolderTree();
    const std::vector<wxString> messages = {"Local", "com.microsoft.__Messages"};

    OpenThroughDialog(QOLM_REAL_OLM);
    ASSERT_TRUE(WaitIdle());
    ASSERT_EQ(tree.GetCount(), 24u);
    const wxTreeItemId hovered = FindTreeFolder(tree, messages);
    ASSERT_TRUE(hovered.IsOk());
    const wxPoint button = FolderPartPoint(tree, hovered, CXHtmlTree::TVHT_ONITEMBUTTON);
    ASSERT_NE(button, wxDefaultPosition);
    // The pointer rests on the button, which the tree then draws hovered.
    auto look = [](const wxPoint& at) {
        return screenprobe::Capture(wxRect(at - wxPoint(4, 4), wxSize(9, 9)));
    };
    const wxImage plain = look(button);
    screenprobe::HoverAt(button);
    ASSERT_TRUE(PumpUntil([&] { return !screenprobe::SamePixels(look(button), plain); }, 3000))
        << "the button is not drawn hovered";

    // Another archive opened (from the ribbon's command, the pointer left where it rests): every
    // folder of the first goes, the hovered one too.
    OpenThroughDialog(other);
    ASSERT_TRUE(WaitIdle());
    Pump(300);                      // the tree lays its new folders out when idle
    ASSERT_EQ(tree.GetCount(), 6u); // the path, Local, its messages folder and three folders

    // The pointer moves on, over the tree and out of it.
    wxUIActionSimulator pointer;
    for (const wxPoint& step : {button + wxPoint(0, 2), button + wxPoint(0, 40),
                                button + wxPoint(120, 40), wxPoint(2, 2)}) {
        pointer.MouseMove(step);
        Pump(100);
    }
    // No button of the new tree is drawn hovered: the two open folders' look alike.
    const wxPoint local =
        FolderPartPoint(tree, FindTreeFolder(tree, {"Local"}), CXHtmlTree::TVHT_ONITEMBUTTON);
    const wxPoint messagesButton =
        FolderPartPoint(tree, FindTreeFolder(tree, messages), CXHtmlTree::TVHT_ONITEMBUTTON);
    ASSERT_NE(local, wxDefaultPosition);
    ASSERT_NE(messagesButton, wxDefaultPosition);
    EXPECT_TRUE(PumpUntil(
        [&] { return screenprobe::SamePixels(look(local), look(messagesButton)); }, 3000));
}

// A folder clicked with the pointer (its items listed), then its check box ticked with the real
// Space key, as a click on the box ticks it: the folder checked, the folders above partly, and
// the screen shows its box checked; Space again clears it.
TEST_F(FolderTreeInFrameTest, SpaceTicksTheCheckBoxOfTheFolderClickedLast) {
    OpenThroughDialog(QOLM_REAL_OLM);
    ASSERT_TRUE(WaitIdle());
    CXHtmlTree& tree = *frame->GetFolderTree();
    ClickFolderWithPointer({"Local", "Address Book"});
    const wxTreeItemId book = FindTreeFolder(tree, {"Local", "Address Book"});
    const wxTreeItemId local = FindTreeFolder(tree, {"Local"});
    const wxTreeItemId sibling = FindTreeFolder(tree, {"Local", "com.microsoft.__Messages"});
    ASSERT_EQ(tree.GetSelection(), book);
    auto box = [&](const wxTreeItemId& item) {
        return FolderPartOnScreen(tree, item, CXHtmlTree::TVHT_ONITEMSTATEICON);
    };
    ASSERT_TRUE(box(book).IsOk());
    ASSERT_TRUE(screenprobe::SamePixels(box(book), box(sibling)));

    wxUIActionSimulator keys;
    keys.Char(WXK_SPACE);
    ASSERT_TRUE(PumpUntil([&] { return tree.IsItemChecked(book); }, 3000))
        << "Space did not tick the folder";
    EXPECT_EQ(tree.CountCheckedItems(), 1);
    EXPECT_EQ(tree.GetItemState(local), CCheckTreeModel::kImagePartial);
    EXPECT_TRUE(PumpUntil([&] { return !screenprobe::SamePixels(box(book), box(sibling)); }))
        << "the ticked box is drawn as before";
    EXPECT_FALSE(screenprobe::SamePixels(box(local), box(sibling)));
    EXPECT_FALSE(screenprobe::SamePixels(box(local), box(book)));

    keys.Char(WXK_SPACE);
    ASSERT_TRUE(PumpUntil([&] { return tree.CountCheckedItems() == 0; }, 3000));
    EXPECT_TRUE(PumpUntil([&] { return screenprobe::SamePixels(box(book), box(sibling)); }))
        << "the cleared box is not drawn unchecked";
    EXPECT_TRUE(PumpUntil([&] { return screenprobe::SamePixels(box(local), box(sibling)); }));
}

} // namespace
