// The toolkit's folder chooser as the program shows it, started in a folder whose name is not
// UTF-8 (a Latin-1 byte, as copied media leave them): it opens in that very folder. (What it
// returns for such a name is the toolkit's: no path.)
#include "UiTestSupport.h"

#include "app/FileDialogs.h"
#include "platform/NativeName.h"
#include "ui/ModalDialogHook.h"
#include "ui/WxPlatform.h"

#include <gtest/gtest.h>

#include <wx/dialog.h>
#include <wx/timer.h>
#include <wx/uiaction.h>

#include <chrono>
#include <filesystem>
#include <string>

using namespace uitest;
namespace fs = std::filesystem;

namespace {

// The folder the toolkit's chooser shows now, as the file system names it.
std::string ChooserFolder(wxDialog& chooser) {
    using FolderFn = char* (*)(void*);
    using FreeFn = void (*)(void*);
    static const auto folder = ToolkitCall<FolderFn>("gtk_file_chooser_get_current_folder");
    static const auto release = ToolkitCall<FreeFn>("g_free");
    if (folder == nullptr || release == nullptr || chooser.GetHandle() == nullptr)
        return std::string();
    char* bytes = folder(chooser.GetHandle());
    if (bytes == nullptr)
        return std::string();
    std::string path(bytes);
    release(bytes);
    return path;
}

TEST(FolderChooserTest, StartsInAFolderNamedInLatin1) {
    const CScratchFolder temp;
    const std::string folder = temp.Path() + "/caf\xE9-dossier";
    ASSERT_TRUE(fs::create_directory(folder));
    const ToolkitMessageBoxes boxes;

    qolm::FileDialogRequest request;
    request.kind = qolm::FileDialogRequest::Kind::Folder;
    request.title = u"Select folder";
    request.initialPath = NativeNameToUtf16(folder);

    std::string shownFolder;
    bool keyed = false;
    const auto since = std::chrono::steady_clock::now();
    wxTimer user;
    user.Bind(wxEVT_TIMER, [&](wxTimerEvent&) {
        wxDialog* chooser = CModalDialogHook::Topmost();
        if (chooser == nullptr)
            return;
        if (std::chrono::steady_clock::now() - since > std::chrono::seconds(10)) {
            CancelModalDialog(*chooser); // the test could not end with it open
            return;
        }
        if (keyed || !chooser->IsShownOnScreen())
            return;
        shownFolder = ChooserFolder(*chooser);
        if (shownFolder.empty())
            return; // not filled in yet
        keyed = true;
        wxUIActionSimulator().Char(WXK_ESCAPE);
    });
    user.Start(50);

    std::u16string chosen;
    const bool accepted = qolm::ShowWxFileDialog(request, chosen);
    user.Stop();

    EXPECT_EQ(shownFolder, folder);
    EXPECT_TRUE(keyed) << "the chooser did not show its folder";
    EXPECT_FALSE(accepted); // Escape
}

} // namespace
