// The main road of the window: Open (the file-setting dialog, the reset of everything that
// belonged to the previous archive, the scan worker), the folder listing worker, the preview
// worker and the frame operations they share. The archive they read and the rows that point into
// it are kept in one CArchiveSession, which lives as long as the frame's jobs.
#pragma once

#include "app/ListingRowRecord.h"
#include "olm/OlmItemReader.h"

#include <memory>
#include <string>
#include <vector>

class CMainFrame;

class CArchiveSession {
  public:
    CArchiveSession() = default;
    ~CArchiveSession() { FreeRowRecords(m_RowRecords); }
    CArchiveSession(const CArchiveSession&) = delete;
    CArchiveSession& operator=(const CArchiveSession&) = delete;

    // The one item reader of the window: the open OLM file, its entry list, the document and the
    // scratch records. One job at a time uses it (the job runner keeps them apart).
    COlmItemReader m_OlmReader;
    // One record per grid row, in the order the rows were added.
    std::vector<OlmRowRecord*> m_RowRecords;
};

// Gives the frame's jobs their Open command, folder listing, preview, blank page and row-record
// release; returns the session they share.
std::shared_ptr<CArchiveSession> InstallArchiveJobs(CMainFrame& frame);

// "Open" (command 313), on the interface thread.
void OnOpenOlm(CMainFrame& frame, const std::shared_ptr<CArchiveSession>& session);

// The local time stamp that job start and end lines carry: "%b-%d-%Y(%I-%M-%S-%p)".
std::u16string JobTimeStamp();
