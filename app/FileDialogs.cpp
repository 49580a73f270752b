#include "app/FileDialogs.h"

#include "app/FrameTexts.h"
#include "platform/ReplaceableHandler.h"
#include "platform/File.h"
#include "platform/MessageBox.h"

namespace qolm {

const char16_t kOpenDialogTitle[] = u"Open";
const char16_t kSaveDialogTitle[] = u"Save As";

namespace {

CReplaceableHandler<FileDialogHandler> g_handler;

bool Exists(const std::u16string& path) {
    return PathNameTaken(path);
}

std::u16string LastComponent(const std::u16string& path) {
    const std::size_t slash = path.find_last_of(u'/');
    return slash == std::u16string::npos ? path : path.substr(slash + 1);
}

} // namespace

FileDialogHandler SetFileDialogHandler(FileDialogHandler handler) {
    return g_handler.Set(std::move(handler));
}

std::u16string WithDefaultExtension(const std::u16string& path, const std::u16string& extension) {
    if (extension.empty() || path.empty())
        return path;
    const std::size_t slash = path.find_last_of(u'/');
    const std::size_t dot = path.find_last_of(u'.');
    const bool hasExtension = dot != std::u16string::npos &&
                              (slash == std::u16string::npos || dot > slash + 1) &&
                              dot + 1 < path.size();
    return hasExtension ? path : path + u"." + extension;
}

bool AskFilePath(const FileDialogRequest& request, std::u16string& chosen) {
    const FileDialogHandler handler = g_handler.Get();
    if (!handler)
        return false;
    const bool completes =
        request.kind == FileDialogRequest::Kind::SaveFile && !request.defaultExtension.empty();
    FileDialogRequest shown = request;
    // A dialog asked for without a title gets the one the system's own dialogs carry then;
    // without any, a window manager shows "Untitled".
    if (shown.title.empty() && request.kind == FileDialogRequest::Kind::OpenFile)
        shown.title = kOpenDialogTitle;
    if (shown.title.empty() && request.kind == FileDialogRequest::Kind::SaveFile)
        shown.title = kSaveDialogTitle;
    for (;;) {
        if (!handler(shown, chosen))
            return false;
        if (!completes || chosen.empty())
            return true;
        const std::u16string completed = WithDefaultExtension(chosen, request.defaultExtension);
        // The dialog asked about the name it returned; the completed one it never saw.
        if (completed != chosen && request.overwritePrompt && Exists(completed) &&
            ShowMessageBox(request.owner, LastComponent(completed) + kReplaceQuestion,
                           kApplicationTitle, MB_YESNO | MB_ICONWARNING) != IDYES) {
            shown.initialPath = chosen; // the dialog comes back with the name the user gave
            continue;
        }
        chosen = completed;
        return true;
    }
}

} // namespace qolm
