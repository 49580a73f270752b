// Pictures of the main road for people to look at (written into the build folder): the two
// selection dialogs, a listed folder, and an e-mail, a contact and a note previewed.
#include "UiTestSupport.h"

#include "app/FileDialogs.h"
#include "app/OpenCommand.h"
#include "platform/TextConv.h"
#include "platform/WindowMessages.h"
#include "ui/MainFrame.h"
#include "ui/QuillmornWebBrowser.h"
#include "ui/TessarinStaticViewer.h"
#include "ui/MainRibbon.h"
#include "ui/TessarinFileSettingDlg.h"
#include "ui/XHtmlTree.h"

#include <gtest/gtest.h>

#include <wx/app.h>
#include <wx/webview.h>

#include <cstdlib>
#include <filesystem>
#include <string>

using namespace uitest;

namespace {

// Returns the direct child of parent whose label is exactly text, found by walking the children
// with a cookie. Only direct children are searched, and when none matches the result is an invalid
// id.
wxTreeItemId Child(CXHtmlTree* tree, const wxTreeItemId& parent, const wxString& text) {
    wxTreeItemIdValue cookie;
    for (wxTreeItemId child = tree->GetFirstChild(parent, cookie); child.IsOk();
         child = tree->GetNextChild(parent, cookie)) {
        if (tree->GetItemText(child) == text)
            return child;
    }
    return wxTreeItemId();
}

class MainRoadScreenshotTest : public ShownFrameTest {};

} // namespace

TEST_F(MainRoadScreenshotTest, DialogsListingAndPreviews) {
    // CaptureScreen needs a display and ImageMagick's import; without either one, the test is
    // skipped.
    if (std::getenv("DISPLAY") == nullptr || std::system("command -v import >/dev/null") != 0)
        GTEST_SKIP() << "no display or no ImageMagick import";
    InstallArchiveJobs(*frame);

    const std::u16string archive = Utf8ToUtf16(QOLM_REAL_OLM);
    // File dialogs answer without being shown: a folder request gets the real export's folder, and
    // any other request gets the export itself. The previous handler is kept and put back after
    // Open.
    auto previous = qolm::SetFileDialogHandler(
        [&](const qolm::FileDialogRequest& request, std::u16string& chosen) {
            chosen = request.kind == qolm::FileDialogRequest::Kind::Folder
                         ? Utf8ToUtf16(std::filesystem::path(QOLM_REAL_OLM).parent_path().string())
                         : archive;
            return true;
        });
    bool dialogs = false;
    // Queued before Open, so the settings dialog's modal loop runs it and it drives the dialog
    // from the inside.
    wxTheApp->CallAfter([&] {
        for (wxWindow* window : wxTopLevelWindows) {
            auto* settings = dynamic_cast<CTessarinFileSettingDlg*>(window);
            // Only a modal settings dialog is driven; other top-level windows are passed over.
            if (!settings || !settings->IsModal())
                continue;
            settings->OnBrowseOlmFile();
            Pump(300);
            dialogs = CaptureScreen("select-olm-file.png");
            // Queued again before OnSearchOlmFile, whose search dialog runs a modal loop of its
            // own. This inner callback drives that dialog, captures it and closes it with OK.
            wxTheApp->CallAfter([&, settings] {
                CTessarinSearchPSTFileDlg& search = settings->m_dlgSearch;
                search.OnBrowseSearchFolder();
                search.OnSearch();
                // The search runs while events are pumped; once it ends, the first file found is
                // selected.
                PumpUntil([&] { return !search.IsSearching(); });
                search.m_listFiles->SetItemState(0, wxLIST_STATE_SELECTED, wxLIST_STATE_SELECTED);
                Pump(300);
                // dialogs stays true only if both captures succeed.
                dialogs = CaptureScreen("search-olm-files.png") && dialogs;
                search.OnBnClickedOk();
            });
            settings->OnSearchOlmFile();
            // The test's own temporary folder: the system's is shared with other test processes.
            settings->m_editTempPath->ChangeValue(wxString::FromUTF8(temp.Path()));
            // OK on the settings starts the scan, and Open is done once MayStartJob turns true.
            settings->OnBnClickedOk();
        }
    });
    wxCommandEvent open(wxEVT_MENU, ID_OLM_OPEN);
    frame->GetEventHandler()->ProcessEvent(open);
    ASSERT_TRUE(PumpUntil([&] { return app.m_Jobs.MayStartJob(); }, 20000));
    EXPECT_TRUE(dialogs);
    qolm::SetFileDialogHandler(previous);

    CXHtmlTree* tree = frame->GetFolderTree();
    const wxTreeItemId local = Child(tree, tree->GetRootItem(), "Local");
    const wxTreeItemId pst =
        Child(tree, Child(tree, local, "com.microsoft.__Messages"), "Outlook PST");
    // Selects a folder, sends the tree's selection message directly, then waits up to 20 seconds
    // for the listing job to end.
    auto click = [&](const wxTreeItemId& folder) {
        tree->SelectItem(folder);
        frame->SendMessage(UM_FOLDER_SELECTED, 4, CXHtmlTree::ItemToParam(folder));
        PumpUntil([&] { return app.m_Jobs.MayStartJob(); }, 20000);
    };
    // The browser renders in its own process: an e-mail's picture waits for a line of its body.
    auto preview = [&](int row, const char* picture, const std::vector<wxString>& body = {}) {
        frame->SendMessage(UM_PREVIEW_ITEM, row, 0);
        PumpUntil([&] { return app.m_Jobs.MayStartJob(); }, 20000);
        if (!body.empty()) {
            EXPECT_TRUE(
                WaitUntilPageShows(*frame->GetFileViewer()->GetBrowser().GetWebView(), body));
        }
        frame->Update();
        EXPECT_TRUE(CaptureScreen(picture));
    };
    click(Child(tree, pst, "Drafts"));
    // Update repaints the frame before the screen is captured.
    frame->Update();
    EXPECT_TRUE(CaptureScreen("listed-drafts.png"));
    // Each Drafts e-mail speaks of wine or the party.
    preview(0, "preview-email.png",
            {wxString::FromUTF8("\xE3\x83\xAF\xE3\x82\xA4\xE3\x83\xB3"),
             wxString::FromUTF8("\xD0\x92\xD0\xB8\xD0\xBD\xD0\xBE"),
             wxString::FromUTF8("\xD7\x9C\xD7\x9E\xD7\xA1\xD7\x99\xD7\x91\xD7\x94")});
    click(Child(tree, local, "Address Book"));
    // Row 1 of the address book and then row 0 of the notes are previewed; neither waits for page
    // text.
    preview(1, "preview-contact.png");
    click(Child(tree, local, "Notes"));
    preview(0, "preview-note.png");
}
