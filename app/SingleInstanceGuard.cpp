#include "app/SingleInstanceGuard.h"

#include "platform/TextConv.h"

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstddef>
#include <cstring>

const char16_t kSingleInstanceMutexName[] = u"Global\\{QUILLMORNOLMTOPSTRECV1.0_EXE_RUNNING1}";

SingleInstanceGuard::SingleInstanceGuard(const std::u16string& name) {
    const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) {
        m_dwCreateError = static_cast<std::uint32_t>(errno);
        return;
    }
    sockaddr_un address;
    std::memset(&address, 0, sizeof address);
    address.sun_family = AF_UNIX;
    // Abstract namespace: a leading NUL, then the name's bytes (cut to what the address holds).
    const std::string bytes = Utf16ToUtf8(name);
    const size_t length = std::min(bytes.size(), sizeof address.sun_path - 1);
    std::memcpy(address.sun_path + 1, bytes.data(), length);
    const socklen_t size = static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + 1 + length);
    if (bind(fd, reinterpret_cast<const sockaddr*>(&address), size) != 0) {
        m_dwCreateError =
            errno == EADDRINUSE ? kErrorAlreadyExists : static_cast<std::uint32_t>(errno);
        close(fd);
        return;
    }
    m_hMutex = fd;
}

SingleInstanceGuard::~SingleInstanceGuard() {
    if (m_hMutex >= 0) {
        close(m_hMutex);
        m_hMutex = -1;
    }
}
