// The main window: ribbon, caption bar, "Folder List" pane, item grid, output pane and status bar.
// The frame is a wiring board: each part is a class of its own, the message effects live in
// CFrameController and the jobs' shared state in CMainFrameBase (both app/); the frame connects
// them to its windows.
#pragma once

#include "app/MainFrameBase.h"
#include "ui/TessarinAboutDlg.h"

#include <wx/aui/framemanager.h>
#include <wx/frame.h>
#include <wx/panel.h>
#include <wx/timer.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

class CCaptionBar;
class CFileView;
class CMarrowfieldView;
class COutputWnd;
class CRibbonBarCls;
class CRibbonStatusBarCls;
class CTabWnd;
class CTessarinGridCtrl;
class CTessarinListCtrl;
class CTessarinStaticViewer;
class CXHtmlTree;
class wxGauge;

class CMainFrame : public wxFrame, public CMainFrameBase {
  public:
    static constexpr int kApplicationLook = 215;

    explicit CMainFrame(CAppShared& app);
    ~CMainFrame() override;

    // Each pane hands itself to the frame when it is created.
    void SetOutputWnd(COutputWnd* pane) { m_pOutputWnd = pane; }
    void SetFileView(CFileView* pane) { m_pFileView = pane; }
    void SetGridView(CMarrowfieldView* view) { m_pGridView = view; }

    // Pane accessors.
    COutputWnd* GetOutputWnd() const { return m_pOutputWnd; }
    CTabWnd* GetTabWnd() const;
    CTessarinListCtrl* GetLogList() const;
    CTessarinStaticViewer* GetFileViewer() const;
    CFileView* GetFileView() const { return m_pFileView; }
    CXHtmlTree* GetFolderTree() const;
    CMarrowfieldView* GetGridView() const { return m_pGridView; }
    CTessarinGridCtrl* GetGrid() const { return m_pGrid; }
    CCaptionBar* GetCaptionBar() const { return m_wndCaptionBar; }
    CRibbonBarCls* GetRibbonBar() const { return m_wndRibbonBar; }
    CRibbonStatusBarCls* GetRibbonStatusBar() const { return m_wndStatusBar; }
    wxGauge* GetProgress() const;
    wxAuiManager& GetDockManager() { return m_DockManager; }

    // The state the Stop button was last given by the idle-time update.
    bool IsStopEnabled() const { return m_bStopEnabled; }

    // What a confirmed close does with its exit code; the application ends its event loop.
    void SetQuitHandler(std::function<void(int)> quit) { m_onQuit = std::move(quit); }

    // Called once the first frame has been painted (start-up measurement).
    void SetFirstPaintCallback(std::function<void()> callback) {
        m_onFirstPaint = std::move(callback);
    }

    // IFrameView
    void SetProgressRange(int lower, int upper) override;
    void SetProgressPos(int pos) override;
    int OutputTabCount() const override;
    void SelectOutputTab(int index) override;
    void SetCaptionText(const std::u16string& text) override;
    void ShowViewerPage(const std::u16string& path) override;
    void AppendLogLine(const std::u16string& line) override;
    void ClearViewer() override;
    void ClearGrid() override;
    void RestoreListedFolder(std::intptr_t item) override;
    std::u16string GetFolderText(std::intptr_t item) override;
    void PumpMessages() override;
    void* OwnerWindow() override { return static_cast<wxWindow*>(this); }

    // CMainFrameBase: the windows the jobs ask for.
    void ShowProgressBar(bool show) override;
    void ResetProgressBar() override;
    IFolderTreeSink& FolderTreeSink() override;
    void FreezeFolderTree() override;
    void ThawFolderTree() override;
    void WarmUpFolderTree() override;
    void ClearFolderTree() override;
    bool FolderTreeIsEmpty() const override;
    int CountCheckedFolders() const override;
    std::uint32_t GetFolderEntryIndex(std::intptr_t item) override;
    void AddGridRowUnsynced(CItemGridModel::Row row) override;
    void ResetGrid() override;
    void SyncGridRows() override;
    const CItemGridModel& GridModel() const override;
    std::vector<std::u16string> GridColumnTitles() const override;
    void ClearLog() override;
    std::vector<std::u16string> LogLines() const override;
    std::vector<qolm::LogLine> LogRows() const override;
    void ShowLastLogLine() override;
    std::unique_ptr<IPreviewSink> CreatePreviewSink() override;
    bool AskOpenSettings() override;
    void SetBusyCursor(bool busy) override;

  private:
    void CreateRibbonAndCaption();
    void CreateStatusBarWithProgress();
    void CreateDockingWindows();
    void OnApplicationLook(int id);

    void OnCommand(wxCommandEvent& event);
    void OnAbout(wxCommandEvent& event);
    void OnUpdateStopProcess(wxUpdateUIEvent& event);
    void OnStopStateTimer(wxTimerEvent& event);
    void OnCloseWindow(wxCloseEvent& event);
    void OnPaintOnce(wxPaintEvent& event);

    wxAuiManager m_DockManager;
    CRibbonBarCls* m_wndRibbonBar = nullptr;
    CCaptionBar* m_wndCaptionBar = nullptr;
    CRibbonStatusBarCls* m_wndStatusBar = nullptr;
    wxPanel* m_pDockHost = nullptr;
    COutputWnd* m_pOutputWnd = nullptr;
    CFileView* m_pFileView = nullptr;
    CMarrowfieldView* m_pGridView = nullptr;
    CTessarinGridCtrl* m_pGrid = nullptr;
    // The controls inside the panes, cached once the panes exist.
    CXHtmlTree* m_pFolderTree = nullptr;
    CTessarinStaticViewer* m_pFileViewer = nullptr;
    CTessarinListCtrl* m_pLogList = nullptr;
    CTabWnd* m_pOutputTabs = nullptr;
    // Built without a parent with the frame, shown modally by each About command.
    CTessarinAboutDlg m_dlgAbout{nullptr};
    int m_nProgressLower = 0;
    bool m_bStopEnabled = false;
    // Looks at the running flag while Stop is enabled (see OnStopStateTimer).
    wxTimer m_StopStateTimer;
    std::function<void()> m_onFirstPaint;
    std::function<void(int)> m_onQuit;
};
