// The main road of the window: Open (the file-setting dialog, the reset of everything that
// belonged to the previous archive, the scan worker), the folder listing worker and the preview
// worker. They share the frame's item reader and row records; one job's worker at a time.
#pragma once

#include <string>

class CMainFrameBase;

// Gives the frame's jobs their Open command, folder listing, preview and blank page.
void InstallArchiveJobs(CMainFrameBase& frame);

// "Open" (command 313), on the interface thread.
void OnOpenOlm(CMainFrameBase& frame);

// The local time stamp that job start and end lines carry: "%b-%d-%Y(%I-%M-%S-%p)".
std::u16string JobTimeStamp();
