// Names that are not UTF-8 (a Latin-1 byte, as older systems and copied media leave them), met in
// the window: an archive found by the search dialog and opened with the real pointer and keys,
// and pages the viewer shows from a folder so named.
#include "UiTestSupport.h"

#include "app/FrameTexts.h"
#include "app/OpenCommand.h"
#include "app/SaveItemsCommands.h"
#include "app/WorkingFolder.h"
#include "platform/NativeName.h"
#include "tests/support/WholeFile.h"
#include "ui/MainFrame.h"
#include "ui/MainRibbon.h"
#include "ui/TessarinStaticViewer.h"
#include "ui/TessarinFileSettingDlg.h"
#include "ui/TessarinSearchPSTFileDlg.h"
#include "ui/ViewerPreviewSink.h"
#include "ui/WxPlatform.h"
#include "ui/XHtmlTree.h"

#include <wx/webview.h>

#include <gtest/gtest.h>

#include <wx/uiaction.h>

#include <stdlib.h>
#include <unistd.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <thread>
#include <utility>

using namespace uitest;
namespace fs = std::filesystem;

namespace {

class NonUtf8NamesTest : public ShownFrameTest {
  protected:
    void SetUp() override {
        ShownFrameTest::SetUp();
        InstallArchiveJobs(*frame);
    }
};

TEST_F(NonUtf8NamesTest, AnArchiveNamedInLatin1IsFoundTakenAndOpened) {
    // The real export under a name with the byte E9, which is not UTF-8.
    const fs::path folder = fs::path(temp.Path()) / "found";
    const std::string name = "caf\xE9-latin1.olm";
    fs::create_directories(folder);
    fs::copy_file(QOLM_REAL_OLM, folder / name);
    // The temporary folder's "..." answers with the test's own folder.
    FileDialogAnswer tempFolder(NativeNameToUtf16(temp.Path()));

    enum class Stage { Settings, Search, Back, Done } stage = Stage::Settings;
    long listed = -1;
    wxString shownRow;
    std::u16string taken;
    UserStep user(
        [&] {
            auto* settings = ShownModal<CTessarinFileSettingDlg>();
            auto* search = ShownModal<CTessarinSearchPSTFileDlg>();
            switch (stage) {
            case Stage::Settings: // the file-setting dialog's search button
                if (settings == nullptr || search != nullptr || !settings->IsShownOnScreen())
                    return false;
                stage = Stage::Search;
                MouseClickOn(settings->m_btnSearch);
                return false;
            case Stage::Search: // the folder typed, Search, the row, OK
                if (search == nullptr || !search->IsShownOnScreen())
                    return false;
                stage = Stage::Back;
                MouseClickOn(search->m_editFolder);
                PumpUntil([&] { return search->m_editFolder->HasFocus(); }, 3000);
                wxUIActionSimulator().Text(folder.string().c_str());
                PumpUntil([&] { return search->m_editFolder->GetValue() == folder.string(); });
                MouseClickOn(search->m_btnSearch);
                PumpUntil([&] { return search->m_listFiles->GetItemCount() > 0; }, 10000);
                PumpUntil([&] { return !search->IsSearching(); }, 10000);
                listed = search->m_listFiles->GetItemCount();
                if (listed > 0) {
                    shownRow = search->m_listFiles->GetItemText(0);
                    wxRect row;
                    search->m_listFiles->GetItemRect(0, row);
                    MouseClickAt(search->m_listFiles->ClientToScreen(row.GetPosition() +
                                                                     wxPoint(20, row.height / 2)));
                    PumpUntil([&] {
                        return search->m_listFiles->GetItemState(0, wxLIST_STATE_SELECTED) != 0;
                    });
                }
                MouseClickOn(search->m_btnOK);
                return false;
            case Stage::Back: // the temporary folder's "...", then OK
                if (settings == nullptr || search != nullptr)
                    return false;
                stage = Stage::Done;
                taken = app.m_strOlmPath;
                MouseClickOn(settings->FindWindow(CTessarinFileSettingDlg::IDC_BROWSE_TEMP));
                PumpUntil([&] { return settings->m_editTempPath->GetValue() == temp.Path(); });
                MouseClickOn(settings->FindWindow(CTessarinFileSettingDlg::IDC_SETTING_OK));
                return true;
            case Stage::Done:
                break;
            }
            return true;
        },
        20);
    // Open, pressed on the ribbon.
    MouseClickAt(RibbonButtonCentre(*frame, ID_OLM_OPEN));

    CXHtmlTree* tree = frame->GetFolderTree();
    EXPECT_TRUE(PumpUntil(
        [&] {
            return stage == Stage::Done && (tree->GetCount() == 24u || !platform.boxes.empty());
        },
        60000));
    ASSERT_TRUE(WaitIdle());

    // One row, shown with the byte as U+FFFD; taking it took the file's own name.
    EXPECT_EQ(listed, 1);
    EXPECT_EQ(shownRow, wxString::FromUTF8(folder.string() + "/caf\xEF\xBF\xBD-latin1.olm"));
    EXPECT_EQ(taken, NativeNameToUtf16((folder / name).string()));
    // Opened: no box but the scan's own, and the export's folders in the tree.
    for (const RecordedBox& box : platform.boxes)
        EXPECT_NE(box.text, qolm::kMsgSelectValidPathToStart);
    EXPECT_EQ(frame->m_strOpenedPath, NativeNameToUtf16((folder / name).string()));
    EXPECT_EQ(tree->GetCount(), 24u);
    for (const std::vector<wxString>& path :
         {std::vector<wxString>{"Local", "Address Book"},
          std::vector<wxString>{"Local", "com.microsoft.__Messages", "Outlook PST", "Drafts"},
          std::vector<wxString>{"Accounts"}})
        EXPECT_TRUE(FindTreeFolder(*tree, path).IsOk()) << path.back();
    EXPECT_EQ(frame->m_OlmReader.m_ZipReader.m_Entries.size(), 53u);
}

// The viewer is handed a page and a message file in a folder whose name holds the byte E9: it
// shows them, as it shows the preview's files when the temporary folder is so named.
TEST_F(NonUtf8NamesTest, TheViewerShowsFilesFromAFolderSoNamed) {
    const fs::path folder = fs::path(temp.Path()) / "caf\xE9";
    fs::create_directories(folder);
    std::ofstream(folder / "page.html") << "<html><body><p>A page from the Latin-1 folder</p>"
                                           "</body></html>";
    fs::copy_file(fs::path(QOLM_TEST_DATA_DIR) / "ui" / "html_with_cid.mht", folder / "mail.mht");
    wxWebView* view = frame->GetFileViewer()->GetBrowser().GetWebView();
    const struct {
        const char* file;
        const char* shown;
    } cases[] = {
        {"page.html", "A page from the Latin-1 folder"},
        {"mail.mht", "Gr\xC3\xBC\xC3\x9F"
                     "e aus K\xC3\xB6ln"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        frame->SendViewerPage(NativeNameToUtf16((folder / c.file).string()));
        EXPECT_TRUE(WaitUntilPageShows(*view, {wxString::FromUTF8(c.shown)}));
    }
}

// A preview's message file in a temporary folder whose name holds the byte E9: the page is made
// on the preview's worker, from the file the preview holds, and the interface thread only sets
// it. The file's name is removed before the viewer is asked to show it, so a page read anew from
// any path, on either thread, would be the notice that the message cannot be shown.
TEST_F(NonUtf8NamesTest, APreviewInAFolderSoNamedShowsThePageMadeOnTheWorker) {
    const fs::path folder = fs::path(temp.Path()) / "caf\xE9";
    fs::create_directories(folder);
    const std::u16string chosen = NativeNameToUtf16(folder.string());
    const qolm::CWorkingFile file = qolm::CreateWorkingFile(chosen, u".mht");
    ASSERT_TRUE(file);
    EXPECT_EQ(fs::path(Utf16ToNativeName(file.Path())).parent_path().parent_path(), folder);
    std::ifstream in(fs::path(QOLM_TEST_DATA_DIR) / "ui" / "html_with_cid.mht", std::ios::binary);
    const std::string message((std::istreambuf_iterator<char>(in)), {});
    ASSERT_EQ(write(file.Fd(), message.data(), message.size()), ssize_t(message.size()));
    file.Remove();

    CViewerPreviewSink sink(*frame);
    std::atomic<bool> shown{false};
    std::thread worker([&] {
        sink.ShowViewerPage(file);
        shown = true;
    });
    PumpUntil([&] { return shown.load(); }, 20000);
    worker.join();
    wxWebView* view = frame->GetFileViewer()->GetBrowser().GetWebView();
    EXPECT_TRUE(WaitUntilPageShows(*view, {wxString::FromUTF8("Gr\xC3\xBC\xC3\x9F"
                                                              "e aus K\xC3\xB6ln")}));
    qolm::CleanTempFolder(chosen);
}

// The desktop's opener as the program finds it on the path, writing down the bytes of the one
// argument it is given, for the life of the object.
class RecordingOpener {
  public:
    explicit RecordingOpener(const fs::path& folder)
        : m_record(folder / "opened"), m_previousPath(std::getenv("PATH")) {
        const fs::path bin = folder / "bin";
        fs::create_directories(bin);
        std::ofstream(bin / "xdg-open")
            << "#!/bin/sh\nprintf '%s' \"$1\" > '" << m_record.string() << ".part'\nmv '"
            << m_record.string() << ".part' '" << m_record.string() << "'\n";
        fs::permissions(bin / "xdg-open", fs::perms::owner_all);
        setenv("PATH", (bin.string() + ":" + m_previousPath).c_str(), 1);
    }
    ~RecordingOpener() { setenv("PATH", m_previousPath.c_str(), 1); }

    // The argument's bytes once the opener has run; empty when it has not.
    std::string Opened() const { return ReadWholeFile(m_record); }

  private:
    fs::path m_record;
    std::string m_previousPath;
};

// The report saved by Export into a folder whose name holds the byte E9 is handed to the desktop
// by its own name.
TEST_F(NonUtf8NamesTest, TheSavedReportIsOpenedByItsOwnName) {
    InstallSaveCommands(*frame);
    OpenThroughDialog(QOLM_REAL_OLM);
    ASSERT_TRUE(WaitIdle());
    ClickFolderWithPointer({"Local", "Address Book"});

    // The desktop as the program reaches it; the boxes stay recorded and the file dialogs
    // answered.
    const qolm::ShellOpenHandler recorded = qolm::SetShellOpenHandler(nullptr);
    const MessageBoxHandler boxes = SetMessageBoxHandler(nullptr);
    const MessageBoxWhileHandler boxesWhile = SetMessageBoxWhileHandler(nullptr);
    const qolm::FileDialogHandler files = qolm::SetFileDialogHandler(nullptr);
    qolm::InstallWxPlatformHandlers();
    SetMessageBoxHandler(boxes);
    SetMessageBoxWhileHandler(boxesWhile);
    qolm::SetFileDialogHandler(files);
    const RecordingOpener opener(temp.Path());

    const fs::path folder = fs::path(temp.Path()) / "caf\xE9";
    fs::create_directories(folder);
    const fs::path report = folder / "report.html";
    {
        FileDialogAnswer answer(NativeNameToUtf16(report.string()));
        MouseClickAt(RibbonButtonCentre(*frame, ID_OLM_EXPORT));
        EXPECT_TRUE(PumpUntil([&] { return !opener.Opened().empty(); }, 10000));
    }
    qolm::SetShellOpenHandler(recorded);

    EXPECT_TRUE(fs::is_regular_file(report));
    EXPECT_EQ(opener.Opened(), report.string());
}

} // namespace
