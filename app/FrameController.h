// What the main frame does with its private messages and simple commands, without a window:
// the window side is reached through IFrameView, so the effects can be checked headless.
//
// All entry points run on the interface thread. Workers reach them through the frame's
// blocking send (CMainFrameBase::SendMessage), which marshals the call here and waits.
#pragma once

#include "app/AppShared.h"
#include "app/WorkingFolder.h"

#include <cstdint>
#include <functional>
#include <string>

// The output pane's tabs, by the index UM_SELECT_OUTPUT_TAB carries.
enum { kOutputTabLog = 0, kOutputTabViewer = 1 };

// The frame's windows as the controller needs them.
class IFrameView {
  public:
    virtual ~IFrameView() = default;
    virtual void SetProgressRange(int lower, int upper) = 0;
    virtual void SetProgressPos(int pos) = 0;
    virtual int OutputTabCount() const = 0;
    virtual void SelectOutputTab(int index) = 0;
    virtual void SetCaptionText(const std::u16string& text) = 0;
    virtual void ShowViewerPage(const std::u16string& path) = 0;
    virtual void AppendLogLine(const std::u16string& line) = 0;
    virtual void ClearViewer() = 0;
    virtual void ClearGrid() = 0;
    // Makes the tree show `item` selected again (a refused folder click).
    virtual void RestoreListedFolder(std::intptr_t item) = 0;
    virtual std::u16string GetFolderText(std::intptr_t item) = 0;
    // Handles every event waiting in the interface thread's queue.
    virtual void PumpMessages() = 0;
    // Opaque owner for message boxes and the shell.
    virtual void* OwnerWindow() = 0;
};

// Entry points of the jobs that other parts of the program provide. An empty entry means the
// job is not available in this build: its starter then ends at once with the flag cleared.
struct CFrameJobs {
    std::function<void()> listFolderItems; // worker of a folder click
    std::function<void()> previewItem;     // worker of a row click
    // Interface thread. The page is shown through its PinnedPath while the value is held; an
    // empty value when none could be made.
    std::function<qolm::CWorkingFile()> createBlankPreviewPage;
    std::function<void()> freeRowRecords; // interface thread

    // Ribbon commands whose handlers live with their jobs; an empty one does nothing.
    std::function<void()> openOlm;      // "Open" (313)
    std::function<void()> saveItems;    // "Save" (315)
    std::function<void()> exportHtml;   // "Export" (343)
    std::function<void()> saveLog;      // "Log" (317)
    std::function<void()> loadSnapshot; // snapshot "Load" (318)
    std::function<void()> saveSnapshot; // snapshot "Save" (319)
};

class CFrameController {
  public:
    CFrameController(CAppShared& app, IFrameView& view);

    // One private message (UM_*), passed to its handler as the frame's message map does.
    std::intptr_t OnMessage(unsigned message, std::uintptr_t wParam, std::intptr_t lParam);

    // True (and the refusal shown) when a new job may not start now.
    bool RefuseIfBusy();
    // Starts `work` as the worker of a job whose flag the caller has set; clears the flag when
    // no worker could be started.
    bool StartJobWorker(std::function<void()> work);

    void OnStopProcess();
    void OnHelp();
    // Returns the exit code to end the program with, or 0 to stay open.
    int OnClose();

    // Where the help file is looked for (the executable's folder, ending with "/").
    void SetProgramFolder(const std::u16string& folder) { m_strProgramFolder = folder; }

    CFrameJobs& Jobs() { return m_Jobs; }
    CAppShared& App() { return m_App; }

    // Texts carried by UM_SET_CAPTION, UM_SHOW_VIEWER_PAGE and UM_APPEND_LOG: the sender assigns
    // the member, then sends the message with wParam and lParam 0.
    std::u16string m_strCaptionText;
    std::u16string m_strViewerPage;
    std::u16string m_strLogLine;
    std::intptr_t m_hListedFolder = 0; // the folder being or last listed
    int m_nPreviewRow = 0;             // row id of the row to preview

  private:
    // The handlers of the private messages, reached through OnMessage; each returns 1 when it has
    // done its work.
    std::intptr_t OnProgressRange(std::uintptr_t wParam, std::intptr_t lParam);
    std::intptr_t OnProgressPos(std::uintptr_t wParam, std::intptr_t lParam);
    std::intptr_t OnSelectOutputTab(std::uintptr_t wParam, std::intptr_t lParam);
    std::intptr_t OnSetCaption(std::uintptr_t wParam, std::intptr_t lParam);
    std::intptr_t OnShowViewerPage(std::uintptr_t wParam, std::intptr_t lParam);
    std::intptr_t OnAppendLog(std::uintptr_t wParam, std::intptr_t lParam);
    std::intptr_t OnFolderSelected(std::uintptr_t wParam, std::intptr_t lParam);
    std::intptr_t OnPreviewItem(std::uintptr_t wParam, std::intptr_t lParam);

    bool Busy() const;
    int Ask(const std::u16string& text, unsigned type);

    CAppShared& m_App;
    IFrameView& m_View;
    CFrameJobs m_Jobs;
    std::u16string m_strProgramFolder;
    bool m_bStarting = false; // a folder click is between its checks and its worker's start
};

// The folder of the running executable, ending with "/"; empty when it cannot be found.
std::u16string ProgramFolder();
