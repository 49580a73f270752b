// The readers under test work on files: each fuzz input is written to one temporary file, made
// once per process in the user's temporary folder and removed at exit.
#pragma once

#include <cstdint>
#include <cstdlib>
#include <fcntl.h>
#include <string>
#include <unistd.h>

inline const std::string& FuzzInputPath() {
    static const std::string path = [] {
        const char* dir = std::getenv("TMPDIR");
        std::string pattern = std::string(dir && *dir ? dir : "/tmp") + "/qolm-fuzz-XXXXXX";
        const int fd = mkstemp(pattern.data());
        if (fd < 0)
            std::abort();
        close(fd);
        std::atexit([] { unlink(FuzzInputPath().c_str()); });
        return pattern;
    }();
    return path;
}

// Makes the input file hold size bytes of data at offset at; the zeros before them stay a hole.
inline void WriteFuzzInput(const std::uint8_t* data, std::size_t size, off_t at = 0) {
    const int fd = open(FuzzInputPath().c_str(), O_WRONLY | O_TRUNC);
    if (fd < 0 || ftruncate(fd, at) != 0 ||
        (size > 0 && pwrite(fd, data, size, at) != static_cast<ssize_t>(size)))
        std::abort();
    close(fd);
}
