// The preview worker started by a row click.
#pragma once

class CMainFrameBase;

// Shows the grid row the frame remembered; returns 1 after the normal path, 0 after a failure.
int PreviewItemThreadProc(CMainFrameBase* frame);
