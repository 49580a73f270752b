// Folders of an export written in other languages, as the window shows them: the tree's labels
// and the log read the names as UTF-8, a Hebrew name runs right to left within its label, and a
// direction override in a name is not shown. The screen is written into the build folder as
// tree-foreign-names.png, for people to look at.
#include "UiTestSupport.h"

#include "app/OpenCommand.h"
#include "platform/WindowMessages.h"
#include "tests/support/ArchiveWriter.h"
#include "ui/MainFrame.h"
#include "ui/XHtmlTree.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

using namespace uitest;

namespace {

class ForeignFolderNamesTest : public ShownFrameTest {};

TEST_F(ForeignFolderNamesTest, TheTreeAndTheLogShowFolderNamesAsWritten) {
    using namespace foreignnames;
    std::vector<ArchiveMember> members = ForeignNamesExport();
    // A name that would turn what follows it around: U+202E, then "fdp.exe".
    members.push_back({"Local/\xE2\x80\xAE"
                       "fdp.exe/",
                       ""});
    const std::string archive = temp.File("names.olm");
    ASSERT_TRUE(WriteArchive(archive, members, ArchiveShape::MacExport));
    InstallArchiveJobs(*frame);
    OpenThroughDialog(archive);
    ASSERT_TRUE(WaitIdle());

    CXHtmlTree* tree = frame->GetFolderTree();
    for (const char* name : {kGerman, kJapanese, kHebrew})
        EXPECT_TRUE(FindTreeFolder(*tree, {"Local", wxString::FromUTF8(name)}).IsOk()) << name;
    // The Latin-1 byte shows as the letter of its value, as before.
    EXPECT_TRUE(FindTreeFolder(*tree, {"Local", wxString(L"Caf\u00E9")}).IsOk());
    EXPECT_TRUE(FindTreeFolder(*tree, {"Local", "fdp.exe"}).IsOk());

    const wxTreeItemId hebrew = FindTreeFolder(*tree, {"Local", wxString::FromUTF8(kHebrew)});
    ASSERT_TRUE(hebrew.IsOk());
    tree->SelectItem(hebrew);
    frame->SendMessage(UM_FOLDER_SELECTED, 4, CXHtmlTree::ItemToParam(hebrew));
    ASSERT_TRUE(WaitIdle());
    // The folder holds no items: the log names it, a Hebrew name within an English line.
    const std::vector<std::string> log = LogLines(*frame);
    EXPECT_NE(std::find(log.begin(), log.end(),
                        "Please wait while " + std::string(kHebrew) + " folder is scanning...."),
              log.end());
    frame->Update();
    if (!CaptureScreen("tree-foreign-names.png"))
        GTEST_SKIP() << "no display or no ImageMagick import";
}

} // namespace
