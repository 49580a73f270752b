#include "app/FileDialogs.h"

#include <mutex>

namespace qolm {

namespace {

std::mutex g_mutex;
FileDialogHandler g_handler;

} // namespace

FileDialogHandler SetFileDialogHandler(FileDialogHandler handler) {
    std::lock_guard<std::mutex> lock(g_mutex);
    FileDialogHandler previous = std::move(g_handler);
    g_handler = std::move(handler);
    return previous;
}

bool AskFilePath(const FileDialogRequest& request, std::u16string& chosen) {
    FileDialogHandler handler;
    {
        std::lock_guard<std::mutex> lock(g_mutex);
        handler = g_handler;
    }
    return handler ? handler(request, chosen) : false;
}

} // namespace qolm
