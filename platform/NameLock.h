// A name held by one process of the machine at a time, for as long as it keeps the holder open.
//
// The name is a Unix socket address in the abstract namespace. Binding fails with "address in
// use" while another process holds the name, and the kernel lets the name go when its holder is
// closed or the process ends, also after a crash, so no stale lock file can block a later start.
#pragma once

#include "platform/FolderHandle.h"

#include <cstddef>
#include <string>

// The bytes of a name that count: a socket address holds 108 bytes of path, and the first marks
// the abstract namespace.
constexpr std::size_t kLockNameBytes = 107;

enum class NameLock { kHeld, kHeldElsewhere, kFailed };

// Takes `name` (bytes; cut to its first kLockNameBytes). kHeld: `holder` is open and
// keeps the name until it is closed. kHeldElsewhere: another holder has it (in this process or
// another). kFailed: `error` is the system's error number.
NameLock LockName(const std::string& name, CFd& holder, int& error);
