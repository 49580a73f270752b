// Fuzz target: reading a snapshot file the way the load does (path, count, records) on arbitrary
// bytes. No read may pass the file, and no length or count may make the reader take more than the
// file holds. The reader is part of the program's library, which also holds the windows; its one
// source file needs neither, so it is built in here.
#include "app/SnapshotFile.cpp"

#include <cstdint>
#include <cstdlib>
#include <fcntl.h>
#include <string>
#include <unistd.h>

namespace {

const std::string& InputPath() {
    static const std::string path = [] {
        const char* dir = std::getenv("TMPDIR");
        std::string pattern = std::string(dir && *dir ? dir : "/tmp") + "/fuzz_snapshot-XXXXXX";
        const int fd = mkstemp(pattern.data());
        if (fd < 0)
            std::abort();
        close(fd);
        std::atexit([] { unlink(InputPath().c_str()); });
        return pattern;
    }();
    return path;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const int fd = open(InputPath().c_str(), O_WRONLY | O_TRUNC);
    if (fd < 0 || (size > 0 && write(fd, data, size) != static_cast<ssize_t>(size)))
        std::abort();
    close(fd);

    CFile file;
    if (!file.Open(InputPath(), CFile::modeRead))
        std::abort();
    qolm::CSnapshotReader reader(file);
    std::u16string path;
    std::uint64_t count = 0;
    std::uint64_t taken = 0;
    if (reader.ReadPath(path) && reader.ReadEntryCount(count)) {
        // Each record takes at least its fixed part of the bytes that were left.
        if (count > size / qolm::kSnapshotRecordFixedSize)
            std::abort();
        OlmArchiveEntry entry;
        for (std::uint64_t i = 0; i < count && reader.ReadEntry(entry); ++i) {
            taken += qolm::kSnapshotRecordFixedSize + 2 * entry.Name.size();
            if (taken > size)
                std::abort();
        }
    }
    if (2 * path.size() > size)
        std::abort();
    return 0;
}
