/*
 * Takes the named lock when constructed and keeps it, or the reason it was not taken, until
 * destruction closes the descriptor and frees the name.
 */
#include "app/SingleInstanceGuard.h"

#include "platform/FolderHandle.h"
#include "platform/NameLock.h"
#include "platform/TextConv.h"

#include <utility>

const char16_t kSingleInstanceMutexName[] = u"Global\\{QUILLMORNOLMTOPSTRECV1.0_EXE_RUNNING1}";

SingleInstanceGuard::SingleInstanceGuard(const std::u16string& name) {
    CFd holder;
    int error = 0;
    switch (LockName(Utf16ToUtf8(name), holder, error)) {
    case NameLock::kHeld:
        // Released from holder, whose destructor would otherwise close the socket and free the
        // name at once.
        m_hMutex = holder.Release();
        break;
    case NameLock::kHeldElsewhere:
        m_dwCreateError = kErrorAlreadyExists;
        break;
    case NameLock::kFailed:
        m_dwCreateError = static_cast<std::uint32_t>(error);
        break;
    }
}

SingleInstanceGuard::~SingleInstanceGuard() {
    const CFd holder(std::exchange(m_hMutex, -1)); // closed here, which lets the name go
}
