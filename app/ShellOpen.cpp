/*
 * Sends each open request to one process-wide replaceable handler; when none is set, the request
 * is only written to stderr as UTF-8 and answered false, so nothing is launched.
 */
#include "app/ShellOpen.h"

#include "platform/ReplaceableHandler.h"
#include "platform/TextConv.h"

#include <cstdio>

namespace qolm {

namespace {

CReplaceableHandler<ShellOpenHandler> g_handler;

} // namespace

ShellOpenHandler SetShellOpenHandler(ShellOpenHandler handler) {
    return g_handler.Set(std::move(handler));
}

bool ShellOpen(void* owner, const std::u16string& target) {
    if (const ShellOpenHandler handler = g_handler.Get())
        return handler(owner, target);
    std::fprintf(stderr, "[open] %s\n", Utf16ToUtf8(target).c_str());
    return false;
}

} // namespace qolm
