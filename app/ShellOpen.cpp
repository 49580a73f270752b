#include "app/ShellOpen.h"

#include "platform/TextConv.h"

#include <cstdio>
#include <mutex>

namespace qolm {

namespace {

std::mutex g_mutex;
ShellOpenHandler g_handler;

} // namespace

ShellOpenHandler SetShellOpenHandler(ShellOpenHandler handler) {
    std::lock_guard<std::mutex> lock(g_mutex);
    ShellOpenHandler previous = std::move(g_handler);
    g_handler = std::move(handler);
    return previous;
}

bool ShellOpen(void* owner, const std::u16string& target) {
    ShellOpenHandler handler;
    {
        std::lock_guard<std::mutex> lock(g_mutex);
        handler = g_handler;
    }
    if (handler)
        return handler(owner, target);
    std::fprintf(stderr, "[open] %s\n", Utf16ToUtf8(target).c_str());
    return false;
}

} // namespace qolm
