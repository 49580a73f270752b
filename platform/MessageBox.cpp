#include "platform/MessageBox.h"

#include "platform/ProductName.h"

#include <cstdio>
#include <mutex>

const char16_t kApplicationTitle[] = u"" QOLM_PRODUCT_NAME u"(Demo)";

namespace {

std::mutex g_handlerMutex;
MessageBoxHandler g_handler;
MessageBoxWhileHandler g_whileHandler;

std::string Narrow(const std::u16string& text) {
    // Diagnostic output only: replace what is not ASCII.
    std::string out;
    out.reserve(text.size());
    for (char16_t c : text)
        out.push_back(c < 0x80 ? static_cast<char>(c) : '?');
    return out;
}

int DefaultHandler(void*, const std::u16string& text, const std::u16string& caption,
                   unsigned type) {
    std::fprintf(stderr, "[%s] %s\n", Narrow(caption).c_str(), Narrow(text).c_str());
    return (type & 0xF) == MB_YESNO ? IDNO : IDOK;
}

} // namespace

MessageBoxHandler SetMessageBoxHandler(MessageBoxHandler handler) {
    std::lock_guard<std::mutex> lock(g_handlerMutex);
    MessageBoxHandler previous = std::move(g_handler);
    g_handler = std::move(handler);
    return previous;
}

int ShowMessageBox(void* owner, const std::u16string& text, const std::u16string& caption,
                   unsigned type) {
    MessageBoxHandler handler;
    {
        std::lock_guard<std::mutex> lock(g_handlerMutex);
        handler = g_handler;
    }
    return handler ? handler(owner, text, caption, type)
                   : DefaultHandler(owner, text, caption, type);
}

MessageBoxWhileHandler SetMessageBoxWhileHandler(MessageBoxWhileHandler handler) {
    std::lock_guard<std::mutex> lock(g_handlerMutex);
    MessageBoxWhileHandler previous = std::move(g_whileHandler);
    g_whileHandler = std::move(handler);
    return previous;
}

int ShowMessageBoxWhile(void* owner, const std::u16string& text, const std::u16string& caption,
                        unsigned type, const std::function<bool()>& holds) {
    MessageBoxWhileHandler handler;
    {
        std::lock_guard<std::mutex> lock(g_handlerMutex);
        handler = g_whileHandler;
    }
    if (handler)
        return handler(owner, text, caption, type, holds);
    if (!holds())
        return IDCANCEL;
    const int answer = ShowMessageBox(owner, text, caption, type);
    return holds() ? answer : IDCANCEL;
}

int AppMessageBox(const std::u16string& text, unsigned type) {
    return ShowMessageBox(nullptr, text, kApplicationTitle, type);
}
