// The archive scan worker started by Open: the archive pass of the reader, then the folder tree.
#pragma once

class CMainFrame;

// Returns 1 after the tree was built (also when stopped), 0 when the scan failed.
int ScanThreadProc(CMainFrame* frame);
