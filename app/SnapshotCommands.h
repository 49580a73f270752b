// The snapshot commands of the "Recovery Snapshots" panel: Save keeps the archive scan (the OLM
// path and the entry list) in a snapshot file, Load rebuilds the folder tree from one without
// scanning the archive again. Both run their work on a job worker.
#pragma once

class CMainFrameBase;

// Snapshot "Save" (command 319) and "Load" (command 318), on the interface thread.
void OnSaveSnapshot(CMainFrameBase& frame);
void OnLoadSnapshot(CMainFrameBase& frame);
