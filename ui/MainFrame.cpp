#include "ui/MainFrame.h"

#include "app/FrameTexts.h"
#include "app/UiDispatch.h"
#include "app/WorkingFolder.h"
#include "ui/CaptionBar.h"
#include "ui/FileView.h"
#include "ui/MainRibbon.h"
#include "ui/MarrowfieldView.h"
#include "ui/OutputWnd.h"
#include "ui/ShownLineText.h"
#include "ui/ResImages.h"
#include "ui/RibbonStatusBar.h"
#include "ui/TessarinAboutDlg.h"
#include "ui/TessarinFileSettingDlg.h"
#include "ui/TessarinGridCtrl.h"
#include "ui/TessarinListCtrl.h"
#include "ui/TessarinStaticViewer.h"
#include "ui/ViewerPreviewSink.h"
#include "ui/WxText.h"
#include "ui/XHtmlTree.h"
#include "platform/MessageBox.h"
#include "platform/WindowMessages.h"

#include <wx/app.h>
#include <wx/aui/dockart.h>
#include <wx/config.h>
#include <wx/settings.h>
#include <wx/display.h>
#include <wx/evtloop.h>
#include <wx/sizer.h>
#include <wx/stattext.h>
#include <wx/utils.h>

#include <cstdio>

namespace {

enum {
    // wx window identifiers stay below 32767: the ribbon (59398) and status bar (59393) take their
    // own.
    ID_RIBBON = wxID_ANY,
    ID_STATUS_BAR = wxID_ANY,
    ID_STATUS_PANE = 120,
    ID_FOLDER_PANE = 311,
    ID_OUTPUT_PANE = 324,
    ID_CAPTION_BAR = 221,
    ID_FILE_VIEWER = 333,
};

constexpr const char* kLookKey = "/Workspace/ApplicationLook";

// How often the running flag is looked at while Stop is enabled.
constexpr int kStopStateCheckMs = 100;

void NoContextMenu(wxContextMenuEvent&) {}

} // namespace

CMainFrame::CMainFrame(CAppShared& app)
    // Built at the size it will be shown at: the docks take their first sizes from it.
    : wxFrame(nullptr, wxID_ANY, ToWxText(kApplicationTitle), wxDefaultPosition,
              wxDisplay(0u).GetClientArea().GetSize()),
      CMainFrameBase(app) {
    long look = kApplicationLook;
    if (wxConfigBase* config = wxConfigBase::Get(false))
        look = config->ReadLong(kLookKey, kApplicationLook);
    m_App.m_nAppLook = static_cast<int>(look);
    m_App.SetRunning(0);

    wxIcon icon;
    icon.CopyFromBitmap(LoadResBitmap("app_icon", wxSize(32, 32)));
    if (icon.IsOk())
        SetIcon(icon);
    SetMinSize(wxSize(800, 560));
    OnApplicationLook(kApplicationLook);
    CreateRibbonAndCaption();
    CreateStatusBarWithProgress();
    CreateDockingWindows();

    Bind(wxEVT_MENU, &CMainFrame::OnCommand, this);
    Bind(wxEVT_MENU, &CMainFrame::OnAbout, this, ID_OLM_ABOUT);
    Bind(wxEVT_UPDATE_UI, &CMainFrame::OnUpdateStopProcess, this, ID_OLM_STOP);
    m_StopStateTimer.SetOwner(this);
    Bind(wxEVT_TIMER, &CMainFrame::OnStopStateTimer, this, m_StopStateTimer.GetId());
    Bind(wxEVT_CLOSE_WINDOW, &CMainFrame::OnCloseWindow, this);
    Bind(wxEVT_CONTEXT_MENU, NoContextMenu);
    m_wndCaptionBar->Bind(wxEVT_PAINT, &CMainFrame::OnPaintOnce, this);

    // Open and the snapshot load empty the tree: a folder of the old tree must not be selected
    // again when a click is refused while the new one is built.
    m_pFolderTree->SetItemsRemovedHandler([this](const wxTreeItemId& top) {
        const wxTreeItemId listed = CXHtmlTree::ItemFromParam(m_Controller.m_hListedFolder);
        if (!top.IsOk() || m_pFolderTree->IsWithin(listed, top))
            m_Controller.m_hListedFolder = 0;
    });

    m_Controller.m_strCaptionText = qolm::kProductName;
    SendMessage(UM_SET_CAPTION, 0, 0);
    SendMessage(UM_SELECT_OUTPUT_TAB, COutputWnd::kTabViewer, 0);
}

CMainFrame::~CMainFrame() {
    qolm::CleanTempFolder(m_App.m_strTempPath);
    FreeRowRecords(m_RowRecords);
    m_DockManager.UnInit();
}

void CMainFrame::OnApplicationLook(int id) {
    wxBusyCursor wait;
    m_App.m_nAppLook = id;
    // Every look identifier shows the same look; only the stored number differs.
    if (wxConfigBase* config = wxConfigBase::Get(false)) {
        config->Write(kLookKey, static_cast<long>(m_App.m_nAppLook));
        config->Flush();
    }
}

void CMainFrame::CreateRibbonAndCaption() {
    m_wndRibbonBar = new CRibbonBarCls(this, ID_RIBBON);
    m_wndCaptionBar = new CCaptionBar(this, ID_CAPTION_BAR);
    m_pDockHost = new wxPanel(this, wxID_ANY);
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    sizer->Add(m_wndRibbonBar, 0, wxEXPAND);
    sizer->Add(m_wndCaptionBar, 0, wxEXPAND);
    sizer->Add(m_pDockHost, 1, wxEXPAND);
    SetSizer(sizer);
}

void CMainFrame::CreateStatusBarWithProgress() {
    m_wndStatusBar = new CRibbonStatusBarCls(this, ID_STATUS_BAR);
    SetStatusBar(m_wndStatusBar);
    m_wndStatusBar->SetStatusText(ToWxText(qolm::kProductName));
    m_wndStatusBar->Progress()->Hide();
}

void CMainFrame::CreateDockingWindows() {
    m_DockManager.SetManagedWindow(m_pDockHost);
    m_DockManager.SetFlags(wxAUI_MGR_DEFAULT | wxAUI_MGR_LIVE_RESIZE);
    // Pane captions in the ribbon's blues.
    wxAuiDockArt* art = m_DockManager.GetArtProvider();
    art->SetColour(wxAUI_DOCKART_INACTIVE_CAPTION_COLOUR, wxColour(214, 226, 243));
    art->SetColour(wxAUI_DOCKART_INACTIVE_CAPTION_GRADIENT_COLOUR, wxColour(194, 211, 235));
    art->SetColour(wxAUI_DOCKART_INACTIVE_CAPTION_TEXT_COLOUR, wxColour(30, 48, 80));
    art->SetColour(wxAUI_DOCKART_ACTIVE_CAPTION_COLOUR, wxColour(255, 232, 166));
    art->SetColour(wxAUI_DOCKART_ACTIVE_CAPTION_GRADIENT_COLOUR, wxColour(255, 214, 107));
    art->SetColour(wxAUI_DOCKART_ACTIVE_CAPTION_TEXT_COLOUR, wxColour(30, 48, 80));
    art->SetMetric(wxAUI_DOCKART_CAPTION_SIZE, 22);
    art->SetFont(wxAUI_DOCKART_CAPTION_FONT,
                 wxSystemSettings::GetFont(wxSYS_DEFAULT_GUI_FONT).Bold());

    new CFileView(m_pDockHost, ID_FOLDER_PANE); // hands itself to SetFileView
    m_DockManager.AddPane(m_pFileView, wxAuiPaneInfo()
                                           .Name("FolderList")
                                           .Caption("Folder List")
                                           .Left()
                                           .Layer(1)
                                           .BestSize(260, -1)
                                           .MinSize(160, -1)
                                           .CloseButton(false)
                                           .PinButton(false)
                                           .MaximizeButton(false)
                                           .Floatable(false)
                                           .TopDockable(false)
                                           .BottomDockable(false)
                                           .RightDockable(false));

    new COutputWnd(m_pDockHost, ID_OUTPUT_PANE); // hands itself to SetOutputWnd
    m_pOutputWnd->SetFileViewer(
        new CTessarinStaticViewer(m_pOutputWnd->GetTabWnd(), ID_FILE_VIEWER));
    m_DockManager.AddPane(m_pOutputWnd, wxAuiPaneInfo()
                                            .Name("Output")
                                            .Bottom()
                                            .CaptionVisible(false)
                                            .CloseButton(false)
                                            .PinButton(false)
                                            .Floatable(false)
                                            .BestSize(-1, 300)
                                            .MinSize(-1, 120));

    new CMarrowfieldView(m_pDockHost); // hands itself to SetGridView
    m_pGrid = &m_pGridView->GetGrid();
    m_pGrid->SetNotifyTarget(this);
    m_DockManager.AddPane(m_pGridView, wxAuiPaneInfo().Name("Grid").CenterPane());
    m_pFolderTree = GetFolderTree();
    m_pFileViewer = GetFileViewer();
    // A message page that the web engine gave up is logged as well as noticed in its place.
    m_pFileViewer->GetBrowser().SetLog([this](const std::u16string& line) { AppendLogLine(line); });
    m_pLogList = GetLogList();
    m_pOutputTabs = GetTabWnd();
    // The docks take their best sizes only when the host already has its size.
    Layout();
    m_DockManager.Update();
}

void CMainFrame::ShowProgressBar(bool show) {
    qolm::RunOnUiThread([this, show] {
        GetProgress()->Show(show);
        GetProgress()->Refresh();
    });
}

CTabWnd* CMainFrame::GetTabWnd() const {
    return m_pOutputWnd ? m_pOutputWnd->GetTabWnd() : nullptr;
}

CTessarinListCtrl* CMainFrame::GetLogList() const {
    return m_pOutputWnd ? m_pOutputWnd->GetLogList() : nullptr;
}

CTessarinStaticViewer* CMainFrame::GetFileViewer() const {
    return m_pOutputWnd ? static_cast<CTessarinStaticViewer*>(m_pOutputWnd->GetFileViewer())
                        : nullptr;
}

CXHtmlTree* CMainFrame::GetFolderTree() const {
    return m_pFileView ? &m_pFileView->GetTreeCtrl() : nullptr;
}

wxGauge* CMainFrame::GetProgress() const {
    return m_wndStatusBar->Progress();
}

// --- IFrameView -------------------------------------------------------------------------------

void CMainFrame::SetProgressRange(int lower, int upper) {
    m_nProgressLower = lower;
    GetProgress()->SetRange(std::max(1, upper - lower));
}

void CMainFrame::SetProgressPos(int pos) {
    const int range = GetProgress()->GetRange();
    GetProgress()->SetValue(std::clamp(pos - m_nProgressLower, 0, range));
}

int CMainFrame::OutputTabCount() const {
    return m_pOutputTabs ? static_cast<int>(m_pOutputTabs->GetPageCount()) : 0;
}

void CMainFrame::SelectOutputTab(int index) {
    // The notebook hands the keyboard to the page it shows. A tab shown for the program's own
    // reasons (a preview, a folder click) leaves the keyboard where the user has it: on the grid,
    // the arrows must go on moving the selection after a row click.
    wxWindow* focus = wxWindow::FindFocus();
    m_pOutputTabs->SetSelection(index);
    if (focus != nullptr && !m_pOutputTabs->IsDescendant(focus) && wxWindow::FindFocus() != focus)
        focus->SetFocus();
}

void CMainFrame::SetCaptionText(const std::u16string& text) {
    m_wndCaptionBar->SetText(ShownLineText(text)); // a folder's name or the archive's path
}

void CMainFrame::ShowViewerPage(const std::u16string& path) {
    m_pFileViewer->ShowFile(ToWxPath(path));
    m_pFileViewer->Refresh(true);
}

void CMainFrame::AppendLogLine(const std::u16string& line) {
    m_pOutputWnd->AppendLogLine(line);
}

void CMainFrame::ClearViewer() {
    m_pFileViewer->ClearView();
}

void CMainFrame::ClearGrid() {
    m_pGrid->RemoveAll();
    m_pGrid->Refresh(true);
}

void CMainFrame::RestoreListedFolder(std::intptr_t item) {
    CXHtmlTree* tree = m_pFolderTree;
    if (tree == nullptr)
        return;
    // The tree's own mark moves from the refused folder to the listed one, so that one folder
    // shows highlighted. With no folder listed in this tree, the mark goes and the selection
    // stays where the click put it.
    const wxTreeItemId id = CXHtmlTree::ItemFromParam(item);
    if (id.IsOk())
        tree->SelectItem(id);
    tree->SelectDropTarget(id);
}

std::u16string CMainFrame::GetFolderText(std::intptr_t item) {
    CXHtmlTree* tree = m_pFolderTree;
    return tree ? FromWx(tree->GetItemText(CXHtmlTree::ItemFromParam(item))) : std::u16string();
}

void CMainFrame::PumpMessages() {
    if (wxTheApp)
        wxTheApp->Yield(true);
}

// --- the windows the jobs ask for ----------------------------------------------------------------

void CMainFrame::ResetProgressBar() {
    GetProgress()->SetValue(0);
}

IFolderTreeSink& CMainFrame::FolderTreeSink() {
    return *m_pFolderTree;
}

void CMainFrame::FreezeFolderTree() {
    m_pFolderTree->Freeze();
}

void CMainFrame::ThawFolderTree() {
    if (m_pFolderTree->IsFrozen())
        m_pFolderTree->Thaw();
    m_pFolderTree->Refresh(true);
}

void CMainFrame::WarmUpFolderTree() {
    m_pFolderTree->WarmUpRenderer();
}

void CMainFrame::ClearFolderTree() {
    if (m_pFolderTree)
        m_pFolderTree->DeleteAllItems();
}

bool CMainFrame::FolderTreeIsEmpty() const {
    return m_pFolderTree == nullptr || m_pFolderTree->GetCount() == 0;
}

int CMainFrame::CountCheckedFolders() const {
    return m_pFolderTree ? m_pFolderTree->CountCheckedItems() : 0;
}

std::uint32_t CMainFrame::GetFolderEntryIndex(std::intptr_t item) {
    return m_pFolderTree->GetEntryIndex(CXHtmlTree::ItemFromParam(item));
}

void CMainFrame::AddGridRowUnsynced(CItemGridModel::Row row) {
    m_pGrid->AddRowUnsynced(std::move(row));
}

void CMainFrame::ResetGrid() {
    m_pGrid->Reset();
    m_pGrid->Refresh(true);
}

void CMainFrame::SyncGridRows() {
    m_pGrid->SyncRows();
}

const CItemGridModel& CMainFrame::GridModel() const {
    return m_pGrid->GetModel();
}

std::vector<std::u16string> CMainFrame::GridColumnTitles() const {
    std::vector<std::u16string> titles;
    for (int column = 0; column < m_pGrid->GetColumnCount(); ++column)
        titles.push_back(FromWx(CTessarinGridCtrl::ColumnTitle(column)));
    return titles;
}

void CMainFrame::ClearLog() {
    if (m_pOutputWnd)
        m_pOutputWnd->ClearLog();
}

std::vector<std::u16string> CMainFrame::LogLines() const {
    std::vector<std::u16string> lines;
    if (m_pOutputWnd) {
        const qolm::CLogLines& log = m_pOutputWnd->Log();
        for (std::size_t row = 0; row < log.RowCount(); ++row)
            lines.push_back(log.Row(row));
    }
    return lines;
}

std::vector<qolm::LogLine> CMainFrame::LogRows() const {
    return m_pOutputWnd ? m_pOutputWnd->Log().Rows() : std::vector<qolm::LogLine>();
}

void CMainFrame::ShowLastLogLine() {
    if (m_pLogList && m_pLogList->GetItemCount() > 0)
        m_pLogList->EnsureVisible(m_pLogList->GetItemCount() - 1);
}

std::unique_ptr<IPreviewSink> CMainFrame::CreatePreviewSink() {
    return std::make_unique<CViewerPreviewSink>(*this);
}

bool CMainFrame::AskOpenSettings() {
    CTessarinFileSettingDlg dialog(nullptr, m_App.m_strOlmPath, m_App.m_strTempPath, m_App.m_Jobs);
    return dialog.ShowModal() == wxID_OK;
}

void CMainFrame::SetBusyCursor(bool busy) {
    if (busy)
        wxBeginBusyCursor();
    else
        wxEndBusyCursor();
}

// --- commands ---------------------------------------------------------------------------------

void CMainFrame::OnCommand(wxCommandEvent& event) {
    CFrameJobs& jobs = m_Controller.Jobs();
    auto run = [this, &event](const std::function<void()>& command) {
        if (!command)
            return;
        try {
            command();
        } catch (...) {
            // Export and Log write on this thread; out of memory there ends the command, and the
            // flag it set goes with it unless a worker it started still runs and will clear it.
            std::fprintf(stderr, "command %d ended by an exception\n", event.GetId());
            if (m_App.m_Jobs.AliveWorkers() == 0)
                m_App.SetRunning(0);
        }
    };
    switch (event.GetId()) {
    case ID_OLM_OPEN:
        run(jobs.openOlm);
        break;
    case ID_OLM_STOP:
        m_Controller.OnStopProcess();
        break;
    case ID_OLM_SAVE:
        run(jobs.saveItems);
        break;
    case ID_OLM_EXPORT:
        run(jobs.exportHtml);
        break;
    case ID_OLM_LOG:
        run(jobs.saveLog);
        break;
    case ID_SNAPSHOT_LOAD:
        run(jobs.loadSnapshot);
        break;
    case ID_SNAPSHOT_SAVE:
        run(jobs.saveSnapshot);
        break;
    case ID_OLM_HELP:
        m_Controller.OnHelp();
        break;
    default:
        event.Skip();
    }
}

void CMainFrame::OnAbout(wxCommandEvent&) {
    // The box has no parent to centre on: it is placed over the frame each time, wherever it
    // was dragged to before.
    const wxRect frame = GetScreenRect();
    const wxSize size = m_dlgAbout.GetSize();
    m_dlgAbout.Move(frame.x + (frame.width - size.x) / 2, frame.y + (frame.height - size.y) / 2);
    m_dlgAbout.ShowModal();
}

void CMainFrame::OnUpdateStopProcess(wxUpdateUIEvent& event) {
    m_bStopEnabled = m_App.IsRunning() != 0;
    event.Enable(m_bStopEnabled);
    if (m_bStopEnabled && !m_StopStateTimer.IsRunning())
        m_StopStateTimer.Start(kStopStateCheckMs);
}

void CMainFrame::OnStopStateTimer(wxTimerEvent&) {
    // The idle-time update runs only when the event loop has had something to handle. A worker
    // clears the flag after its last window call, and nothing may follow: with the pointer
    // still, Stop would stay drawn enabled. While Stop is enabled, its state is looked at here.
    if (m_App.IsRunning() != 0)
        return;
    m_StopStateTimer.Stop();
    m_wndRibbonBar->UpdateWindowUI(wxUPDATE_UI_RECURSE);
}

void CMainFrame::OnCloseWindow(wxCloseEvent& event) {
    if (!event.CanVeto()) {
        Destroy();
        return;
    }
    // The window stays: a confirmed close ends the event loop with the exit code, and the
    // window goes with the application's clean-up.
    event.Veto();
    const int code = m_Controller.OnClose();
    if (code != 0 && m_onQuit)
        m_onQuit(code);
}

void CMainFrame::OnPaintOnce(wxPaintEvent& event) {
    event.Skip();
    if (m_onFirstPaint) {
        auto callback = std::move(m_onFirstPaint);
        m_onFirstPaint = nullptr;
        CallAfter(callback);
    }
}
