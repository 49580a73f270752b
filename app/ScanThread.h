// The archive scan worker started by Open: the archive pass of the reader, with the folder tree
// built while it runs.
#pragma once

#include <functional>
#include <string>

class CMainFrameBase;

// From a worker: the folder tree of the frame's entry list below a root item with rootText, added
// while the running flag stays set. afterRoot, when given, runs once the root item is in the tree.
// The snapshot load builds its tree with it; the scan builds the same tree as it lists the members.
void BuildFolderTree(CMainFrameBase* frame, const std::u16string& rootText,
                     const std::function<void()>& afterRoot = {});

// The Open job: scans the archive at the frame's path into the reader's entry list, shows its
// folders as they are found, and tells the user in the log and in boxes how the scan went.
void ScanThreadProc(CMainFrameBase* frame);
