// The archive scan worker started by Open: the archive pass of the reader, then the folder tree.
#pragma once

#include <functional>
#include <string>

class CMainFrameBase;

// From a worker: the folder tree of the frame's entry list below a root item with rootText, added
// while the running flag stays set. afterRoot, when given, runs once the root item is in the tree.
// The scan and the snapshot load build their trees with it.
void BuildFolderTree(CMainFrameBase* frame, const std::u16string& rootText,
                     const std::function<void()>& afterRoot = {});

// Returns 1 after the tree was built (also when stopped), 0 when the scan failed.
int ScanThreadProc(CMainFrameBase* frame);
