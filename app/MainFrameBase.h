// The main frame as the program's jobs and commands see it: the archive state they share and the
// window effects they may ask for. CMainFrame (the window layer) derives from it and gives the
// effects their windows; a headless test gives them a recording instead.
//
// Workers reach the frame through SendMessage (INotifyTarget): the call is carried to the
// interface thread and the worker waits until it has been handled. The other window effects run
// on the interface thread only, unless said otherwise; a worker wraps them in RunOnUiThread.
#pragma once

#include "app/AppShared.h"
#include "app/FolderTreeBuilder.h"
#include "app/FrameController.h"
#include "app/ItemGridModel.h"
#include "app/ListingRowRecord.h"
#include "app/LogFile.h"
#include "app/PreviewItemThread.h"
#include "olm/OlmArchiveEntry.h"
#include "olm/OlmItemReader.h"
#include "olm/OlmRecords.h"
#include "platform/NotifyTarget.h"

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class CMainFrameBase : public IFrameView, public INotifyTarget {
  public:
    explicit CMainFrameBase(CAppShared& app);
    ~CMainFrameBase() override = default;
    CMainFrameBase(const CMainFrameBase&) = delete;
    CMainFrameBase& operator=(const CMainFrameBase&) = delete;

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

    // Working folder operations, for the jobs.
    std::u16string GetTempFolderPath() const;
    void CleanTempFolder() const;

    // The path of the OLM file whose members the entry list holds.
    std::u16string m_strOpenedPath;
    // The archive jobs' shared state. Only one job's worker runs at a time (CJobRunner), and it
    // alone uses these while it runs.
    std::vector<OlmRowRecord*> m_RowRecords; // one per grid row; freed by FreeRowRecords
    OlmMailRecord* m_pCurrentMail = nullptr; // the e-mail last read by the listing or preview
    COlmItemReader m_OlmReader;              // the item reader with the archive and entry list
    OlmArchiveEntry m_SnapshotEntry;         // scratch entry of the snapshot loader

    // --- What the jobs ask of the windows ---------------------------------------------------
    // Shows or hides the progress bar; from any thread (a worker's call is carried to the
    // interface thread and waited for).
    virtual void ShowProgressBar(bool show) = 0;
    // The bar back at its start, before a new job sets its range.
    virtual void ResetProgressBar() = 0;

    // The folder tree: where the tree building inserts, and what the commands look at.
    virtual IFolderTreeSink& FolderTreeSink() = 0;
    // Freezing keeps the tree from laying itself out while folders go in; thawing lays it out
    // and paints it once (and does nothing to a tree that is not frozen).
    virtual void FreezeFolderTree() = 0;
    virtual void ThawFolderTree() = 0;
    // Prepares the tree's drawing while the interface thread would wait anyway.
    virtual void WarmUpFolderTree() = 0;
    virtual void ClearFolderTree() = 0;
    // True when the tree holds no item at all (the root alone is enough to pass).
    virtual bool FolderTreeIsEmpty() const = 0;
    virtual int CountCheckedFolders() const = 0;
    // The entry index a folder item carries (0 for the root).
    virtual std::uint32_t GetFolderEntryIndex(std::intptr_t item) = 0;

    // The item grid. Rows added unsynced reach the window at the next SyncGridRows.
    virtual void AddGridRowUnsynced(CItemGridModel::Row row) = 0;
    // Empties the grid of its rows, its filter texts and its sort: a new archive starts clean.
    virtual void ResetGrid() = 0;
    virtual void SyncGridRows() = 0;
    virtual const CItemGridModel& GridModel() const = 0;
    virtual std::vector<std::u16string> GridColumnTitles() const = 0;

    // The log list.
    virtual void ClearLog() = 0;
    virtual std::vector<std::u16string> LogLines() const = 0;
    // The log's rows as they are now, for a worker that saves them: by default made from
    // LogLines(); a window that keeps its lines shared hands them over without copying.
    virtual std::vector<qolm::LogLine> LogRows() const;
    virtual void ShowLastLogLine() = 0;

    // The viewer's side of a preview, for one preview worker; its calls may come from the worker.
    virtual std::unique_ptr<IPreviewSink> CreatePreviewSink() = 0;

    // The file-setting dialog of Open, modal; true when the user confirmed a file.
    virtual bool AskOpenSettings() = 0;
    // The wait cursor over the whole program, while a command writes on the interface thread.
    virtual void SetBusyCursor(bool busy) = 0;

  protected:
    CAppShared& m_App;
    CFrameController m_Controller;

  private:
    std::atomic<std::int64_t> m_nLastProgressPos{-1}; // last position sent by a worker
};

// The wait cursor for a scope.
class CBusyCursorScope {
  public:
    explicit CBusyCursorScope(CMainFrameBase& frame) : m_Frame(frame) {
        m_Frame.SetBusyCursor(true);
    }
    ~CBusyCursorScope() { m_Frame.SetBusyCursor(false); }
    CBusyCursorScope(const CBusyCursorScope&) = delete;
    CBusyCursorScope& operator=(const CBusyCursorScope&) = delete;

  private:
    CMainFrameBase& m_Frame;
};
