// The folder listing worker started by a folder click.
#pragma once

#include <cstddef>
#include <functional>

class CMainFrameBase;

// Lists the frame's listed folder into the grid; returns 1. Ended by an exception (out of memory,
// most likely), the job still ends: the rows listed so far stay, the bar goes, the flag is
// cleared, and the exception goes on to the job runner.
int ListFolderItemsThreadProc(CMainFrameBase* frame);

// For tests: runs on the interface thread before each row goes into the grid, with the number of
// rows already in; what it throws fails the listing as a failing window would. Empty: none.
void SetListingRowHookForTest(std::function<void(std::size_t rowsBefore)> hook);
