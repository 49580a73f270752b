// The main road driven as a user drives it: Open with the file dialog, the folder tree, folder
// clicks, row clicks and the previews, on the real export and on generated archives.
#include "UiTestSupport.h"

#include "ScreenProbe.h"

#include "app/FileDialogs.h"
#include "app/FrameTexts.h"
#include "app/ListingThread.h"
#include "app/OpenCommand.h"
#include "app/FolderListing.h"
#include "app/WorkingFolder.h"
#include "platform/TextConv.h"
#include "platform/WindowMessages.h"
#include "tests/support/ArchiveWriter.h"
#include "tests/support/ScratchFolder.h"
#include "ui/CaptionBar.h"
#include "ui/MainFrame.h"
#include "ui/MainRibbon.h"
#include "ui/OutputWnd.h"
#include "ui/TessarinFileSettingDlg.h"
#include "ui/TessarinGridCtrl.h"
#include "ui/TessarinStaticViewer.h"
#include "ui/XHtmlTree.h"

#include <gtest/gtest.h>

#include <wx/app.h>
#include <wx/apptrait.h>
#include <wx/evtloop.h>
#include <wx/gauge.h>
#include <wx/uiaction.h>

#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <new>
#include <string>
#include <thread>
#include <vector>

using namespace uitest;
namespace fs = std::filesystem;

namespace {

class MainRoadTest : public ShownFrameTest {
  protected:
    void SetUp() override {
        ShownFrameTest::SetUp();
        InstallArchiveJobs(*frame);
    }
    void Open(const std::string& archive) {
        OpenThroughDialog(archive);
        ASSERT_TRUE(WaitIdle());
    }
    wxTreeItemId FindFolder(const std::vector<wxString>& path) {
        return FindTreeFolder(*frame->GetFolderTree(), path);
    }
    void ClickFolder(const std::vector<wxString>& path) {
        const wxTreeItemId item = FindFolder(path);
        ASSERT_TRUE(item.IsOk()) << path.back();
        EXPECT_EQ(frame->SendMessage(UM_FOLDER_SELECTED, 4, CXHtmlTree::ItemToParam(item)), 1);
        ASSERT_TRUE(WaitIdle());
    }
    void ClickRow(int rowId) {
        EXPECT_EQ(frame->SendMessage(UM_PREVIEW_ITEM, rowId, 0), 1);
        ASSERT_TRUE(WaitIdle());
        Pump(50);
    }
    // The real pointer over the folder's label.
    void PointAtLabel(const wxTreeItemId& item) {
        CXHtmlTree* tree = frame->GetFolderTree();
        wxRect label;
        ASSERT_TRUE(tree->GetBoundingRect(item, label, true));
        const wxPoint target =
            tree->ClientToScreen(label.GetPosition() + wxPoint(6, label.height / 2));
        wxUIActionSimulator mouse;
        mouse.MouseMove(target);
        ASSERT_TRUE(PumpUntil([&] { return wxGetMousePosition() == target; }, 3000));
    }
    // The real pointer pressed and released on the folder's label.
    void ClickLabel(const wxTreeItemId& item) {
        PointAtLabel(item);
        wxUIActionSimulator().MouseClick();
    }
    // The folders that show highlighted on screen: the label's background is not the tree's.
    // The pointer is taken off the tree first: resting on a cut label, it brings up the label's
    // tip, which covers the rows below it.
    std::vector<std::string> HighlightedOnScreen() {
        CXHtmlTree* tree = frame->GetFolderTree();
        if (tree->GetScreenRect().Contains(wxGetMousePosition())) {
            const wxRect grid = frame->GetGrid()->GetScreenRect();
            const wxPoint away(grid.x + grid.width / 2, grid.y + grid.height / 2);
            wxUIActionSimulator().MouseMove(away);
            PumpUntil([&] { return wxGetMousePosition() == away; }, 3000);
            screenprobe::WaitForNoTooltip();
        }
        tree->Update();
        const wxRect client(tree->ClientToScreen(wxPoint(0, 0)), tree->GetClientSize());
        // What the X server shows: wx's screen context can answer with an older picture.
        const std::string file = temp.Path() + "/tree.png";
        const std::string command = "import -window root -crop " + std::to_string(client.width) +
                                    "x" + std::to_string(client.height) + "+" +
                                    std::to_string(client.x) + "+" + std::to_string(client.y) +
                                    " '" + file + "'";
        wxImage image;
        if (std::system(command.c_str()) != 0 || !image.LoadFile(file, wxBITMAP_TYPE_PNG) ||
            image.GetSize() != client.GetSize()) {
            ADD_FAILURE() << "no picture of the screen: " << command;
            return {};
        }
        const wxColour back = tree->GetBackgroundColour();
        std::vector<std::string> highlighted;
        for (wxTreeItemId item = tree->GetFirstVisibleItem(); item.IsOk();
             item = tree->GetNextVisible(item)) {
            wxRect label;
            if (!tree->GetBoundingRect(item, label, true))
                continue;
            label.Intersect(wxRect(client.GetSize()));
            long plain = 0;
            for (int y = label.y; y < label.GetBottom(); ++y)
                for (int x = label.x; x < label.GetRight(); ++x)
                    plain += image.GetRed(x, y) == back.Red() &&
                             image.GetGreen(x, y) == back.Green() &&
                             image.GetBlue(x, y) == back.Blue();
            if (label.width > 0 && label.height > 0 && plain * 2 < long(label.width) * label.height)
                highlighted.push_back(tree->GetItemText(item).utf8_string());
        }
        return highlighted;
    }

  public:
    // Presses the button once, at the first expansion of a folder named Inbox, and handles the
    // pointer's events alone until the click has been answered with a box.
    void ClickWhenFoldersComeIn(wxTreeEvent& event) {
        event.Skip();
        CXHtmlTree* tree = frame->GetFolderTree();
        if (m_bClickedDuringBuild || tree->GetItemText(event.GetItem()) != "Inbox")
            return;
        m_bClickedDuringBuild = true;
        m_nFoldersAtClick = tree->GetCount();
        wxUIActionSimulator().MouseClick();
        std::unique_ptr<wxEventLoopBase> loop(wxTheApp->GetTraits()->CreateEventLoop());
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (platform.boxes.size() == m_nBoxesBefore && std::chrono::steady_clock::now() < end) {
            loop->YieldFor(wxEVT_CATEGORY_USER_INPUT);
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
    }
    bool m_bClickedDuringBuild = false;
    std::size_t m_nBoxesBefore = 0;
    unsigned m_nFoldersAtClick = 0;

  protected:
    std::vector<std::string> LogLines() const { return uitest::LogLines(*frame); }
    std::string Cell(int rowId, int column) const {
        const CItemGridModel::Row* row = frame->GetGrid()->FindRowById(rowId);
        return row ? Utf16ToUtf8(row->cells[column].text) : std::string("<no row>");
    }
    std::vector<std::string> WorkingFiles() const {
        std::vector<std::string> names;
        const fs::path folder = Utf16ToUtf8(qolm::GetTempFolderPath(app.m_strTempPath));
        std::error_code error;
        for (const auto& entry : fs::directory_iterator(folder, error))
            names.push_back(entry.path().filename().string());
        return names;
    }
};

TEST_F(MainRoadTest, RealExportOpensListsAndPreviews) {
    Open(QOLM_REAL_OLM);
    EXPECT_EQ(app.m_strOlmPath, Utf8ToUtf16(QOLM_REAL_OLM));
    EXPECT_EQ(app.m_strTempPath, Utf8ToUtf16(temp.Path()));
    EXPECT_EQ(frame->m_strOpenedPath, app.m_strOlmPath);
    EXPECT_EQ(frame->m_OlmReader.m_ZipReader.m_Entries.size(), 53u);

    // The tree: the archive's path at the root, every folder with its image and entry.
    CXHtmlTree* tree = frame->GetFolderTree();
    EXPECT_EQ(tree->GetItemText(tree->GetRootItem()), wxString::FromUTF8(QOLM_REAL_OLM));
    EXPECT_EQ(tree->GetCount(), 24u);
    struct Folder {
        std::vector<wxString> path;
        int image;
        std::uint32_t entry;
    };
    const Folder folders[] = {
        {{"Local"}, 10, 1},
        {{"Local", "Address Book"}, 10, 1},
        {{"Local", "Calendar"}, 1, 6},
        {{"Local", "Notes"}, 5, 12},
        {{"Local", "com.microsoft.__Messages", "Outlook PST", "Drafts"}, 2, 26},
        {{"Local", "com.microsoft.__Messages", "Outlook PST", "RSS Feeds", "Reuters: Company News"},
         10,
         20},
        {{"Local", "com.microsoft.__Messages", "Junk E-mail"}, 14, 45},
        {{"Accounts"}, 10, 4},
    };
    for (const Folder& folder : folders) {
        const wxTreeItemId item = FindFolder(folder.path);
        ASSERT_TRUE(item.IsOk()) << folder.path.back();
        EXPECT_EQ(tree->GetItemImage(item), folder.image) << folder.path.back();
        EXPECT_EQ(tree->GetEntryIndex(item), folder.entry) << folder.path.back();
    }
    const std::vector<std::string> openLog = LogLines();
    ASSERT_EQ(openLog.size(), 3u);
    EXPECT_EQ(openLog[0], std::string(QOLM_REAL_OLM) + Utf16ToUtf8(qolm::kLogFileSelectedForScan));
    EXPECT_EQ(openLog[1].rfind(Utf16ToUtf8(qolm::kLogProcessStarts), 0), 0u);
    EXPECT_EQ(openLog[2], Utf16ToUtf8(qolm::kLogScanCompleted));
    ASSERT_EQ(platform.boxes.size(), 1u);
    EXPECT_EQ(platform.boxes[0].text, qolm::kMsgScanCompleted);
    EXPECT_EQ(frame->GetCaptionBar()->GetText(), Utf16ToUtf8(qolm::kCaptionScanCompleted));
    EXPECT_FALSE(frame->GetProgress()->IsShown());

    // Drafts: three e-mails with attachments standing between them.
    ClickFolder({"Local", "com.microsoft.__Messages", "Outlook PST", "Drafts"});
    EXPECT_EQ(frame->GetGrid()->GetRowCount(), 3u);
    EXPECT_EQ(Cell(1, 5), "What time is party?");
    EXPECT_EQ(Cell(0, 2), "Yes");
    EXPECT_EQ(LogLines().back(), "Drafts [3]" + Utf16ToUtf8(qolm::kCaptionItemsFound) +
                                     Utf16ToUtf8(qolm::kLogClickForPreview));
    EXPECT_EQ(frame->GetCaptionBar()->GetText(),
              "Drafts [3]" + Utf16ToUtf8(qolm::kCaptionItemsFound));

    // An e-mail: its message file in the working folder, its attachment names, "File Viewer".
    ClickRow(1);
    CTessarinStaticViewer* viewer = frame->GetFileViewer();
    EXPECT_EQ(frame->GetTabWnd()->GetSelection(), COutputWnd::kTabViewer);
    EXPECT_EQ(viewer->m_strSubject, "What time is party?");
    EXPECT_EQ(viewer->GetAttachmentList().GetItemCount(), 3);
    const auto files = WorkingFiles();
    ASSERT_EQ(files.size(), 1u) << ::testing::PrintToString(files);
    EXPECT_EQ(fs::path(files[0]).extension(), ".mht") << ::testing::PrintToString(files);
    EXPECT_TRUE(viewer->GetBrowser().IsShown());

    // The address book: five contacts and two groups; a contact's 66 rows; a group's members.
    ClickFolder({"Local", "Address Book"});
    ASSERT_EQ(frame->GetGrid()->GetRowCount(), 7u);
    EXPECT_EQ(Cell(0, 1), "Contact");
    EXPECT_EQ(Cell(5, 1), "Email");
    ClickRow(1);
    EXPECT_EQ(viewer->GetDetailsList().GetItemCount(), 66);
    EXPECT_TRUE(viewer->GetDetailsList().IsShown());
    EXPECT_EQ(viewer->GetDetailsList().GetItemText(0), "Full Name");
    ClickRow(5);
    ASSERT_EQ(viewer->GetDetailsList().GetItemCount(), 2);
    EXPECT_EQ(viewer->GetDetailsList().GetItemText(0), "Jane Doe");
    EXPECT_TRUE(WorkingFiles().empty());

    // The note: its text, no Name/Value list.
    ClickFolder({"Local", "Notes"});
    ASSERT_EQ(frame->GetGrid()->GetRowCount(), 1u);
    ClickRow(0);
    EXPECT_NE(viewer->GetTextView().GetValue().Find("This is my note"), wxNOT_FOUND);
    EXPECT_FALSE(viewer->GetDetailsList().IsShown());

    // A folder without items.
    ClickFolder({"Local", "com.microsoft.__Messages", "Inbox"});
    EXPECT_EQ(frame->GetGrid()->GetRowCount(), 0u);
    EXPECT_EQ(LogLines().back(), Utf16ToUtf8(qolm::kLogNoItemsListed));
    EXPECT_EQ(frame->GetCaptionBar()->GetText(), "");
    EXPECT_EQ(platform.boxes.size(), 1u); // nothing but the scan's closing message
}

TEST_F(MainRoadTest, OpenWithAPathThatIsGoneChangesNothing) {
    Open(QOLM_REAL_OLM);
    const auto logBefore = LogLines();
    // The dialog stored a path that disappears before Open looks at it again.
    CScratchFolder scratch;
    const std::string gone = scratch.File("gone.olm");
    ASSERT_TRUE(WriteArchive(gone, {{"A/", ""}}));
    WhenShown<CTessarinFileSettingDlg>([this, gone](CTessarinFileSettingDlg& dialog) {
        dialog.m_editOlmPath->ChangeValue(wxString::FromUTF8(gone));
        dialog.m_editTempPath->ChangeValue(wxString::FromUTF8(temp.Path()));
        dialog.OnBnClickedOk();
        fs::remove(gone);
    });
    wxCommandEvent command(wxEVT_MENU, ID_OLM_OPEN);
    frame->GetEventHandler()->ProcessEvent(command);
    ASSERT_EQ(platform.boxes.size(), 2u);
    EXPECT_EQ(platform.boxes[1].text, qolm::kMsgSelectValidPathToStart);
    EXPECT_EQ(LogLines(), logBefore);
    EXPECT_EQ(frame->GetFolderTree()->GetCount(), 24u);
    EXPECT_EQ(app.IsRunning(), 0);
}

TEST_F(MainRoadTest, DamagedMembersAreSkippedAndAFailedPreviewReportsIt) {
    CScratchFolder scratch;
    const std::string archive = scratch.File("generated.olm");
    ASSERT_TRUE(WriteArchive(
        archive, {{"Local/", ""},
                  {"Local/Inbox/", ""},
                  {"Local/Inbox/message_1.xml",
                   "<emails><email><OPFMessageCopySubject>kept</OPFMessageCopySubject></email>"
                   "</emails>"},
                  {"Local/Inbox/message_2.xml", "<emails><email>"},
                  {"Local/Inbox/message_3.xml", "<emails><email/></emails>"},
                  {"Local/Inbox/Nested/", ""},
                  {"Local/Inbox/Nested/Deeper/", ""},
                  {"Local/Empty/", ""}}));
    Open(archive);
    EXPECT_TRUE(FindFolder({"Local", "Inbox", "Nested", "Deeper"}).IsOk());
    ClickFolder({"Local", "Inbox"});
    ASSERT_EQ(frame->GetGrid()->GetRowCount(), 2u);
    EXPECT_EQ(Cell(0, 5), "kept");
    ClickFolder({"Local", "Empty"});
    EXPECT_EQ(frame->GetGrid()->GetRowCount(), 0u);

    // The member behind a listed row can no longer be read: "Exception Thrown", then every
    // command works again without Stop.
    ClickFolder({"Local", "Inbox"});
    frame->m_OlmReader.m_ZipReader.m_Entries[2].DataOffset = 1ull << 40;
    const std::size_t boxes = platform.boxes.size();
    ClickRow(0);
    ASSERT_EQ(platform.boxes.size(), boxes + 1);
    EXPECT_EQ(platform.boxes.back().text, qolm::kMsgPreviewFailed);
    EXPECT_EQ(app.IsRunning(), 0);
    ClickRow(1);
    EXPECT_EQ(platform.boxes.size(), boxes + 1);
}

// A crafted address book of under a megabyte: a contacts file of empty elements, every one of which
// would be a row, and a group naming more members than a real group holds. The folder lists as
// many rows as a folder makes from such files, the group shows its first members, and the log
// says what was left out each time.
TEST_F(MainRoadTest, ACraftedAddressBookListsToTheLimitAndItsGroupShowsItsFirstMembers) {
    std::string group = "<groups><group><OPFGroupCopyDisplayName>Everyone"
                        "</OPFGroupCopyDisplayName><OPFGroupCopyMemberList>";
    for (std::size_t i = 0; i < kMaxGroupMembers + 11; ++i)
        group += "<m OPFContactEmailAddressName=\"M" + std::to_string(i) +
                 "\" OPFContactEmailAddressAddress=\"m" + std::to_string(i) + "@example.org\"/>";
    group += "</OPFGroupCopyMemberList></group></groups>";
    std::string contacts = "<contacts>";
    for (std::size_t i = 0; i < kMaxElementRowsPerFolder + 6; ++i)
        contacts += "<a/>";
    contacts += "</contacts>";
    CScratchFolder scratch;
    const std::string archive = scratch.File("crafted.olm");
    ASSERT_TRUE(WriteArchive(archive, {{"Local/", ""},
                                       {"Local/Address Book/", ""},
                                       {"Local/Address Book/Groups.xml", group},
                                       {"Local/Address Book/Contacts.xml", contacts}}));
    Open(archive);
    ClickFolderWithPointer({"Local", "Address Book"});
    CTessarinGridCtrl* grid = frame->GetGrid();
    ASSERT_EQ(grid->GetRowCount(), kMaxElementRowsPerFolder);
    EXPECT_EQ(Cell(0, 5), "Everyone");
    const std::string limit = std::to_string(kMaxElementRowsPerFolder);
    std::vector<std::string> log = LogLines();
    ASSERT_GE(log.size(), 2u);
    EXPECT_EQ(log[log.size() - 2], "Address Book: 7 items not listed: a folder lists at most " +
                                       limit + " contacts, groups and notes.");
    EXPECT_EQ(log.back(), "Address Book [" + limit + "]" + Utf16ToUtf8(qolm::kCaptionItemsFound) +
                              Utf16ToUtf8(qolm::kLogClickForPreview));

    MouseClickAt(GridRowPoint(*grid, 0));
    CTessarinStaticViewer* viewer = frame->GetFileViewer();
    ASSERT_TRUE(PumpUntil(
        [&] { return viewer->GetDetailsList().GetItemCount() == int(kMaxGroupMembers); }, 20000));
    ASSERT_TRUE(WaitIdle());
    EXPECT_EQ(viewer->GetDetailsList().GetItemCount(), int(kMaxGroupMembers));
    EXPECT_EQ(viewer->GetDetailsList().GetItemText(0), "M0");
    EXPECT_EQ(LogLines().back(), "Everyone: 11 members not shown: a group shows at most " +
                                     std::to_string(kMaxGroupMembers) + " members.");
    CaptureScreen("crafted-address-book.png");
}

TEST_F(MainRoadTest, StopDuringAListingEndsItAndRefusesClicksMeanwhile) {
    CScratchFolder scratch;
    const std::string archive = scratch.File("big.olm");
    std::vector<ArchiveMember> members{{"Local/", ""}, {"Local/Inbox/", ""}};
    const std::string mail =
        "<emails><email><OPFMessageCopySubject>s</OPFMessageCopySubject></email></emails>";
    for (int i = 0; i < 20000; ++i)
        members.push_back({"Local/Inbox/message_" + std::to_string(i) + ".xml", mail});
    ASSERT_TRUE(WriteArchive(archive, members));
    Open(archive);

    const wxTreeItemId inbox = FindFolder({"Local", "Inbox"});
    ASSERT_TRUE(inbox.IsOk());
    frame->GetFolderTree()->SelectItem(inbox);
    // Nothing is pumped until Stop: the worker waits for the window at its first step, so the
    // listing is surely running when the second click and Stop come.
    EXPECT_EQ(frame->SendMessage(UM_FOLDER_SELECTED, 4, CXHtmlTree::ItemToParam(inbox)), 1);
    const wxTreeItemId local = FindFolder({"Local"});
    EXPECT_EQ(frame->SendMessage(UM_FOLDER_SELECTED, 4, CXHtmlTree::ItemToParam(local)), 0);
    EXPECT_EQ(platform.boxes.back().text, qolm::kMsgStopToContinue);
    EXPECT_EQ(frame->GetFolderTree()->GetSelection(), inbox);
    platform.answer = IDYES;
    wxCommandEvent stop(wxEVT_MENU, ID_OLM_STOP);
    frame->GetEventHandler()->ProcessEvent(stop);
    EXPECT_EQ(app.IsRunning(), 0);
    // Stopped but not ended yet: a row click is refused as well.
    EXPECT_EQ(frame->SendMessage(UM_PREVIEW_ITEM, 0, 0), 0);
    ASSERT_TRUE(WaitIdle());
    const std::size_t rows = frame->GetGrid()->GetRowCount();
    EXPECT_LT(rows, 20000u);
    EXPECT_EQ(frame->m_RowRecords.size(), rows);
    // The log and the caption say that the listing was stopped, not that these were its items.
    EXPECT_EQ(LogLines().back(), "Inbox [" + std::to_string(rows) + "]" +
                                     Utf16ToUtf8(qolm::kCaptionListingStopped) +
                                     Utf16ToUtf8(qolm::kLogListingStoppedRest));
    EXPECT_EQ(frame->GetCaptionBar()->GetText(), "Inbox [" + std::to_string(rows) + "]" +
                                                     Utf16ToUtf8(qolm::kCaptionListingStopped) +
                                                     ".");
    EXPECT_FALSE(frame->GetProgress()->IsShown());
    // Listed again without Stop, the folder gives all its rows.
    ClickFolder({"Local", "Inbox"});
    EXPECT_EQ(frame->GetGrid()->GetRowCount(), 20000u);
    EXPECT_EQ(LogLines().back(), "Inbox [20000]" + Utf16ToUtf8(qolm::kCaptionItemsFound) +
                                     Utf16ToUtf8(qolm::kLogClickForPreview));
}

TEST_F(MainRoadTest, StopDuringTheTreeBuildingLeavesAPartialTree) {
    CScratchFolder scratch;
    const std::string archive = scratch.File("folders.olm");
    std::vector<ArchiveMember> members;
    for (int i = 0; i < 30000; ++i)
        members.push_back({"Local/F" + std::to_string(i) + "/", ""});
    ASSERT_TRUE(WriteArchive(archive, members));
    FileDialogAnswer answer(Utf8ToUtf16(archive));
    WhenShown<CTessarinFileSettingDlg>([this](CTessarinFileSettingDlg& dialog) {
        dialog.OnBrowseOlmFile();
        dialog.m_editTempPath->ChangeValue(wxString::FromUTF8(temp.Path()));
        dialog.OnBnClickedOk();
    });
    wxCommandEvent open(wxEVT_MENU, ID_OLM_OPEN);
    frame->GetEventHandler()->ProcessEvent(open);
    // The scan worker waits for the window (its progress) until events are pumped: Stop comes
    // while it surely runs.
    EXPECT_EQ(app.IsRunning(), 1);
    platform.answer = IDYES;
    wxCommandEvent stop(wxEVT_MENU, ID_OLM_STOP);
    frame->GetEventHandler()->ProcessEvent(stop);
    ASSERT_TRUE(WaitIdle());
    const unsigned count = frame->GetFolderTree()->GetCount();
    EXPECT_GE(count, 1u); // the root at least
    EXPECT_LT(count, 30002u);
    EXPECT_EQ(LogLines().back(), Utf16ToUtf8(qolm::kLogScanCompleted));
    EXPECT_EQ(platform.boxes.back().text, qolm::kMsgScanCompleted);
}

TEST_F(MainRoadTest, AFolderClickRefusedWhileANewTreeIsBuiltTouchesNothingOfTheOldTree) {
    Open(QOLM_REAL_OLM);
    const wxTreeItemId drafts =
        FindFolder({"Local", "com.microsoft.__Messages", "Outlook PST", "Drafts"});
    ASSERT_TRUE(drafts.IsOk());
    frame->GetFolderTree()->EnsureVisible(drafts);
    ClickLabel(drafts);
    ASSERT_TRUE(PumpUntil([&] { return frame->GetGrid()->GetRowCount() == 3; }, 20000));
    ASSERT_TRUE(WaitIdle());

    // An archive of 60,000 folders.
    CScratchFolder scratch;
    const std::string archive = scratch.File("folders.olm");
    const std::string command = "python3 '" QOLM_TOOLS_DIR "/olmgen.py' big '" + archive +
                                "' --members 60000 --size 16 --folders 60000";
    ASSERT_EQ(std::system(command.c_str()), 0);
    const std::size_t boxes = platform.boxes.size();
    // The new root comes where the old one is: the pointer waits there. The button goes down
    // when the folder that holds the 60,000 opens for its first one: that batch of folders waits
    // for the click, so the click surely comes while the tree is being built.
    CXHtmlTree* tree = frame->GetFolderTree();
    PointAtLabel(tree->GetRootItem());
    m_nBoxesBefore = boxes;
    tree->Bind(wxEVT_TREE_ITEM_EXPANDED, &MainRoadTest::ClickWhenFoldersComeIn, this);
    OpenThroughDialog(archive);
    const bool clicked = PumpUntil([&] { return m_bClickedDuringBuild; }, 60000);
    tree->Unbind(wxEVT_TREE_ITEM_EXPANDED, &MainRoadTest::ClickWhenFoldersComeIn, this);
    ASSERT_TRUE(clicked);
    ASSERT_GT(platform.boxes.size(), boxes);
    EXPECT_EQ(platform.boxes[boxes].text, qolm::kMsgStopToContinue);
    EXPECT_LT(m_nFoldersAtClick, 60004u);
    // No folder of this tree was listed yet: the refused click marks no other folder, and once
    // the tree shows itself again, the clicked one is the only one highlighted.
    EXPECT_EQ(frame->Controller().m_hListedFolder, 0);
    EXPECT_FALSE(tree->GetDropHighlight().IsOk());
    ASSERT_TRUE(WaitIdle(120000));
    EXPECT_EQ(tree->GetCount(), 60004u);
    EXPECT_TRUE(PumpUntil([&] {
        return HighlightedOnScreen() ==
               std::vector<std::string>{tree->GetItemText(tree->GetRootItem()).utf8_string()};
    })) << ::testing::PrintToString(HighlightedOnScreen());

    // A folder of the new tree lists (its one member is not an item file).
    const wxTreeItemId folder =
        FindFolder({"Local", "com.microsoft.__Messages", "Inbox", "Folder 000"});
    ASSERT_TRUE(folder.IsOk());
    tree->EnsureVisible(folder);
    ClickLabel(folder);
    ASSERT_TRUE(PumpUntil([&] {
        return app.m_Jobs.AliveWorkers() == 0 && !LogLines().empty() &&
               LogLines().back() == Utf16ToUtf8(qolm::kLogNoItemsListed);
    }));
    EXPECT_EQ(frame->Controller().m_hListedFolder, CXHtmlTree::ItemToParam(folder));
}

TEST_F(MainRoadTest, ARefusedFolderClickLeavesOneFolderHighlightedOnScreen) {
    CScratchFolder scratch;
    const std::string archive = scratch.File("folders.olm");
    ASSERT_TRUE(WriteArchive(
        archive,
        {{"Local/", ""}, {"Local/Inbox/", ""}, {"Local/Drafts/", ""}, {"Local/Sent Items/", ""}}));
    Open(archive);
    // A listing that runs until the test lets it end.
    std::atomic<bool> release{false};
    frame->Jobs().listFolderItems = [&] {
        while (!release)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        app.SetRunning(0);
    };
    const wxTreeItemId inbox = FindFolder({"Local", "Inbox"});
    const wxTreeItemId drafts = FindFolder({"Local", "Drafts"});
    const wxTreeItemId sent = FindFolder({"Local", "Sent Items"});
    ClickLabel(inbox);
    ASSERT_TRUE(PumpUntil([&] { return app.m_Jobs.AliveWorkers() == 1; }));
    ASSERT_TRUE(PumpUntil([&] {
        return HighlightedOnScreen() == std::vector<std::string>{"Inbox"};
    })) << ::testing::PrintToString(HighlightedOnScreen());

    const std::size_t boxes = platform.boxes.size();
    ClickLabel(drafts);
    ASSERT_TRUE(PumpUntil([&] { return platform.boxes.size() > boxes; }));
    EXPECT_EQ(platform.boxes.back().text, qolm::kMsgStopToContinue);
    EXPECT_TRUE(PumpUntil([&] {
        return HighlightedOnScreen() == std::vector<std::string>{"Inbox"};
    })) << ::testing::PrintToString(HighlightedOnScreen());

    // Once the listing has ended, the next folder listed is the only one highlighted.
    release = true;
    ASSERT_TRUE(WaitIdle());
    ClickLabel(sent);
    ASSERT_TRUE(PumpUntil(
        [&] { return frame->Controller().m_hListedFolder == CXHtmlTree::ItemToParam(sent); }));
    ASSERT_TRUE(WaitIdle());
    EXPECT_TRUE(PumpUntil([&] {
        return HighlightedOnScreen() == std::vector<std::string>{"Sent Items"};
    })) << ::testing::PrintToString(HighlightedOnScreen());
}

TEST_F(MainRoadTest, AListingThatRunsOutOfMemoryEndsAndTheNextOneWorks) {
    CScratchFolder scratch;
    const std::string archive = scratch.File("inbox.olm");
    std::vector<ArchiveMember> members{{"Local/", ""}, {"Local/Inbox/", ""}};
    const std::string mail =
        "<emails><email><OPFMessageCopySubject>s</OPFMessageCopySubject></email></emails>";
    for (int i = 0; i < 600; ++i)
        members.push_back({"Local/Inbox/message_" + std::to_string(i) + ".xml", mail});
    ASSERT_TRUE(WriteArchive(archive, members));
    Open(archive);
    const std::size_t boxes = platform.boxes.size();

    // The grid cannot take its 301st row: the batch that holds it fails on the interface thread.
    struct HookReset {
        ~HookReset() { SetListingRowHookForTest(nullptr); }
    } reset;
    SetListingRowHookForTest([](std::size_t rowsBefore) {
        if (rowsBefore == 300)
            throw std::bad_alloc();
    });
    const wxTreeItemId inbox = FindFolder({"Local", "Inbox"});
    ClickLabel(inbox);
    ASSERT_TRUE(PumpUntil([&] { return frame->Controller().m_hListedFolder != 0; }));
    ASSERT_TRUE(WaitIdle());
    EXPECT_EQ(app.IsRunning(), 0);
    EXPECT_EQ(frame->GetGrid()->GetRowCount(), 300u);
    EXPECT_EQ(frame->GetGrid()->GetNumberRows(), 1 + 300); // the filter row and the rows listed
    EXPECT_FALSE(frame->GetProgress()->IsShown());
    EXPECT_EQ(platform.boxes.size(), boxes); // a listing shows no box

    SetListingRowHookForTest(nullptr);
    // Another folder first: a second press on the same spot would make a double click.
    ClickLabel(FindFolder({"Local"}));
    ASSERT_TRUE(PumpUntil([&] {
        return app.m_Jobs.MayStartJob() &&
               LogLines().back() == Utf16ToUtf8(qolm::kLogNoItemsListed);
    }));
    ClickLabel(inbox);
    ASSERT_TRUE(PumpUntil([&] {
        return app.m_Jobs.MayStartJob() &&
               LogLines().back() == "Inbox [600]" + Utf16ToUtf8(qolm::kCaptionItemsFound) +
                                        Utf16ToUtf8(qolm::kLogClickForPreview);
    }));
    EXPECT_EQ(frame->GetGrid()->GetRowCount(), 600u);
}

TEST_F(MainRoadTest, ACommandThatThrowsOnTheInterfaceThreadEndsItsJob) {
    // Export and Log write on the interface thread, with the flag set while they write.
    for (int command : {ID_OLM_EXPORT, ID_OLM_LOG}) {
        std::function<void()> failing = [this] {
            app.SetRunning(1);
            throw std::bad_alloc();
        };
        (command == ID_OLM_EXPORT ? frame->Jobs().exportHtml : frame->Jobs().saveLog) = failing;
        wxCommandEvent event(wxEVT_MENU, command);
        frame->GetEventHandler()->ProcessEvent(event);
        EXPECT_EQ(app.IsRunning(), 0) << command;
        EXPECT_TRUE(app.m_Jobs.MayStartJob()) << command;
    }
}

} // namespace
