/*
 * Takes a machine-wide name by binding a Unix stream socket to it in the abstract namespace. Only
 * a successful bind moves the socket into `holder`; on any failure CFd closes it and `holder` is
 * left as it was.
 */
#include "platform/NameLock.h"

#include <sys/socket.h>
#include <sys/un.h>

#include <algorithm>
#include <cerrno>
#include <cstddef>
#include <cstring>
#include <utility>

static_assert(kLockNameBytes == sizeof(sockaddr_un::sun_path) - 1);

NameLock LockName(const std::string& name, CFd& holder, int& error) {
    CFd socketFd(socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0));
    if (!socketFd) {
        error = errno;
        return NameLock::kFailed;
    }
    sockaddr_un address;
    std::memset(&address, 0, sizeof address);
    address.sun_family = AF_UNIX;
    // Abstract namespace: a leading NUL, then the name's bytes (cut to what the address holds).
    const std::size_t length = std::min(name.size(), kLockNameBytes);
    std::memcpy(address.sun_path + 1, name.data(), length);
    // The length counts only the leading NUL and the copied bytes, not the zero padding after
    // them, so a 3-byte name gives offsetof(sun_path) + 4.
    const socklen_t size = static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + 1 + length);
    if (bind(socketFd.Get(), reinterpret_cast<const sockaddr*>(&address), size) != 0) {
        error = errno;
        return error == EADDRINUSE ? NameLock::kHeldElsewhere : NameLock::kFailed;
    }
    holder = std::move(socketFd);
    return NameLock::kHeld;
}
