// The folder listing worker started by a folder click.
#pragma once

class CMainFrame;

// Lists the frame's listed folder into the grid; returns 1.
int ListFolderItemsThreadProc(CMainFrame* frame);
