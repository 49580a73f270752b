// Fuzz target: reading a snapshot file the way the load does (path, count, records) on arbitrary
// bytes. No read may pass the file, and no length or count may make the reader take more than the
// file holds.
#include "app/SnapshotFile.h"
#include "platform/File.h"
#include "tests/fuzz/FuzzInputFile.h"

#include <cstdint>
#include <cstdlib>
#include <fcntl.h>
#include <string>
#include <unistd.h>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    WriteFuzzInput(data, size);

    CFile file;
    if (!file.Open(FuzzInputPath(), CFile::modeRead))
        std::abort();
    qolm::CSnapshotReader reader(file);
    std::u16string path;
    std::uint64_t count = 0;
    std::uint64_t taken = 0;
    if (reader.ReadPath(path) && reader.ReadEntryCount(count)) {
        // Each record takes at least its fixed part of the bytes that were left.
        if (count > size / qolm::kSnapshotRecordFixedSize)
            std::abort();
        COlmNamePool names;
        OlmArchiveEntry entry;
        for (std::uint64_t i = 0; i < count && reader.ReadEntry(entry, names); ++i) {
            taken += qolm::kSnapshotRecordFixedSize + 2 * entry.Name.size();
            if (taken > size)
                std::abort();
        }
    }
    if (2 * path.size() > size)
        std::abort();
    return 0;
}
