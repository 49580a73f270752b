// The commands that write what the user sees into files, or check a selection: "Export" (the
// grid as an HTML report), "Log" (the log list as a text file) and "Save" (the check of the
// folders chosen for a PST file, which this program does not write). Export and Log ask on the
// interface thread and write the file on a job worker, in pieces, with the progress bar and Stop.
#pragma once

class CMainFrameBase;

// Gives the frame's ribbon its Save, Export, Log and snapshot Load/Save commands.
void InstallSaveCommands(CMainFrameBase& frame);

void OnExportHtml(CMainFrameBase& frame); // command 343
void OnSaveLog(CMainFrameBase& frame);    // command 317
void OnSaveItems(CMainFrameBase& frame);  // command 315
