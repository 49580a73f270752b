/*
 * Drives the shown main window through its start-up layout (ribbon, panes, log, grid and gauge),
 * the stored look, a worker thread's blocking sends, the log's display cut and its cap on lines,
 * Stop, clicks refused while a job runs, help, about, closing and the single-instance guard. Each
 * test starts from the frame that ShownFrameTest shows. Message boxes and opened links are read
 * back from the fixture's platform member, and platform.answer sets the reply a box gives.
 * Commands go straight to the frame's event handler, so they arrive even while the ribbon shows
 * them disabled. IdleUpdate must run before an enabled state is read.
 */
#include "UiTestSupport.h"

#include "app/FrameTextLines.h"
#include "app/FrameTexts.h"
#include "app/LogFile.h"
#include "platform/MessageBox.h"
#include "ui/MarrowfieldApp.h"
#include "app/ShownText.h"
#include "app/SingleInstanceGuard.h"
#include "platform/TextConv.h"
#include "platform/WindowMessages.h"
#include "ui/CaptionBar.h"
#include "ui/FileView.h"
#include "ui/MainFrame.h"
#include "ui/MainRibbon.h"
#include "ui/OutputWnd.h"
#include "ui/RibbonStatusBar.h"
#include "ui/TessarinAboutDlg.h"
#include "ui/TessarinGridCtrl.h"
#include "ui/TessarinStaticViewer.h"
#include "ui/WxText.h"
#include "ui/XHtmlTree.h"

#include <gtest/gtest.h>

#include <wx/config.h>
#include <wx/ribbon/panel.h>
#include <wx/stdpaths.h>
#include <wx/uiaction.h>

#include <unistd.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <thread>

using namespace uitest;
namespace fs = std::filesystem;

namespace {

// Fixture with shorthands for reading a log row, sending a menu command and refreshing the enabled
// states.
class MainFrameTest : public ShownFrameTest {
  protected:
    wxString LogLine(long row) const { return frame->GetLogList()->GetItemText(row); }
    // The command is processed on the frame's handler directly, with no button pressed, so a
    // disabled command still arrives; the Stop test relies on this.
    void SendCommand(int id) {
        wxCommandEvent event(wxEVT_MENU, id);
        frame->GetEventHandler()->ProcessEvent(event);
    }
    // Runs the update-UI handlers of the frame and all its children, then lets pending events run,
    // so that IsStopEnabled follows IsRunning.
    void IdleUpdate() {
        frame->UpdateWindowUI(wxUPDATE_UI_RECURSE);
        Pump(20);
    }
};

} // namespace

TEST_F(MainFrameTest, StartUpState) {
    EXPECT_EQ(frame->GetTitle(), Utf16ToUtf8(kApplicationTitle));
    EXPECT_EQ(frame->GetCaptionBar()->GetText(), Utf16ToUtf8(qolm::kProductName));
    EXPECT_EQ(frame->GetRibbonStatusBar()->GetStatusText(), Utf16ToUtf8(qolm::kProductName));
    EXPECT_EQ(app.IsRunning(), 0);
    EXPECT_TRUE(app.m_strOlmPath.empty());

    // Ribbon: one category, three panels, nine buttons with their fixed identifiers.
    CRibbonBarCls* ribbon = frame->GetRibbonBar();
    ASSERT_EQ(ribbon->GetPageCount(), 1u);
    EXPECT_EQ(ribbon->GetPage(0)->GetLabel(), Utf16ToUtf8(qolm::kProductName));
    size_t count = 0;
    // Buttons gives the shared button table and writes its length into count; each entry names the
    // panel whose button bar must hold its identifier.
    const CRibbonBarCls::ButtonInfo* buttons = CRibbonBarCls::Buttons(&count);
    ASSERT_EQ(count, 9u);
    for (size_t i = 0; i < count; ++i) {
        wxRibbonButtonBar* bar = ribbon->ButtonBarOf(buttons[i].id);
        ASSERT_NE(bar, nullptr) << buttons[i].id;
        EXPECT_EQ(bar->GetParent()->GetLabel(), buttons[i].panel) << buttons[i].id;
    }
    // The nine identifiers are written out as literals, so changing one only in the table makes
    // this loop fail.
    const int ids[] = {313, 314, 315, 343, 317, 318, 319, 322, 323};
    for (int id : ids)
        EXPECT_NE(ribbon->ButtonBarOf(id), nullptr) << id;

    // Panes: "Folder List" on the left only and without buttons; the output pane without caption.
    wxAuiPaneInfo& folders = frame->GetDockManager().GetPane(frame->GetFileView());
    ASSERT_TRUE(folders.IsOk());
    EXPECT_EQ(folders.caption, "Folder List");
    EXPECT_EQ(folders.dock_direction, wxAUI_DOCK_LEFT);
    EXPECT_FALSE(folders.HasCloseButton());
    EXPECT_FALSE(folders.HasPinButton());
    // The folder pane may dock only on the left.
    EXPECT_FALSE(folders.IsTopDockable() || folders.IsRightDockable() ||
                 folders.IsBottomDockable());
    wxAuiPaneInfo& output = frame->GetDockManager().GetPane(frame->GetOutputWnd());
    EXPECT_EQ(output.dock_direction, wxAUI_DOCK_BOTTOM);
    EXPECT_FALSE(output.HasCaption());

    // Output pane: "File Viewer" shown; the log empty, one 1500-pixel column, no header.
    CTabWnd* tabs = frame->GetTabWnd();
    ASSERT_EQ(tabs->GetPageCount(), 2u);
    EXPECT_EQ(tabs->GetPageText(0), "Log Window");
    EXPECT_EQ(tabs->GetPageText(1), "File Viewer");
    EXPECT_EQ(tabs->GetSelection(), 1);
    EXPECT_EQ(tabs->GetPage(1), static_cast<wxWindow*>(frame->GetFileViewer()));
    CTessarinListCtrl* log = frame->GetLogList();
    EXPECT_EQ(log->GetItemCount(), 0);
    EXPECT_EQ(log->GetColumnCount(), 1);
    EXPECT_EQ(log->GetColumnWidth(0), 1500);
    EXPECT_TRUE(log->HasFlag(wxLC_NO_HEADER));

    // Tree and grid empty; the grid with its seven columns.
    EXPECT_EQ(frame->GetFolderTree()->GetCount(), 0u);
    EXPECT_EQ(frame->GetGrid()->GetRowCount(), 0u);
    EXPECT_EQ(frame->GetGrid()->GetNumberCols(), 7);

    // Progress hidden, 250 pixels in from both ends, 3 to 20 from the top.
    wxGauge* progress = frame->GetProgress();
    EXPECT_FALSE(progress->IsShown());
    const int width = frame->GetRibbonStatusBar()->GetSize().GetWidth();
    // The gauge is placed by ProgressRect for the status bar's current width.
    EXPECT_EQ(progress->GetRect(), CRibbonStatusBarCls::ProgressRect(width));
    // Worked example: a width of 1000 leaves 250 on each side, so the gauge is 500 wide; it starts
    // 3 from the top and is 17 high, so it ends at 20.
    EXPECT_EQ(CRibbonStatusBarCls::ProgressRect(1000), wxRect(250, 3, 500, 17));
    // At a width of 400 the two margins of 250 exceed the whole width, and the rectangle comes out
    // 0 wide.
    EXPECT_EQ(CRibbonStatusBarCls::ProgressRect(400).GetWidth(), 0);
}

TEST_F(MainFrameTest, LookIsStoredAs215WhateverWasStored) {
    // The frame is rebuilt so that its start-up reads the settings written below.
    DestroyFrame(frame);
    OpenSettings("QuillmornOLMTOPSTDemov1.01");
    // A stored 211 must come back as 215, both in the application and in the settings.
    wxConfigBase::Get()->Write("/Workspace/ApplicationLook", 211L);
    frame = CreateShownFrame(app);
    EXPECT_EQ(app.m_nAppLook, 215);
    EXPECT_EQ(wxConfigBase::Get()->ReadLong("/Workspace/ApplicationLook", 0), 215);
    // The settings file sits in the user configuration folder, under the settings name with a
    // leading dot.
    const wxString file =
        wxStandardPaths::Get().GetUserConfigDir() + "/.QuillmornOLMTOPSTDemov1.01";
    EXPECT_TRUE(wxFileExists(file)) << file;
    // Set(nullptr) detaches the global configuration and returns it; deleting it keeps later tests
    // from reading or writing these settings.
    delete wxConfigBase::Set(nullptr);
}

TEST_F(MainFrameTest, WorkerMessagesReachTheWindowsInOrder) {
    // A worker's blocking sends: each returns only after the interface thread handled it.
    std::atomic<bool> done{false};
    std::vector<std::intptr_t> results;
    // Every call here blocks until the interface thread has handled it, so the order seen on the
    // gauge and in the log is the order of the sends.
    std::thread worker([&] {
        frame->GetProgress()->GetParent(); // pointer reads only; no window calls here
        results.push_back(frame->SendMessage(UM_PROGRESS_RANGE, 0, 70000));
        results.push_back(frame->SendMessage(UM_PROGRESS_POS, 35000, 0));
        results.push_back(frame->SendMessage(UM_PROGRESS_POS, 0, 0));
        frame->SendCaption(u"Inbox");
        frame->SendLogLine(u"first line");
        // The same line twice: the log keeps both as separate rows.
        frame->SendLogLine(u"second line \u00e4\u20ac");
        frame->SendLogLine(u"second line \u00e4\u20ac");
        results.push_back(frame->SendMessage(UM_SELECT_OUTPUT_TAB, 0, 0));
        // A wParam of 5 is past the two tabs; the send still answers 1, and the selection stays on
        // tab 0, chosen just before.
        results.push_back(frame->SendMessage(UM_SELECT_OUTPUT_TAB, 5, 0));
        done = true;
    });
    // The main thread must pump while the worker sends: with no events handled, each blocking send
    // would never return and done would stay false.
    EXPECT_TRUE(PumpUntil([&] { return done.load(); }));
    worker.join();
    EXPECT_EQ(results, (std::vector<std::intptr_t>{1, 1, 1, 1, 1}));
    EXPECT_EQ(frame->GetProgress()->GetRange(), 70000);
    EXPECT_EQ(frame->GetProgress()->GetValue(), 35000);
    EXPECT_EQ(frame->GetCaptionBar()->GetText(), "Inbox");
    ASSERT_EQ(frame->GetLogList()->GetItemCount(), 3);
    EXPECT_EQ(LogLine(0), "first line");
    // The worker's UTF-16 line must arrive as this UTF-8 text, character for character.
    EXPECT_EQ(LogLine(1), wxString::FromUTF8("second line \xc3\xa4\xe2\x82\xac"));
    EXPECT_EQ(LogLine(2), LogLine(1));
    EXPECT_EQ(frame->GetTabWnd()->GetSelection(), 0);
}

// A folder's name reaches the log and the caption; they show it as one line through the display
// cut (no override that reverses the words after it, no name of a megabyte laid out), and the
// log keeps, and saves, at most kMaxLogLineLength characters of the line.
TEST_F(MainFrameTest, LogAndCaptionShowAFolderNameThroughTheDisplayCut) {
    // The override mark, 300,000 letters and a line break. The expected row holds only letters, so
    // the cut drops the mark and ends before the break.
    const std::u16string name = u"\u202E" + std::u16string(300000, u'n') + u"\nx";
    const std::u16string line = name + u" [2] Items found.";
    frame->AppendLogLine(line);
    frame->SetCaptionText(name);
    const wxString shown = ToWxText(ShownLine(line));
    EXPECT_EQ(LogLine(0), shown);
    // The row is kShownLineLength - 1 letters followed by the cut mark, kShownLineLength
    // characters in all.
    EXPECT_EQ(LogLine(0), wxString('n', kShownLineLength - 1) + wxString::FromUTF8("\xE2\x80\xA6"));
    EXPECT_EQ(frame->GetCaptionBar()->GetText(), shown);
    // LogLines keeps the line as BoundedLogLine gives it, and that is what gets saved; the row
    // shows only the display cut.
    EXPECT_EQ(frame->LogLines(), std::vector<std::u16string>{qolm::BoundedLogLine(line)});
}

// Past kMaxLogLines lines the oldest go: the list's first row says how many, the rest are the
// latest lines in order, and the last row shows the last line logged.
TEST_F(MainFrameTest, TheLogListShowsItsLatestLinesAfterARowThatSaysHowManyWent) {
    for (std::size_t i = 0; i < qolm::kMaxLogLines + 3; ++i)
        frame->SendLogLine(u"line " + DecimalText(i));
    ASSERT_EQ(frame->GetLogList()->GetItemCount(), long(qolm::kMaxLogLines + 1));
    EXPECT_EQ(LogLine(0), "[3 earlier lines are not kept]");
    EXPECT_EQ(LogLine(1), "line 3");
    EXPECT_EQ(LogLine(long(qolm::kMaxLogLines)), "line " + std::to_string(qolm::kMaxLogLines + 2));
    EXPECT_EQ(frame->LogLines().size(), qolm::kMaxLogLines + 1);
    // ClearLog removes the counting row as well.
    frame->ClearLog();
    EXPECT_EQ(frame->GetLogList()->GetItemCount(), 0);
}

TEST_F(MainFrameTest, StopEnabledExactlyWhileRunning) {
    IdleUpdate();
    EXPECT_FALSE(frame->IsStopEnabled());
    SendCommand(ID_OLM_STOP); // disabled, reached anyway: nothing happens
    EXPECT_TRUE(platform.boxes.empty());

    // SetRunning(1) on its own stands for a running job; no worker is started.
    app.SetRunning(1);
    IdleUpdate();
    EXPECT_TRUE(frame->IsStopEnabled());
    // The recorded box answers Yes, so the Stop confirmation is accepted and the running flag
    // drops to 0.
    platform.answer = IDYES;
    SendCommand(ID_OLM_STOP);
    ASSERT_EQ(platform.boxes.size(), 1u);
    EXPECT_EQ(platform.boxes[0].text, qolm::kMsgConfirmStop);
    EXPECT_EQ(platform.boxes[0].owner, frame);
    EXPECT_EQ(app.IsRunning(), 0);
    IdleUpdate();
    EXPECT_FALSE(frame->IsStopEnabled());
}

TEST_F(MainFrameTest, FolderClickRefusedWhileRunningKeepsListedFolder) {
    CXHtmlTree* tree = frame->GetFolderTree();
    // A tree built by hand (a root and two folders with their image numbers); no archive is
    // opened.
    const wxTreeItemId root = tree->InsertItem("/data/archive.olm", 0, 0, wxTreeItemId());
    const wxTreeItemId inbox = tree->InsertItem("Inbox", 3, 3, root);
    const wxTreeItemId sent = tree->InsertItem("Sent Items", 7, 7, root);
    tree->ExpandAll();

    // The listing worker here only waits to be stopped, as a long listing would.
    std::atomic<bool> release{false};
    // The listing job only waits for release, so the first folder stays listed while the second
    // click comes; once released, it clears the running flag itself.
    frame->Jobs().listFolderItems = [&] {
        while (!release)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        app.SetRunning(0);
    };
    // The first click is taken (1): it logs the waiting line and switches to the log tab, 0.
    EXPECT_EQ(frame->SendMessage(UM_FOLDER_SELECTED, 4, CXHtmlTree::ItemToParam(inbox)), 1);
    EXPECT_EQ(frame->GetCaptionBar()->GetText(), "Inbox");
    ASSERT_EQ(frame->GetLogList()->GetItemCount(), 1);
    EXPECT_EQ(LogLine(0), Utf16ToUtf8(qolm::kLogListingWaitBefore) + "Inbox" +
                              Utf16ToUtf8(qolm::kLogListingWaitAfter));
    EXPECT_EQ(frame->GetTabWnd()->GetSelection(), 0);

    // The second click is refused (0) with a box, and both the tree's selection and the caption
    // stay on Inbox.
    EXPECT_EQ(frame->SendMessage(UM_FOLDER_SELECTED, 4, CXHtmlTree::ItemToParam(sent)), 0);
    ASSERT_EQ(platform.boxes.size(), 1u);
    EXPECT_EQ(platform.boxes[0].text, qolm::kMsgStopToContinue);
    EXPECT_EQ(platform.boxes[0].caption, kApplicationTitle);
    EXPECT_EQ(tree->GetSelection(), inbox);
    EXPECT_EQ(frame->GetCaptionBar()->GetText(), "Inbox");

    // Stopped but still alive: a row click is refused too.
    app.SetRunning(0);
    EXPECT_EQ(frame->SendMessage(UM_PREVIEW_ITEM, 0, 0), 0);
    EXPECT_EQ(platform.boxes.size(), 2u);
    // The job holds release by reference, so it must be released and waited for before the test's
    // locals go.
    release = true;
    EXPECT_TRUE(app.m_Jobs.WaitUntilIdle(std::chrono::seconds(5)));
}

TEST_F(MainFrameTest, HelpAndAbout) {
    SendCommand(ID_OLM_HELP);
    ASSERT_EQ(platform.boxes.size(), 1u);
    EXPECT_EQ(platform.boxes[0].text, qolm::kMsgHelpMissing);

    // The about box: Enter and Esc do nothing; OK closes it.
    bool checked = false;
    // The about dialog runs a modal loop inside SendCommand, so the checks are queued first and
    // run from within that loop.
    wxTheApp->CallAfter([&] {
        auto* about = dynamic_cast<CTessarinAboutDlg*>(wxGetActiveWindow());
        // When the dialog is not the active window, it is looked for among the top-level windows.
        if (about == nullptr) {
            for (wxWindow* w : wxTopLevelWindows)
                if ((about = dynamic_cast<CTessarinAboutDlg*>(w)) != nullptr)
                    break;
        }
        ASSERT_NE(about, nullptr);
        EXPECT_EQ(about->GetTitle(), Utf16ToUtf8(kApplicationTitle));
        EXPECT_EQ(about->Version()->GetLabel(), Utf16ToUtf8(qolm::kAboutVersion));
        // Enter and Esc go through the char hook, and the dialog must stay modal after each.
        for (int key : {WXK_RETURN, WXK_ESCAPE}) {
            wxKeyEvent press(wxEVT_CHAR_HOOK);
            press.m_keyCode = key;
            about->GetEventHandler()->ProcessEvent(press);
            Pump(20);
            EXPECT_TRUE(about->IsModal()) << key;
        }
        auto* link =
            dynamic_cast<wxHyperlinkCtrl*>(about->FindWindow(CTessarinAboutDlg::ID_SUPPORT));
        ASSERT_NE(link, nullptr);
        // A click on the support link; the recorded platform keeps the address it opens, which is
        // checked after the dialog closes.
        wxHyperlinkEvent click(link, link->GetId(), link->GetURL());
        link->GetEventHandler()->ProcessEvent(click);
        checked = true;
        // Ending the modal loop lets SendCommand return; checked shows that the queued checks ran
        // at all.
        about->EndModal(wxID_OK);
    });
    SendCommand(ID_OLM_ABOUT);
    EXPECT_TRUE(checked);
    ASSERT_EQ(platform.opened.size(), 1u);
    EXPECT_EQ(platform.opened[0], u"mailto:support@quillmorn.example");
}

TEST_F(MainFrameTest, CloseRefusedWhileRunningThenConfirmedWithExitCode16) {
    int quitCode = 0;
    // The quit handler only records the exit code, so the test process goes on running.
    frame->SetQuitHandler([&quitCode](int code) { quitCode = code; });
    // This working folder must be gone after a confirmed close.
    fs::create_directories(fs::path(temp.Path()) / "TessarinOLMTOPSTTmpv2");

    // While a job is running, Close only warns that it must be stopped first.
    app.SetRunning(1);
    frame->Close();
    ASSERT_EQ(platform.boxes.size(), 1u);
    EXPECT_EQ(platform.boxes[0].text, qolm::kMsgStopToClose);
    app.SetRunning(0);

    // Answering No keeps the window open and leaves quitCode at 0.
    platform.answer = IDNO;
    frame->Close();
    EXPECT_EQ(platform.boxes.back().text, qolm::kMsgConfirmClose);
    EXPECT_EQ(platform.boxes.back().type, unsigned(MB_YESNO | MB_ICONQUESTION));
    EXPECT_EQ(quitCode, 0);
    EXPECT_TRUE(frame->IsShown());

    // Answering Yes sends exit code 16 to the quit handler, logs the closing line, opens one https
    // page and removes the working folder.
    platform.answer = IDYES;
    frame->Close();
    EXPECT_EQ(quitCode, 16);
    EXPECT_TRUE(frame->IsShown()); // the window goes with the application, not before
    ASSERT_EQ(frame->GetLogList()->GetItemCount(), 1);
    EXPECT_EQ(LogLine(0), Utf16ToUtf8(qolm::kLogApplicationClosed));
    ASSERT_EQ(platform.opened.size(), 1u);
    EXPECT_EQ(platform.opened[0].rfind(u"https://", 0), 0u);
    EXPECT_FALSE(fs::exists(fs::path(temp.Path()) / "TessarinOLMTOPSTTmpv2"));
}

TEST(StartUpTest, SecondInstanceIsRefusedWithoutOwner) {
    RecordingPlatform platform;
    // The process id keeps this guard's name apart from other test processes.
    const std::string name = "qolm-ui-guard-" + std::to_string(getpid());
    SingleInstanceGuard first(Utf8ToUtf16(name));
    // The first guard is not refused, and it keeps holding the name while the second one asks for
    // it.
    EXPECT_FALSE(RefuseSecondInstance(first));
    SingleInstanceGuard second(Utf8ToUtf16(name));
    EXPECT_TRUE(RefuseSecondInstance(second));
    ASSERT_EQ(platform.boxes.size(), 1u);
    EXPECT_EQ(platform.boxes[0].text, qolm::kMsgAnotherInstance);
    EXPECT_EQ(platform.boxes[0].caption, kApplicationTitle);
    EXPECT_EQ(platform.boxes[0].type, unsigned(MB_OK | MB_ICONINFORMATION));
    // The refusal box has no owner window; this test creates no frame.
    EXPECT_EQ(platform.boxes[0].owner, nullptr);
}

TEST_F(MainFrameTest, RibbonButtonsShowTheirTooltips) {
    size_t count = 0;
    const CRibbonBarCls::ButtonInfo* buttons = CRibbonBarCls::Buttons(&count);
    // The real pointer is moved, so each tooltip comes from the toolkit's own hover handling.
    wxUIActionSimulator mouse;
    for (size_t i = 0; i < count; ++i) {
        wxRibbonButtonBar* bar = frame->GetRibbonBar()->ButtonBarOf(buttons[i].id);
        const wxRect rect = bar->GetItemRect(buttons[i].id);
        // The centre of each button's rectangle, in screen coordinates.
        mouse.MouseMove(bar->ClientToScreen(rect.GetPosition() + rect.GetSize() / 2));
        const wxString expected = buttons[i].tooltip;
        // A tooltip appears after a delay; up to 2000 ms is waited for each one.
        EXPECT_TRUE(PumpUntil([&] { return bar->GetToolTipText() == expected; }, 2000))
            << buttons[i].label << ": " << bar->GetToolTipText();
    }
    // The first and the last entries of the table, checked as text.
    EXPECT_EQ(buttons[0].tooltip, "Select file.");
    EXPECT_EQ(buttons[8].tooltip, "About OLM to PST.");
}
