// A dialog that opens another one above it: once the one above has closed, the dialog beneath is
// the window on top of the display again, where its user goes on with it. Without a window
// manager nothing but the program puts it back there.
#include "ScreenProbe.h"
#include "UiTestSupport.h"

#include "app/OpenCommand.h"
#include "ui/MainFrame.h"
#include "ui/MainRibbon.h"
#include "ui/ModalDialogHook.h"
#include "ui/TessarinFileSettingDlg.h"
#include "ui/TessarinSearchPSTFileDlg.h"
#include "ui/WxPlatform.h"

#include <gtest/gtest.h>

#include <wx/dialog.h>

#include <string>
#include <vector>

using namespace uitest;

namespace {

class DialogStackTest : public RealFileDialogsTest {};

// The texts of the mapped windows, the one on top first, for a failure's message.
std::string StackText() {
    std::string text;
    for (const screenprobe::ShownWindow& shown : screenprobe::ShownWindowsTopFirst())
        text += "[" + shown.texts.substr(0, 60) + "] ";
    return text;
}

bool OnTop(const wxWindow& window) {
    const std::vector<screenprobe::ShownWindow> shown = screenprobe::ShownWindowsTopFirst();
    return !shown.empty() && shown.front().widget == window.GetHandle();
}

// "Select OLM file", and the search dialog it opens, open a dialog above them: the toolkit's file
// chooser, a message box, the search dialog. The user closes that one, and finds the
// dialog beneath on top, as before.
TEST_F(DialogStackTest, TheDialogBeneathIsOnTopAgainOnceTheOneAboveHasClosed) {
    ToolkitMessageBoxes boxes;
    using Settings = CTessarinFileSettingDlg;
    using Search = CTessarinSearchPSTFileDlg;
    const struct {
        const char* name;
        std::vector<int> buttons; // clicked in turn, each on the dialog the one before opened
    } cases[] = {
        {"the file chooser over Select OLM file", {Settings::IDC_BROWSE_OLM}},
        {"a message box over Select OLM file", {Settings::IDC_SETTING_OK}},
        {"the search dialog over Select OLM file", {Settings::IDC_SEARCH_OLM}},
        {"a message box over the search dialog", {Settings::IDC_SEARCH_OLM, Search::IDC_SEARCH_OK}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::size_t clicked = 0;
        int ticks = 0;
        bool closed = false, done = false, beneathOnTop = false;
        wxDialog* beneath = nullptr;
        wxDialog* last = nullptr; // closed on the tick before
        std::string stackAbove, stackAfter;
        UserStep user(
            [&] {
                wxDialog* top = CModalDialogHook::Topmost();
                if (top == nullptr || !OnTop(*top))
                    return false;
                if (!closed && clicked < c.buttons.size()) {
                    // The next button, on the dialog on top now.
                    wxWindow* button = top->FindWindow(c.buttons[clicked]);
                    if (button == nullptr)
                        return false;
                    beneath = top;
                    ++clicked;
                    MouseClickOn(button);
                    return false;
                }
                if (!closed) { // the dialog the last click opened, closed as its Cancel does
                    if (top == beneath)
                        return false;
                    stackAbove = StackText();
                    closed = true;
                    CancelModalDialog(*top);
                    return false;
                }
                return true;
            },
            50);
        // Once the dialog above has closed, a second for the one beneath to come back on top;
        // then every dialog is closed.
        UserStep check(
            [&] {
                if (!stackAfter.empty()) { // one dialog closed at a time, the one on top
                    wxDialog* open = CModalDialogHook::Topmost();
                    if (open != nullptr && open != last)
                        CancelModalDialog(*open);
                    last = open;
                    done = open == nullptr;
                    return done;
                }
                if (!closed || CModalDialogHook::Topmost() != beneath)
                    return false;
                beneathOnTop = OnTop(*beneath);
                if (!beneathOnTop && ++ticks < 20)
                    return false;
                stackAfter = StackText();
                return false;
            },
            50);
        MouseClickAt(RibbonButtonCentre(*frame, ID_OLM_OPEN));
        ASSERT_TRUE(
            PumpUntil([&] { return done && CModalDialogHook::Topmost() == nullptr; }, 30000))
            << "clicked " << clicked << " buttons: " << StackText();
        EXPECT_TRUE(beneathOnTop) << "above: " << stackAbove << "\nafter: " << stackAfter;
        ASSERT_TRUE(WaitIdle());
    }
}

} // namespace
