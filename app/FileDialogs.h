// Open-file, save-file and folder dialogs behind one replaceable function. The program installs
// a handler that shows the toolkit's dialogs on the interface thread (also when asked from a
// worker); tests install one that answers with a path, since native dialogs cannot be driven.
#pragma once

#include <functional>
#include <string>

namespace qolm {

struct FileDialogRequest {
    enum class Kind { OpenFile, SaveFile, Folder };
    Kind kind = Kind::OpenFile;
    void* owner = nullptr;       // opaque window of the window layer, or null
    std::u16string title;        // empty: "Open" or "Save As", as the kind says
    std::u16string initialPath;  // folder, or file for the save dialog
    std::u16string filter;       // "Description (*.ext)|*.ext|..."; unused for folders
    bool overwritePrompt = true; // save dialog only
    // Save dialog only, without the dot: appended to a chosen name that has no extension of its
    // own. A file of the name so made is replaced only after the user confirmed it, as the
    // dialog's own prompt does for the name it returned.
    std::u16string defaultExtension;
};

// Returns true and sets `chosen` when the user chose; false on Cancel.
using FileDialogHandler = std::function<bool(const FileDialogRequest&, std::u16string& chosen)>;

// Replaces the handler and returns the previous one. An empty handler restores the default,
// which answers Cancel.
FileDialogHandler SetFileDialogHandler(FileDialogHandler handler);

// Runs the dialog through the handler. For a save dialog with a default extension, `chosen` is
// the completed name; when completing it named an existing file and overwritePrompt is set, the
// user is asked kReplaceQuestion (Yes/No); No brings the dialog back.
bool AskFilePath(const FileDialogRequest& request, std::u16string& chosen);

// path with "." + extension appended when its last component has no extension of its own.
std::u16string WithDefaultExtension(const std::u16string& path, const std::u16string& extension);

// The titles of an open-file and a save-file dialog asked for without one.
extern const char16_t kOpenDialogTitle[];
extern const char16_t kSaveDialogTitle[];

} // namespace qolm
