/*
 * Asks for a save path and keeps it in two fixed buffers. The NUL-separated filter list is turned
 * into the dialog's pipe form, and the dialog confirms before replacing a file. The full path and
 * the part after its last slash are then copied in.
 */
#include "app/SaveFilePrompt.h"

#include "app/FileDialogs.h"

#include <algorithm>

namespace {

// A filter list of "description\0pattern\0...\0" in the dialog interface's "a|b|c|d" form.
std::u16string FilterListToDialogFilter(const char16_t* filter) {
    std::u16string out;
    if (filter == nullptr)
        return out;
    // Each part runs to its NUL and the list ends at an empty part; "Text Files (*.TXT)\0*.txt\0"
    // becomes "Text Files (*.TXT)|*.txt".
    for (const char16_t* part = filter; *part != u'\0';) {
        const std::u16string text(part);
        if (!out.empty())
            out += u'|';
        out += text;
        part += text.size() + 1;
    }
    return out;
}

} // namespace

CSaveFilePrompt::CSaveFilePrompt() {
    std::fill(std::begin(m_szFileName), std::end(m_szFileName), u'\0');
    std::fill(std::begin(m_szFileTitle), std::end(m_szFileTitle), u'\0');
}

int CSaveFilePrompt::ChooseSaveFile(const char16_t* filter, const char16_t* defaultExtension,
                                    const char16_t* title) {
    // Cleared on every call, so a refused choice leaves both buffers empty and a copied path keeps
    // a trailing NUL.
    std::fill(std::begin(m_szFileName), std::end(m_szFileName), u'\0');
    std::fill(std::begin(m_szFileTitle), std::end(m_szFileTitle), u'\0');

    qolm::FileDialogRequest request;
    request.kind = qolm::FileDialogRequest::Kind::SaveFile;
    request.owner = nullptr;
    request.title = title ? title : u"";
    request.filter = FilterListToDialogFilter(filter);
    request.overwritePrompt = true;
    request.defaultExtension = defaultExtension ? defaultExtension : u"";
    std::u16string chosen;
    if (!qolm::AskFilePath(request, chosen) || chosen.empty())
        return 0;
    // At most kMaxPath - 1 characters, so the cleared last slot stays NUL.
    if (chosen.size() >= kMaxPath)
        return 0;
    std::copy(chosen.begin(), chosen.end(), m_szFileName);
    // The title is what follows the last '/'; a path without one is its own title.
    const std::size_t slash = chosen.find_last_of(u'/');
    const std::u16string name = slash == std::u16string::npos ? chosen : chosen.substr(slash + 1);
    std::copy(name.begin(), name.end(), m_szFileTitle);
    return 1;
}
