// What the screen shows around the modal dialogs that the ribbon's buttons open, with the pointer
// kept still on the button as a user leaves it: no button tooltip on top of the dialog, and once
// the dialog has closed, the windows it covered show again what they showed before.
#include "UiTestSupport.h"

#include "ScreenProbe.h"

#include "app/OpenCommand.h"
#include "app/SaveItemsCommands.h"
#include "ui/MainFrame.h"
#include "ui/MainRibbon.h"
#include "ui/TessarinAboutDlg.h"
#include "ui/TessarinFileSettingDlg.h"
#include "ui/TessarinGridCtrl.h"
#include "ui/TessarinStaticViewer.h"
#include "ui/WxPlatform.h"

#include <gtest/gtest.h>

#include <wx/evtloop.h>
#include <wx/timer.h>
#include <wx/uiaction.h>
#include <wx/webview.h>

#include <functional>
#include <string>
#include <vector>

using namespace uitest;

namespace {

// Runs a step once, from a timer, a while after a modal dialog has started its event loop: the
// toolkit's file chooser is not one of wx's top-level windows, and a call posted again on every
// turn would keep the pointer simulator's own event handling from ending.
class CModalDialogStep : public wxTimer {
  public:
    explicit CModalDialogStep(std::function<void()> step) : m_step(std::move(step)) { Start(50); }
    void Notify() override {
        if (wxEventLoopBase::GetActive() == nullptr) {
            m_nSeen = 0;
            return;
        }
        if (++m_nSeen < 10) // half a second for the dialog to be mapped and drawn
            return;
        Stop();
        m_step();
        m_bDone = true;
    }
    bool Done() const { return m_bDone; }

  private:
    std::function<void()> m_step;
    int m_nSeen = 0;
    bool m_bDone = false;
};

class ScreenAfterDialogsTest : public ShownFrameTest {
  protected:
    void SetUp() override {
        ShownFrameTest::SetUp();
        InstallArchiveJobs(*frame);
        InstallSaveCommands(*frame);
        m_previousDialogs = qolm::SetFileDialogHandler(qolm::ShowWxFileDialog);
    }
    void TearDown() override {
        qolm::SetFileDialogHandler(m_previousDialogs);
        ShownFrameTest::TearDown();
    }

    wxPoint ButtonCentre(int id) {
        wxRibbonButtonBar* bar = frame->GetRibbonBar()->ButtonBarOf(id);
        const wxRect rect = bar->GetItemRect(id);
        return bar->ClientToScreen(rect.GetPosition() + wxPoint(rect.width / 2, rect.height / 2));
    }
    wxImage Viewer() { return screenprobe::Capture(frame->GetFileViewer()->GetScreenRect()); }
    // The viewer as the screen shows it once two looks a while apart agree.
    wxImage SettledViewer() {
        wxImage last = Viewer();
        PumpUntil(
            [&] {
                Pump(300);
                const wxImage now = Viewer();
                const bool same = screenprobe::SamePixels(now, last);
                last = now;
                return same;
            },
            10000);
        return last;
    }

    qolm::FileDialogHandler m_previousDialogs;
};

struct DialogCase {
    int button;
    const char* tooltip;
    const char* name;
    // Closes the dialog as its user would, on the dialog's own event loop.
    std::function<void()> close;
};

TEST_F(ScreenAfterDialogsTest, ADialogOpenedFromTheRibbonLeavesNoTipAndTheViewerWhole) {
    OpenThroughDialog(QOLM_REAL_OLM);
    ASSERT_TRUE(WaitIdle());
    ClickFolderWithPointer({"Local", "com.microsoft.__Messages", "Outlook PST", "Drafts"});
    MouseClickAt(GridRowPoint(*frame->GetGrid(), 1));
    ASSERT_TRUE(WaitIdle());
    wxWebView* view = frame->GetFileViewer()->GetBrowser().GetWebView();
    ASSERT_TRUE(
        WaitUntilPageShows(*view, {wxString::FromUTF8("\xD0\x92\xD0\xB8\xD0\xBD\xD0\xBE")}));

    const DialogCase cases[] = {
        // The toolkit's file chooser: Escape is its Cancel.
        {ID_SNAPSHOT_SAVE, "Save OLM to PST Snapshot.", "snapshot save",
         [] { wxUIActionSimulator().Char(WXK_ESCAPE); }},
        {ID_OLM_OPEN, "Select file.", "open",
         [] {
             if (auto* dialog = ShownModal<CTessarinFileSettingDlg>())
                 dialog->OnBnClickedCancel();
         }},
        {ID_OLM_ABOUT, "About OLM to PST.", "about",
         [] {
             if (auto* dialog = ShownModal<CTessarinAboutDlg>())
                 dialog->EndModal(wxID_OK);
         }},
    };
    for (const DialogCase& dialog : cases) {
        const wxImage before = SettledViewer();
        ASSERT_TRUE(before.IsOk());
        ASSERT_TRUE(screenprobe::HoverUntilTooltip(ButtonCentre(dialog.button), dialog.tooltip))
            << dialog.name;
        wxUIActionSimulator pointer; // made before the step: making one handles pending events
        std::vector<std::string> tipsOverDialog{"<the dialog did not open>"};
        CModalDialogStep step([&] {
            CaptureScreen(std::string("dialog-") + dialog.name + ".png");
            tipsOverDialog = screenprobe::ShownTooltipTexts();
            dialog.close();
        });
        pointer.MouseClick();
        ASSERT_TRUE(PumpUntil([&] { return step.Done(); }, 20000)) << dialog.name;
        ASSERT_TRUE(WaitIdle()) << dialog.name;
        EXPECT_EQ(tipsOverDialog, std::vector<std::string>{}) << dialog.name;

        // The pointer has not moved since the click.
        EXPECT_TRUE(PumpUntil([&] { return screenprobe::SamePixels(Viewer(), before); }, 5000))
            << dialog.name << ": "
            << (CaptureScreen(std::string("after-") + dialog.name + ".png") ? "see the screenshot"
                                                                            : "");
        EXPECT_TRUE(screenprobe::ShownTooltipTexts().empty()) << dialog.name;
    }
}

} // namespace
