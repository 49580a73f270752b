// The "Select OLM file" and "Search OLM files" dialogs, pressed as a user presses them; the file
// and folder dialogs are answered through the replaceable dialog function.
#include "ScreenProbe.h"
#include "UiTestSupport.h"

#include "app/FileDialogs.h"
#include "app/FrameTexts.h"
#include "app/JobRunner.h"
#include "app/WorkingFolder.h"
#include "platform/File.h"
#include "platform/MessageBox.h"
#include "platform/NativeName.h"
#include "platform/TextConv.h"
#include "ui/TessarinFileSettingDlg.h"
#include "ui/TessarinSearchPSTFileDlg.h"

#include <gtest/gtest.h>

#include <wx/app.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <set>
#include <string>

using namespace uitest;
namespace fs = std::filesystem;

namespace {

// For its lifetime, replaces the file and folder dialogs with a handler that records each request.
// The handler answers with answer when one is set and otherwise reports a cancel. The destructor
// puts back the handler it replaced.
class DialogAnswers {
  public:
    DialogAnswers() {
        m_previous = qolm::SetFileDialogHandler(
            [this](const qolm::FileDialogRequest& request, std::u16string& chosen) {
                requests.push_back(request);
                if (!answer)
                    return false;
                chosen = *answer;
                return true;
            });
    }
    ~DialogAnswers() { qolm::SetFileDialogHandler(m_previous); }
    // Empty means the next dialog is cancelled.
    std::optional<std::u16string> answer;
    std::vector<qolm::FileDialogRequest> requests;

  private:
    qolm::FileDialogHandler m_previous;
};

// Creates any missing parent folders, then a one-byte file.
void Touch(const fs::path& path) {
    fs::create_directories(path.parent_path());
    std::ofstream(path) << "x";
}

// Shows the dialog modally, runs `steps` inside its loop, and returns how it ended.
int RunModal(wxDialog& dialog, std::function<void()> steps) {
    // Queued before ShowModal, so steps run inside the modal loop. They must end the dialog, or
    // ShowModal never returns.
    wxTheApp->CallAfter([steps] { steps(); });
    return dialog.ShowModal();
}

std::u16string U(const fs::path& path) {
    return Utf8ToUtf16(path.string());
}

// olmPath and tempPath start as "kept", so each test can tell whether a dialog wrote to them.
// platform records message boxes and supplies their answers.
class SelectionDialogsTest : public ::testing::Test {
  protected:
    CScratchFolder temp;
    RecordingPlatform platform;
    DialogAnswers dialogs;
    CJobRunner runner;
    std::u16string olmPath = u"kept";
    std::u16string tempPath = u"kept";
};

// Checks the dialog as built, without showing it.
TEST_F(SelectionDialogsTest, FileSettingLayoutAndStartValues) {
    CTessarinFileSettingDlg dialog(nullptr, olmPath, tempPath, runner);
    EXPECT_EQ(dialog.GetTitle(), "Select OLM file");
    EXPECT_TRUE(dialog.m_editOlmPath->GetValue().empty());
    EXPECT_TRUE(dialog.m_editOlmPath->HasFlag(wxTE_READONLY));
    EXPECT_TRUE(dialog.m_editTempPath->HasFlag(wxTE_READONLY));
    // The temporary folder starts as the system's, whatever was chosen before.
    EXPECT_EQ(Utf8ToUtf16(dialog.m_editTempPath->GetValue().utf8_string()), qolm::SystemTempPath());
    EXPECT_EQ(dialog.m_btnSearch->GetToolTipText(), "Search file(s)...");
    EXPECT_TRUE(dialog.m_btnSearch->GetBitmap().IsOk());
    EXPECT_TRUE(dialog.m_btnSearch->GetBitmapCurrent().IsOk());
    EXPECT_EQ(dialog.m_dlgSearch.GetTitle(), "Search OLM files");
}

// A user rests the pointer on each search button and reads its tooltip on screen.
TEST_F(SelectionDialogsTest, SearchButtonsShowTheirTooltipUnderThePointer) {
    CTessarinFileSettingDlg settings(nullptr, olmPath, tempPath, runner);
    struct Case {
        const char* name;
        std::function<wxWindow*()> button;
    };
    // Buttons are fetched through lambdas, so each one's screen position is read only when it is
    // hovered and its dialog is on screen.
    const Case cases[] = {
        {"file setting", [&] { return static_cast<wxWindow*>(settings.m_btnSearch); }},
        {"search dialog", [&] { return static_cast<wxWindow*>(settings.m_dlgSearch.m_btnSearch); }},
    };
    std::vector<std::string> shown[2];
    // Rests the pointer on the case's button and keeps the tooltip texts then on screen.
    auto hover = [&](int i) {
        // A point 8 pixels in from the button's top-left corner.
        screenprobe::HoverUntilTooltip(
            cases[i].button()->GetScreenRect().GetPosition() + wxPoint(8, 8), "Search file(s)...");
        shown[i] = screenprobe::ShownTooltipTexts();
        // Moves the pointer away and waits for the tooltip to go, so the next case starts with
        // none shown.
        screenprobe::HoverAt(wxPoint(2, 2));
        screenprobe::WaitForNoTooltip();
    };
    // Order inside the file-setting loop: wait until it is on screen, hover its button, register
    // the callback for the search dialog, then OnSearchOlmFile opens that dialog. Inside it the
    // second button is hovered and the dialog cancelled, then the settings dialog is cancelled.
    RunModal(settings, [&] {
        PumpUntil([&] { return settings.IsShownOnScreen(); });
        hover(0);
        WhenShown<CTessarinSearchPSTFileDlg>([&](CTessarinSearchPSTFileDlg& search) {
            PumpUntil([&] { return search.IsShownOnScreen(); });
            hover(1);
            search.OnBnClickedCancel();
        });
        settings.OnSearchOlmFile();
        settings.OnBnClickedCancel();
    });
    for (int i = 0; i < 2; ++i) {
        // Exactly one tooltip with that text, so nothing was left over from the other button.
        EXPECT_EQ(shown[i], std::vector<std::string>{"Search file(s)..."}) << cases[i].name;
    }
}

TEST_F(SelectionDialogsTest, OkChecksTheOlmPathThenTheTemporaryFolder) {
    const fs::path root = temp.Path();
    Touch(root / "mail.olm.bak" / "notes.txt"); // ".olm" only in a folder name
    Touch(root / "Archive.OLM");
    Touch(root / "plain.txt");
    struct Case {
        std::string olm;
        std::string temp;
        const char16_t* message; // null: accepted
    };
    // The cases expect the OLM path to exist and to contain ".olm", in any case, anywhere in it.
    // They expect the temporary path only to be non-empty: a plain file is accepted.
    const Case cases[] = {
        {"", temp.Path(), qolm::kMsgSelectValidOlmPath},
        {(root / "plain.txt").string(), temp.Path(), qolm::kMsgSelectValidOlmPath},
        {(root / "missing.olm").string(), temp.Path(), qolm::kMsgSelectValidOlmPath},
        {(root / "Archive.OLM").string(), "", qolm::kMsgSelectValidTempPath},
        {(root / "mail.olm.bak" / "notes.txt").string(), temp.Path(), nullptr},
        {(root / "Archive.OLM").string(), (root / "plain.txt").string(), nullptr},
    };
    for (const Case& c : cases) {
        // Reset for each case, so each check sees only that case's writes and boxes.
        olmPath = u"kept";
        tempPath = u"kept";
        platform.boxes.clear();
        CTessarinFileSettingDlg dialog(nullptr, olmPath, tempPath, runner);
        const int result = RunModal(dialog, [&] {
            dialog.m_editOlmPath->ChangeValue(wxString::FromUTF8(c.olm));
            dialog.m_editTempPath->ChangeValue(wxString::FromUTF8(c.temp));
            dialog.OnBnClickedOk();
            // A refused OK leaves the dialog modal. Cancelling ends the loop, so ShowModal returns
            // wxID_CANCEL.
            if (dialog.IsModal())
                dialog.OnBnClickedCancel();
        });
        if (c.message == nullptr) {
            EXPECT_EQ(result, wxID_OK) << c.olm;
            EXPECT_TRUE(platform.boxes.empty()) << c.olm;
            EXPECT_EQ(olmPath, Utf8ToUtf16(c.olm));
            EXPECT_EQ(tempPath, Utf8ToUtf16(c.temp));
            continue;
        }
        EXPECT_EQ(result, wxID_CANCEL) << c.olm;
        ASSERT_EQ(platform.boxes.size(), 1u) << c.olm;
        EXPECT_EQ(platform.boxes[0].text, c.message);
        EXPECT_EQ(platform.boxes[0].caption, kApplicationTitle);
        // The owner is compared as the wxWindow base pointer cast to void*.
        EXPECT_EQ(platform.boxes[0].owner, static_cast<void*>(static_cast<wxWindow*>(&dialog)));
        // A failed temporary-folder test leaves the new OLM path stored.
        EXPECT_EQ(olmPath, c.temp.empty() ? Utf8ToUtf16(c.olm) : u"kept") << c.olm;
        EXPECT_EQ(tempPath, u"kept");
    }
}

TEST_F(SelectionDialogsTest, BrowseButtonsFillTheFieldsOrComplain) {
    CTessarinFileSettingDlg dialog(nullptr, olmPath, tempPath, runner);
    dialogs.answer = U(fs::path(temp.Path()) / "picked.olm");
    dialog.OnBrowseOlmFile();
    // The chosen file lands in the edit unchanged.
    EXPECT_EQ(dialog.m_editOlmPath->GetValue().utf8_string(), temp.Path() + "/picked.olm");
    ASSERT_EQ(dialogs.requests.size(), 1u);
    EXPECT_EQ(dialogs.requests[0].kind, qolm::FileDialogRequest::Kind::OpenFile);
    EXPECT_EQ(dialogs.requests[0].filter, u".olm Files (*.olm)|*olm");
    EXPECT_EQ(dialogs.requests[0].title, u"Open");

    // A folder (blanks around it trimmed) fills the edit without a word.
    dialogs.answer = u"  " + Utf8ToUtf16(temp.Path()) + u" ";
    dialog.OnBrowseTempFolder();
    EXPECT_EQ(dialog.m_editTempPath->GetValue().utf8_string(), temp.Path());
    EXPECT_TRUE(platform.boxes.empty());
    EXPECT_EQ(dialogs.requests[1].title, u"Select location to select OLM file(s).");
    // Cancelled, or a folder that does not exist: the message, the edit unchanged.
    dialogs.answer.reset();
    dialog.OnBrowseTempFolder();
    dialogs.answer = u"/no/such/folder";
    dialog.OnBrowseTempFolder();
    // One box for the cancelled browse and one for the missing folder.
    ASSERT_EQ(platform.boxes.size(), 2u);
    EXPECT_EQ(platform.boxes[0].text, qolm::kMsgSelectValidFolderPath);
    EXPECT_EQ(platform.boxes[1].text, qolm::kMsgSelectValidFolderPath);
    EXPECT_EQ(dialog.m_editTempPath->GetValue().utf8_string(), temp.Path());
}

// A file and a temporary folder whose names hold the Latin-1 byte E9 (not UTF-8), chosen with the
// two "..." buttons: OK takes both, with their own bytes.
TEST_F(SelectionDialogsTest, BrowsedNamesInAnotherEncodingAreKeptToOk) {
    // Raw byte E9 in the folder and file names: on disk the names are not valid UTF-8.
    const fs::path folder = fs::path(temp.Path()) / "caf\xE9";
    Touch(folder / "archive-\xE9.olm");
    const std::u16string olm = NativeNameToUtf16((folder / "archive-\xE9.olm").string());
    const std::u16string tempFolder = NativeNameToUtf16(folder.string());
    CTessarinFileSettingDlg dialog(nullptr, olmPath, tempPath, runner);
    const int result = RunModal(dialog, [&] {
        dialogs.answer = olm;
        dialog.OnBrowseOlmFile();
        dialogs.answer = tempFolder;
        dialog.OnBrowseTempFolder();
        dialog.OnBnClickedOk();
        if (dialog.IsModal())
            dialog.OnBnClickedCancel();
    });
    EXPECT_EQ(result, wxID_OK);
    // Any box at all fails the test and shows its text.
    for (const RecordedBox& box : platform.boxes)
        ADD_FAILURE() << Utf16ToUtf8(box.text);
    EXPECT_EQ(olmPath, olm);
    EXPECT_EQ(tempPath, tempFolder);
}

TEST_F(SelectionDialogsTest, EnterAndEscDoNothingTheCloseBoxCancels) {
    CTessarinFileSettingDlg dialog(nullptr, olmPath, tempPath, runner);
    bool stillOpen = false;
    const int result = RunModal(dialog, [&] {
        // Each key is sent as a char-hook event, the first event a key press produces.
        for (int key : {WXK_RETURN, WXK_ESCAPE, WXK_NUMPAD_ENTER}) {
            wxKeyEvent press(wxEVT_CHAR_HOOK);
            press.m_keyCode = key;
            dialog.GetEventHandler()->ProcessEvent(press);
        }
        // Read before Close, to prove that none of the keys ended the dialog.
        stillOpen = dialog.IsModal();
        dialog.Close();
    });
    EXPECT_TRUE(stillOpen);
    EXPECT_EQ(result, wxID_CANCEL);
    EXPECT_TRUE(platform.boxes.empty());
    EXPECT_EQ(olmPath, u"kept");
}

// SetUp builds a tree with three matches: a.olm, b.OLM and sub/deeper/d.olm. c.olm.bak, noext and
// the folder named folder.olm must not be listed.
class SearchDialogTest : public SelectionDialogsTest {
  protected:
    void SetUp() override {
        const fs::path root = temp.Path();
        Touch(root / "a.olm");
        Touch(root / "b.OLM");
        Touch(root / "c.olm.bak");
        Touch(root / "noext");
        Touch(root / "sub" / "deeper" / "d.olm");
        fs::create_directories(root / "folder.olm");
        // A link back up the tree is not followed.
        fs::create_directory_symlink(root, root / "sub" / "loop");
    }
    // A set, so a file listed twice would be hidden here; the count in the status line checks
    // that.
    std::set<std::string> Listed(const CTessarinSearchPSTFileDlg& dialog) const {
        std::set<std::string> rows;
        for (int row = 0; row < dialog.m_listFiles->GetItemCount(); ++row)
            rows.insert(dialog.m_listFiles->GetItemText(row).utf8_string());
        return rows;
    }
    // The ASSERTs here end only this helper. The calling test goes on.
    void Search(CTessarinSearchPSTFileDlg& dialog, const std::string& folder) {
        dialog.m_editFolder->ChangeValue(wxString::FromUTF8(folder));
        dialog.OnSearch();
        ASSERT_TRUE(PumpUntil([&] { return !dialog.IsSearching(); }, 10000));
        ASSERT_TRUE(runner.WaitUntilIdle(std::chrono::seconds(5)));
    }
};

TEST_F(SearchDialogTest, FindsOlmFilesBelowAFolderOnceEach) {
    CTessarinSearchPSTFileDlg dialog(nullptr, olmPath, runner);
    dialog.Show();
    EXPECT_EQ(dialog.m_btnStop->GetToolTipText(), "Stop the running process.");
    EXPECT_EQ(dialog.m_btnSearch->GetToolTipText(), "Search file(s)...");
    EXPECT_FALSE(dialog.m_btnStop->IsShown());
    EXPECT_FALSE(dialog.m_progress->IsShown());
    EXPECT_FALSE(dialog.GetIcons().IsEmpty());
    EXPECT_EQ(dialog.m_listFiles->GetColumnWidth(0), 300);
    Search(dialog, temp.Path());
    const std::set<std::string> expected = {temp.Path() + "/a.olm", temp.Path() + "/b.OLM",
                                            temp.Path() + "/sub/deeper/d.olm"};
    EXPECT_EQ(Listed(dialog), expected);
    // The status is the found text followed by the list's count.
    EXPECT_EQ(dialog.m_staticStatus->GetLabel(), Utf16ToUtf8(qolm::kStatusFilesFound) + "3");
    EXPECT_TRUE(dialog.m_btnSearch->IsShown());
    EXPECT_FALSE(dialog.m_btnStop->IsShown());
    EXPECT_FALSE(dialog.m_progress->IsShown());
    EXPECT_TRUE(dialog.m_btnOK->IsEnabled());
    // No job is left running in the runner once the search reports done.
    EXPECT_EQ(runner.IsRunning(), 0);
    // Again, with a trailing separator: still each file once, and the count is the whole list.
    Search(dialog, temp.Path() + "/");
    EXPECT_EQ(Listed(dialog), expected);
    EXPECT_EQ(dialog.m_staticStatus->GetLabel(), Utf16ToUtf8(qolm::kStatusFilesFound) + "3");
    // A folder without any.
    CTessarinSearchPSTFileDlg empty(nullptr, olmPath, runner);
    empty.Show();
    Search(empty, temp.Path() + "/folder.olm");
    EXPECT_EQ(empty.m_listFiles->GetItemCount(), 0);
    EXPECT_EQ(empty.m_staticStatus->GetLabel(), Utf16ToUtf8(qolm::kStatusNoFileFound));
}

TEST_F(SearchDialogTest, SearchRefusesWhatIsNotAFolder) {
    CTessarinSearchPSTFileDlg dialog(nullptr, olmPath, runner);
    dialog.Show();
    // An empty field, a missing path and a file are each refused with the same box, and no search
    // starts.
    for (const std::string& folder :
         {std::string(), temp.Path() + "/nothing", temp.Path() + "/a.olm"}) {
        platform.boxes.clear();
        dialog.m_editFolder->ChangeValue(wxString::FromUTF8(folder));
        dialog.OnSearch();
        EXPECT_FALSE(dialog.IsSearching());
        ASSERT_EQ(platform.boxes.size(), 1u) << folder;
        EXPECT_EQ(platform.boxes[0].text, qolm::kMsgSelectSearchFolder);
    }
    // The refused searches left no worker threads.
    EXPECT_EQ(runner.AliveWorkers(), 0);
}

TEST_F(SearchDialogTest, TheCloseBoxCannotEndARunningSearchAndStopEndsIt) {
    CTessarinSearchPSTFileDlg dialog(nullptr, olmPath, runner);
    int result = -1;
    bool refused = false;
    std::size_t listedAtStop = 0;
    result = RunModal(dialog, [&] {
        dialog.m_editFolder->ChangeValue(wxString::FromUTF8(temp.Path()));
        dialog.OnSearch();
        // The worker waits for this thread to list its first find: the search is surely running.
        dialog.Close();
        refused = dialog.IsModal();
        // The confirmation box for Stop is answered yes.
        platform.answer = IDYES;
        dialog.OnStop();
        EXPECT_EQ(platform.boxes.back().text, qolm::kMsgConfirmStop);
        PumpUntil([&] { return !dialog.IsSearching(); }, 10000);
        listedAtStop = static_cast<std::size_t>(dialog.m_listFiles->GetItemCount());
        platform.answer = IDOK;
        dialog.Close();
    });
    EXPECT_TRUE(refused);
    EXPECT_EQ(result, wxID_CANCEL);
    // Stop may land after any number of the three finds.
    EXPECT_LE(listedAtStop, 3u);
    EXPECT_EQ(olmPath, u""); // the close box cancels, and Cancel empties the path
    EXPECT_TRUE(runner.WaitUntilIdle(std::chrono::seconds(5)));
}

TEST_F(SearchDialogTest, OkTakesTheMarkedRowCancelEmptiesThePath) {
    {
        CTessarinSearchPSTFileDlg dialog(nullptr, olmPath, runner);
        const int result = RunModal(dialog, [&] {
            // Nothing listed yet: the first box and the dialog stays open.
            dialog.OnBnClickedOk(); // nothing listed yet
            dialog.m_listFiles->InsertItem(0, "/x/first.olm");
            dialog.m_listFiles->InsertItem(1, "/x/second.olm");
            // Rows exist but none is marked: the second box.
            dialog.OnBnClickedOk(); // nothing marked
            dialog.m_listFiles->SetItemState(1, wxLIST_STATE_SELECTED | wxLIST_STATE_FOCUSED,
                                             wxLIST_STATE_SELECTED | wxLIST_STATE_FOCUSED);
            dialog.OnBnClickedOk();
        });
        EXPECT_EQ(result, wxID_OK);
        ASSERT_EQ(platform.boxes.size(), 2u);
        EXPECT_EQ(platform.boxes[0].text, qolm::kMsgSearchFirst);
        EXPECT_EQ(platform.boxes[1].text, qolm::kMsgSelectFoundFile);
        EXPECT_EQ(olmPath, u"/x/second.olm");
        // The next showing starts with an empty folder field, an empty list and the hint.
        dialog.m_editFolder->ChangeValue(wxString::FromUTF8(temp.Path()));
        RunModal(dialog, [&] {
            EXPECT_TRUE(dialog.m_editFolder->GetValue().empty());
            EXPECT_EQ(dialog.m_listFiles->GetItemCount(), 0);
            EXPECT_TRUE(dialog.m_staticStatus->GetLabel().StartsWith("Click Browse button"));
            dialog.OnBnClickedCancel();
        });
        EXPECT_EQ(olmPath, u"");
    }
    // Through the file-setting dialog's search button: the chosen file lands in its edit.
    CTessarinFileSettingDlg settings(nullptr, olmPath, tempPath, runner);
    const std::string found = temp.Path() + "/a.olm";
    RunModal(settings, [&] {
        // Queued from within the settings loop, so it runs inside the search dialog's modal loop
        // that OnSearchOlmFile opens next.
        wxTheApp->CallAfter([&] {
            settings.m_dlgSearch.m_listFiles->InsertItem(0, wxString::FromUTF8(found));
            settings.m_dlgSearch.m_listFiles->SetItemState(0, wxLIST_STATE_SELECTED,
                                                           wxLIST_STATE_SELECTED);
            settings.m_dlgSearch.OnBnClickedOk();
        });
        settings.OnSearchOlmFile();
        settings.OnBnClickedCancel();
    });
    EXPECT_EQ(settings.m_editOlmPath->GetValue().utf8_string(), found);
    EXPECT_EQ(olmPath, Utf8ToUtf16(found));
}

// Two files whose names read alike: one named with the byte E9 (Latin-1, not UTF-8), one with
// U+FFFD itself. Both are listed, and the row the user takes is the file that opens.
TEST_F(SelectionDialogsTest, AFileNamedInAnotherEncodingIsListedAndOpensItself) {
    const fs::path root = fs::path(temp.Path()) / "names";
    fs::create_directories(root);
    // The second name holds the UTF-8 bytes of U+FFFD, so the two names can display alike.
    std::ofstream(root / "caf\xE9.olm") << "latin";
    std::ofstream(root / "caf\xEF\xBF\xBD.olm") << "lookalike";
    std::set<std::string> opened;
    // Each round takes a different row. Finding both contents in opened shows that each row opens
    // its own file, whatever order the list uses.
    for (int row = 0; row < 2; ++row) {
        CTessarinFileSettingDlg settings(nullptr, olmPath, tempPath, runner);
        int listed = 0;
        const int result = RunModal(settings, [&] {
            WhenShown<CTessarinSearchPSTFileDlg>([&](CTessarinSearchPSTFileDlg& search) {
                search.m_editFolder->ChangeValue(wxString::FromUTF8(root.string()));
                search.OnSearch();
                PumpUntil([&] { return !search.IsSearching(); }, 10000);
                listed = search.m_listFiles->GetItemCount();
                search.m_listFiles->SetItemState(row, wxLIST_STATE_SELECTED, wxLIST_STATE_SELECTED);
                search.OnBnClickedOk();
            });
            settings.OnSearchOlmFile();
            // A real folder, so OK passes the temporary-folder check.
            settings.m_editTempPath->ChangeValue(wxString::FromUTF8(temp.Path()));
            settings.OnBnClickedOk();
            if (settings.IsModal())
                settings.OnBnClickedCancel();
        });
        ASSERT_TRUE(runner.WaitUntilIdle(std::chrono::seconds(5)));
        EXPECT_EQ(listed, 2) << row;
        EXPECT_EQ(result, wxID_OK) << row;
        EXPECT_TRUE(platform.boxes.empty()) << Utf16ToUtf8(platform.boxes.back().text);
        CFile file;
        ASSERT_TRUE(file.Open(olmPath, CFile::modeRead)) << Utf16ToUtf8(olmPath);
        std::string content(16, '\0');
        // Up to 16 bytes are read, then the string is cut to the count actually read.
        content.resize(file.Read(content.data(), content.size()));
        opened.insert(content);
    }
    EXPECT_EQ(opened, (std::set<std::string>{"latin", "lookalike"}));
}

TEST_F(SearchDialogTest, BrowseFillsTheFolderAndTheStatusLine) {
    CTessarinSearchPSTFileDlg dialog(nullptr, olmPath, runner);
    dialogs.answer = Utf8ToUtf16(temp.Path());
    dialog.OnBrowseSearchFolder();
    EXPECT_EQ(dialog.m_editFolder->GetValue().utf8_string(), temp.Path());
    // The chosen folder is also written to the status line.
    EXPECT_EQ(dialog.m_staticStatus->GetLabel().utf8_string(), temp.Path());
    EXPECT_EQ(dialogs.requests.back().title, u"Select folder to search file(s)");
    EXPECT_TRUE(platform.boxes.empty());
    // A cancelled browse gives the invalid-folder box.
    dialogs.answer.reset();
    dialog.OnBrowseSearchFolder();
    ASSERT_EQ(platform.boxes.size(), 1u);
    EXPECT_EQ(platform.boxes[0].text, qolm::kMsgSelectValidFolderPath);
}

} // namespace
