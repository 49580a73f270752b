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
#include "ui/WxPlatform.h"

#include <gtest/gtest.h>

#include <wx/dialog.h>

#include <string>
#include <vector>

using namespace uitest;

namespace {

class DialogStackTest : public ShownFrameTest {
  protected:
    void SetUp() override {
        ShownFrameTest::SetUp();
        InstallArchiveJobs(*frame);
        m_previousDialogs = qolm::SetFileDialogHandler(qolm::ShowWxFileDialog);
    }
    void TearDown() override {
        qolm::SetFileDialogHandler(m_previousDialogs);
        ShownFrameTest::TearDown();
    }

    qolm::FileDialogHandler m_previousDialogs;
};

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

// "Select OLM file" opens the toolkit's file chooser (its "..." button) or a message box (OK with
// no path); the user closes that one, and finds "Select OLM file" on top, as before.
TEST_F(DialogStackTest, TheDialogBeneathIsOnTopAgainOnceTheOneAboveHasClosed) {
    ToolkitMessageBoxes boxes;
    const struct {
        const char* name;
        int button;
    } cases[] = {
        {"the file chooser", CTessarinFileSettingDlg::IDC_BROWSE_OLM},
        {"a message box", CTessarinFileSettingDlg::IDC_SETTING_OK},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        enum class Stage { Settings, Above, Beneath, Done } stage = Stage::Settings;
        int ticks = 0;
        bool aboveWasOnTop = false;
        bool beneathOnTop = false;
        std::string stackAfter;
        wxDialog* above = nullptr;
        UserStep user(
            [&] {
                auto* settings = ShownModal<CTessarinFileSettingDlg>();
                wxDialog* top = CModalDialogHook::Topmost();
                switch (stage) {
                case Stage::Settings:
                    if (settings == nullptr || !settings->IsShownOnScreen() || !OnTop(*settings))
                        return false;
                    stage = Stage::Above;
                    MouseClickOn(settings->FindWindow(c.button));
                    return false;
                case Stage::Above: // once it has been drawn on top, closed as its Cancel does
                    if (top == nullptr || top == settings || !OnTop(*top))
                        return false;
                    aboveWasOnTop = true;
                    above = top;
                    stage = Stage::Beneath;
                    CancelModalDialog(*top);
                    return false;
                case Stage::Beneath: // a second for the dialog beneath to come back on top
                    if (settings == nullptr || top != settings)
                        return false;
                    beneathOnTop = OnTop(*settings);
                    if (!beneathOnTop && ++ticks < 20)
                        return false;
                    stackAfter = StackText();
                    stage = Stage::Done;
                    settings->OnBnClickedCancel();
                    return true;
                case Stage::Done:
                    break;
                }
                return true;
            },
            50);
        MouseClickAt(RibbonButtonCentre(*frame, ID_OLM_OPEN));
        ASSERT_TRUE(PumpUntil([&] { return stage == Stage::Done && !ShownModal<wxDialog>(); },
                              30000))
            << "stopped at step " << static_cast<int>(stage) << ": " << StackText();
        EXPECT_TRUE(aboveWasOnTop);
        EXPECT_NE(above, nullptr);
        EXPECT_TRUE(beneathOnTop) << "on top after it closed: " << stackAfter;
        ASSERT_TRUE(WaitIdle());
    }
}

} // namespace
