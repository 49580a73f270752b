/*
 * Keeps two process-wide replaceable handlers, one for plain boxes and one for boxes tied to a
 * state that may pass. When no handler is installed, a box is written to stderr. The default for
 * the second kind goes through ShowMessageBox, so it uses whatever plain handler is installed.
 */
#include "platform/MessageBox.h"

#include "platform/ProductName.h"
#include "platform/ReplaceableHandler.h"

#include <cstdio>

const char16_t kApplicationTitle[] = u"" QOLM_PRODUCT_NAME u"(Demo)";

namespace {

qolm::CReplaceableHandler<MessageBoxHandler> g_handler;
qolm::CReplaceableHandler<MessageBoxWhileHandler> g_whileHandler;

std::string Narrow(const std::u16string& text) {
    // Diagnostic output only: replace what is not ASCII.
    std::string out;
    out.reserve(text.size());
    // Each UTF-16 unit is replaced alone, so a surrogate pair becomes two question marks.
    for (char16_t c : text)
        out.push_back(c < 0x80 ? static_cast<char>(c) : '?');
    return out;
}

int DefaultHandler(void*, const std::u16string& text, const std::u16string& caption,
                   unsigned type) {
    std::fprintf(stderr, "[%s] %s\n", Narrow(caption).c_str(), Narrow(text).c_str());
    // The low four bits hold the button set: MB_YESNO | MB_ICONQUESTION (0x24) masks to 0x4 and
    // answers IDNO.
    return (type & 0xF) == MB_YESNO ? IDNO : IDOK;
}

} // namespace

MessageBoxHandler SetMessageBoxHandler(MessageBoxHandler handler) {
    return g_handler.Set(std::move(handler));
}

int ShowMessageBox(void* owner, const std::u16string& text, const std::u16string& caption,
                   unsigned type) {
    const MessageBoxHandler handler = g_handler.Get();
    return handler ? handler(owner, text, caption, type)
                   : DefaultHandler(owner, text, caption, type);
}

MessageBoxWhileHandler SetMessageBoxWhileHandler(MessageBoxWhileHandler handler) {
    return g_whileHandler.Set(std::move(handler));
}

int ShowMessageBoxWhile(void* owner, const std::u16string& text, const std::u16string& caption,
                        unsigned type, const std::function<bool()>& holds) {
    const MessageBoxWhileHandler handler = g_whileHandler.Get();
    if (handler)
        return handler(owner, text, caption, type, holds);
    if (!holds())
        return IDCANCEL;
    const int answer = ShowMessageBox(owner, text, caption, type);
    // `holds` is asked again after the box returns, because the state may have passed while the
    // box was shown.
    return holds() ? answer : IDCANCEL;
}
