// The OLM file picked in the toolkit's own file chooser by a path typed into it, as a user who
// knows where the archive is does it: Open, the "..." button, Ctrl+L, the path, Return. The field
// shows the path and OK opens the archive.
#include "ScreenProbe.h"
#include "UiTestSupport.h"

#include "app/OpenCommand.h"
#include "platform/TextConv.h"
#include "ui/MainFrame.h"
#include "ui/MainRibbon.h"
#include "ui/ModalDialogHook.h"
#include "ui/TessarinFileSettingDlg.h"
#include "ui/WxText.h"
#include "ui/WxPlatform.h"
#include "ui/XHtmlTree.h"

#include <gtest/gtest.h>

#include <wx/filedlg.h>
#include <wx/uiaction.h>

#include <filesystem>
#include <functional>
#include <string>
#include <utility>
#include <vector>

using namespace uitest;
namespace fs = std::filesystem;

namespace {

class FileChooserTypedPathTest : public RealFileDialogsTest {};

TEST_F(FileChooserTypedPathTest, APathTypedIntoTheChooserIsTakenAndOpened) {
    const fs::path archive = fs::path(temp.Path()) / "typed" / "mailbox.olm";
    fs::create_directories(archive.parent_path());
    fs::copy_file(QOLM_REAL_OLM, archive);

    enum class Stage { Settings, Chooser, Typed, Done, Closed } stage = Stage::Settings;
    const char* stageNames[] = {"settings", "chooser", "typed", "done", "closed"};
    int shownTicks = 0;
    int typings = 0;
    int ticksSinceTyping = 0;
    int ticksSinceOk = 0;
    wxString shownPath;
    // Ctrl+L, the path, Return, with the pointer on the chooser: without a window manager the
    // keys go to the window under the pointer. False while the chooser is not yet on top of
    // every window, drawn where the display placed it.
    auto typePath = [&](wxFileDialog* chooser) {
        const std::vector<screenprobe::ShownWindow> shown = screenprobe::ShownWindowsTopFirst();
        if (shown.empty() || shown.front().widget != chooser->GetHandle() ||
            shown.front().screen.IsEmpty())
            return false;
        const wxRect on = shown.front().screen;
        wxUIActionSimulator keys;
        keys.MouseMove(on.GetPosition() + on.GetSize() / 2);
        Pump(200);
        keys.Char('l', wxMOD_CONTROL);
        Pump(500);
        keys.Char('a', wxMOD_CONTROL);
        keys.Text(archive.string().c_str());
        Pump(500);
        keys.Char(WXK_RETURN);
        ++typings;
        ticksSinceTyping = 0;
        return true;
    };
    UserStep user(
        [&] {
            auto* settings = ShownModal<CTessarinFileSettingDlg>();
            auto* chooser = dynamic_cast<wxFileDialog*>(CModalDialogHook::Topmost());
            switch (stage) {
            case Stage::Settings: // the OLM file's "..."
                if (settings == nullptr || !settings->IsShownOnScreen())
                    return false;
                stage = Stage::Chooser;
                MouseClickOn(settings->FindWindow(CTessarinFileSettingDlg::IDC_BROWSE_OLM));
                return false;
            case Stage::Chooser: // once the chooser has been on screen for half a second
                if (chooser == nullptr || ++shownTicks < 10 || !typePath(chooser))
                    return false;
                stage = Stage::Typed;
                return false;
            case Stage::Typed: // back in the settings dialog: the temporary folder, then OK
                // A chooser still open after five seconds did not get the keys (a loaded machine
                // draws the first chooser of a session slowly): type again, as its user would.
                if (chooser != nullptr && ++ticksSinceTyping > 100 && typings < 4)
                    typePath(chooser);
                if (settings == nullptr || chooser != nullptr)
                    return false;
                stage = Stage::Done;
                shownPath = settings->m_editOlmPath->GetValue();
                {
                    FileDialogAnswer folder(Utf8ToUtf16(temp.Path()));
                    settings->OnBrowseTempFolder();
                }
                MouseClickOn(settings->FindWindow(CTessarinFileSettingDlg::IDC_SETTING_OK));
                return false;
            case Stage::Done: // a dialog that refused the path is left as its user would leave it
                // The click on OK takes effect when the dialog handles it, later on a loaded
                // machine: a dialog still open is left once it has said why it refused (its box
                // is recorded) or five seconds have passed.
                if (settings != nullptr && platform.boxes.empty() && ++ticksSinceOk < 100)
                    return false;
                stage = Stage::Closed;
                if (settings != nullptr)
                    settings->OnBnClickedCancel();
                return true;
            case Stage::Closed:
                break;
            }
            return true;
        },
        50); // every 50 ms: the chooser's steps count these ticks
    MouseClickAt(RibbonButtonCentre(*frame, ID_OLM_OPEN));

    CXHtmlTree* tree = frame->GetFolderTree();
    EXPECT_TRUE(PumpUntil(
        [&] {
            return stage == Stage::Closed && (tree->GetCount() == 24u || !platform.boxes.empty());
        },
        60000))
        << "stopped at the " << stageNames[static_cast<int>(stage)] << " step, typed " << typings
        << " times";
    ASSERT_TRUE(WaitIdle());
    EXPECT_EQ(shownPath, wxString::FromUTF8(archive.string()));
    // The scan's own box only: none that asks for a valid path.
    for (const RecordedBox& box : platform.boxes)
        EXPECT_EQ(box.text.find(u"valid"), std::u16string::npos)
            << wxString(ToWxText(box.text)).utf8_str().data();
    EXPECT_EQ(frame->m_strOpenedPath, Utf8ToUtf16(archive.string()));
    EXPECT_EQ(tree->GetCount(), 24u);
}

} // namespace
