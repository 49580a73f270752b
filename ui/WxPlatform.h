// The window layer's answers to the replaceable platform functions: message boxes, the shell's
// "open" verb and the file dialogs, each shown on the interface thread (a worker's request is
// marshalled there and the worker waits for the answer).
#pragma once

#include <string>

class wxWindow;

namespace qolm {

struct FileDialogRequest;

void InstallWxPlatformHandlers();

// The toolkit's file or folder dialog for `request`, shown modally on the interface thread: the
// handler that InstallWxPlatformHandlers installs for the file dialogs.
bool ShowWxFileDialog(const FileDialogRequest& request, std::u16string& chosen);

// Makes wx's event loop the interface thread that workers send their calls to (RunOnUiThread,
// PostToUiThread). Every program that opens the windows calls it before any worker starts.
void InstallWxUiThread();

// For unattended runs (tests, CI): failed asserts and wx's error log go to stderr instead of
// opening modal boxes that nobody would answer.
void RouteWxDiagnosticsToStderr();

// The message-box flags of the platform layer as wx style bits, and wx's answer back.
long MessageBoxStyleToWx(unsigned type);
int WxAnswerToId(int wxAnswer);

} // namespace qolm
