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
#include <wx/modalhook.h>
#include <wx/msgdlg.h>
#include <wx/textdlg.h>
#include <wx/timer.h>
#include <wx/uiaction.h>
#include <wx/webview.h>

#include <functional>
#include <map>
#include <string>
#include <vector>

using namespace uitest;

namespace {

// Runs a step once, from a timer, half a second after a modal dialog is shown: by default, after
// a modal event loop has started, since the toolkit's file chooser is not one of wx's top-level
// windows. A call posted again on every turn would keep the pointer simulator's own event
// handling from ending.
class CModalDialogStep : public wxTimer {
  public:
    explicit CModalDialogStep(
        std::function<void()> step,
        std::function<bool()> shown = [] { return wxEventLoopBase::GetActive() != nullptr; })
        : m_step(std::move(step)), m_shown(std::move(shown)) {
        Start(50);
    }
    void Notify() override {
        m_nSeen = m_shown() ? m_nSeen + 1 : 0;
        if (m_nSeen < 10) // half a second for the dialog to be mapped and drawn
            return;
        Stop();
        m_step();
        m_bDone = true;
    }
    bool Done() const { return m_bDone; }

  private:
    std::function<void()> m_step;
    std::function<bool()> m_shown;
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
        // A command whose dialog nothing in the program puts a watch around.
        {ID_OLM_LOG, "Save log file for the recovery process.", "a dialog of its own",
         [] { wxUIActionSimulator().Char(WXK_ESCAPE); }},
    };
    frame->Jobs().saveLog = [this] {
        wxTextEntryDialog(frame, "Name of the log:", "Log").ShowModal();
    };
    for (const DialogCase& dialog : cases) {
        const wxImage before = SettledViewer();
        ASSERT_TRUE(before.IsOk());
        ASSERT_TRUE(screenprobe::HoverUntilTooltip(RibbonButtonCentre(*frame, dialog.button),
                                                   dialog.tooltip))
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

// Counts the modal dialogs shown now, the toolkit's own message boxes and file choosers included
// (they run a loop of their own, not wx's).
class CModalDialogCounter : public wxModalDialogHook {
  public:
    CModalDialogCounter() { Register(); }
    ~CModalDialogCounter() override { Unregister(); }
    int Shown() const { return m_nShown; }

  protected:
    int Enter(wxDialog*) override {
        ++m_nShown;
        return wxID_NONE;
    }
    void Exit(wxDialog*) override { --m_nShown; }

  private:
    int m_nShown = 0;
};

// The ribbon's buttons as the screen shows them: the upper part of each, where a hovered button
// or panel is drawn in its highlight and a tooltip, which comes below the pointer, never lies.
std::map<int, wxImage> RibbonButtonsOnScreen(CMainFrame& frame) {
    std::map<int, wxImage> looks;
    size_t count = 0;
    const CRibbonBarCls::ButtonInfo* buttons = CRibbonBarCls::Buttons(&count);
    for (size_t i = 0; i < count; ++i) {
        const wxRect rect = RibbonButtonRect(frame, buttons[i].id);
        looks[buttons[i].id] = screenprobe::Capture(
            wxRect(rect.GetPosition(), wxSize(rect.width, rect.height * 2 / 5)));
    }
    return looks;
}

// The buttons whose look differs between two views of the ribbon.
std::vector<int> ButtonsDrawnOtherwise(const std::map<int, wxImage>& a,
                                       const std::map<int, wxImage>& b) {
    std::vector<int> differ;
    for (const auto& [id, look] : a) {
        const auto other = b.find(id);
        if (other == b.end() || !screenprobe::SamePixels(look, other->second))
            differ.push_back(id);
    }
    return differ;
}

struct HoverCase {
    int button; // clicked; its command opens a dialog
    const char* name;
    std::function<wxPoint()> restAt; // where the pointer goes while the dialog is shown
    std::function<void()> close;     // on the dialog's own event loop
};

TEST_F(ScreenAfterDialogsTest, OnceADialogHasClosedOnlyTheButtonUnderThePointerIsDrawnHovered) {
    const ToolkitMessageBoxes boxes;
    CModalDialogCounter dialogs;

    CTessarinGridCtrl* grid = frame->GetGrid();
    const auto overButton = [this](int id) {
        return [this, id] { return RibbonButtonCentre(*frame, id); };
    };
    const auto overGrid = [grid] {
        return grid->GetGridWindow()->GetScreenRect().GetPosition() + wxPoint(300, 200);
    };
    const auto escape = [] { wxUIActionSimulator().Char(WXK_ESCAPE); };
    const HoverCase cases[] = {
        {ID_OLM_OPEN, "open to another panel's button", overButton(ID_SNAPSHOT_LOAD),
         [] {
             if (auto* dialog = ShownModal<CTessarinFileSettingDlg>())
                 dialog->OnBnClickedCancel();
         }},
        // The toolkit's file chooser.
        {ID_SNAPSHOT_LOAD, "load to the grid", overGrid, escape},
        // Message boxes: no archive is open and the grid is empty.
        {ID_OLM_SAVE, "save to the next button of its bar", overButton(ID_OLM_EXPORT), escape},
        {ID_OLM_EXPORT, "export to another panel's button", overButton(ID_OLM_ABOUT), escape},
        {ID_OLM_ABOUT, "about to the first button", overButton(ID_OLM_OPEN),
         [] {
             if (auto* dialog = ShownModal<CTessarinAboutDlg>())
                 dialog->EndModal(wxID_OK);
         }},
        // Commands whose dialogs nothing in the program puts a watch around: the toolkit's
        // message box and a dialog of wx's own, each shown straight away.
        {ID_OLM_LOG, "a box of its own to the grid", overGrid, escape},
        {ID_SNAPSHOT_SAVE, "a dialog of its own to another panel's button", overButton(ID_OLM_HELP),
         escape},
    };
    frame->Jobs().saveLog = [this] { wxMessageBox("Saved.", "Log", wxOK, frame); };
    frame->Jobs().saveSnapshot = [this] {
        wxTextEntryDialog(frame, "Name of the snapshot:", "Snapshot").ShowModal();
    };
    for (const HoverCase& hover : cases) {
        // What the ribbon shows with the pointer brought to its resting place without a dialog.
        const wxPoint rest = hover.restAt();
        screenprobe::HoverAt(rest);
        Pump(500);
        const std::map<int, wxImage> expected = RibbonButtonsOnScreen(*frame);

        screenprobe::HoverAt(RibbonButtonCentre(*frame, hover.button));
        Pump(300);
        wxUIActionSimulator pointer;
        CModalDialogStep step(
            [&] {
                wxUIActionSimulator hand;
                hand.MouseMove(rest - wxPoint(2, 1));
                hand.MouseMove(rest);
                wxMilliSleep(100);
                hover.close();
            },
            [&dialogs] { return dialogs.Shown() > 0; });
        pointer.MouseClick();
        ASSERT_TRUE(PumpUntil([&] { return step.Done(); }, 20000)) << hover.name;
        ASSERT_TRUE(PumpUntil([&] { return dialogs.Shown() == 0; }, 5000)) << hover.name;
        ASSERT_TRUE(WaitIdle()) << hover.name;

        // The pointer rests where the dialog left it.
        std::vector<int> differ;
        const bool same = PumpUntil(
            [&] {
                differ = ButtonsDrawnOtherwise(RibbonButtonsOnScreen(*frame), expected);
                return differ.empty();
            },
            3000);
        EXPECT_TRUE(same) << hover.name << ": buttons drawn otherwise "
                          << ::testing::PrintToString(differ) << "; "
                          << (CaptureScreen(std::string("hover-") + std::to_string(hover.button) +
                                            ".png")
                                  ? "see the screenshot"
                                  : "");
    }
}

} // namespace
