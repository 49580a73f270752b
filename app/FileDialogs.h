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
    void* owner = nullptr; // opaque window of the window layer, or null
    std::u16string title;
    std::u16string initialPath;  // folder, or file for the save dialog
    std::u16string filter;       // "Description (*.ext)|*.ext|..."; unused for folders
    bool overwritePrompt = true; // save dialog only
};

// Returns true and sets `chosen` when the user chose; false on Cancel.
using FileDialogHandler = std::function<bool(const FileDialogRequest&, std::u16string& chosen)>;

// Replaces the handler and returns the previous one. An empty handler restores the default,
// which answers Cancel.
FileDialogHandler SetFileDialogHandler(FileDialogHandler handler);

bool AskFilePath(const FileDialogRequest& request, std::u16string& chosen);

} // namespace qolm
