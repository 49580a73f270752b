// The main window: ribbon, caption bar, "Folder List" pane, item grid, output pane and status bar.
// The frame is a wiring board: each part is a class of its own, the message effects live in
// CFrameController (app/), and the frame connects them.
//
// Workers reach the frame only through SendMessage (INotifyTarget): the call is carried to the
// interface thread and the worker waits until it has been handled.
#pragma once

#include "app/AppShared.h"
#include "app/FrameController.h"
#include "app/ListingRowRecord.h"
#include "olm/OlmArchiveEntry.h"
#include "olm/OlmItemReader.h"
#include "olm/OlmRecords.h"
#include "platform/NotifyTarget.h"
#include "ui/TessarinAboutDlg.h"

#include <wx/aui/framemanager.h>
#include <wx/frame.h>
#include <wx/panel.h>

#include <atomic>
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

class CMainFrame : public wxFrame, public IFrameView, public INotifyTarget {
  public:
    static constexpr int kApplicationLook = 215;

    explicit CMainFrame(CAppShared& app);
    ~CMainFrame() override;

    // INotifyTarget: the blocking send of the private messages (UM_*), from any thread.
    std::intptr_t SendMessage(unsigned message, std::uintptr_t wParam,
                              std::intptr_t lParam) override;

    CFrameController& Controller() { return m_Controller; }
    CFrameJobs& Jobs() { return m_Controller.Jobs(); }
    CAppShared& App() { return m_App; }

    // Sends a text through its member: assigns it, then sends the message with 0, 0.
    void SendCaption(const std::u16string& text);
    void SendViewerPage(const std::u16string& path);
    void SendLogLine(const std::u16string& line);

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

    // Shows or hides the progress bar; from any thread (a worker's call is carried to the
    // interface thread and waited for).
    void ShowProgressBar(bool show);

    // The path of the OLM file whose members the entry list holds.
    std::u16string m_strOpenedPath;
    // The archive jobs' shared state. Only one job's worker runs at a time (CJobRunner), and it
    // alone uses these while it runs.
    std::vector<OlmRowRecord*> m_RowRecords; // one per grid row; freed by FreeRowRecords
    OlmMailRecord* m_pCurrentMail = nullptr; // the e-mail last read by the listing or preview
    COlmItemReader m_OlmReader;              // the item reader with the archive and entry list
    OlmArchiveEntry m_SnapshotEntry;         // scratch entry of the snapshot loader

    // Working folder operations, for the jobs.
    std::u16string GetTempFolderPath() const;
    void CleanTempFolder() const;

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
    void* OwnerWindow() override { return this; }

  private:
    void CreateRibbonAndCaption();
    void CreateStatusBarWithProgress();
    void CreateDockingWindows();
    void OnApplicationLook(int id);

    void OnCommand(wxCommandEvent& event);
    void OnAbout(wxCommandEvent& event);
    void OnUpdateStopProcess(wxUpdateUIEvent& event);
    void OnCloseWindow(wxCloseEvent& event);
    void OnPaintOnce(wxPaintEvent& event);

    CAppShared& m_App;
    CFrameController m_Controller;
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
    std::atomic<std::int64_t> m_nLastProgressPos{-1}; // last position sent by a worker
    bool m_bStopEnabled = false;
    std::function<void()> m_onFirstPaint;
    std::function<void(int)> m_onQuit;
};
