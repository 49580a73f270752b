// One running instance per machine: a named lock held for the whole life of the process.
//
// The lock is a Unix socket bound to the name in the abstract namespace. Binding fails with
// "address in use" while another process holds the name, and the kernel releases the name when
// the holder ends, also after a crash, so no stale lock file can block a later start.
#pragma once

#include <cstdint>
#include <string>

// "Global\{QUILLMORNOLMTOPSTRECV1.0_EXE_RUNNING1}"
extern const char16_t kSingleInstanceMutexName[];

class SingleInstanceGuard {
  public:
    // The error code that means the name is already held by someone.
    static constexpr std::uint32_t kErrorAlreadyExists = 183;

    explicit SingleInstanceGuard(const std::u16string& name);
    ~SingleInstanceGuard();
    SingleInstanceGuard(const SingleInstanceGuard&) = delete;
    SingleInstanceGuard& operator=(const SingleInstanceGuard&) = delete;

    bool AlreadyRunning() const { return m_dwCreateError == kErrorAlreadyExists; }

  private:
    // 0 when the name was taken here; kErrorAlreadyExists when another process holds it; else
    // the system's error number (the start-up then goes on as for a first instance).
    std::uint32_t m_dwCreateError = 0;
    int m_hMutex = -1; // the bound socket, -1 when none
};
