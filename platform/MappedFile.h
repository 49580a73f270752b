// A regular file's bytes seen in memory, read-only, without copying them: the system reads each
// page when it is first looked at. For a file read once from start to end whose bytes are mostly
// looked at and then let go.
#pragma once

#include <cstddef>
#include <cstdint>

class CMappedFile {
  public:
    CMappedFile() = default;
    ~CMappedFile();
    CMappedFile(const CMappedFile&) = delete;
    CMappedFile& operator=(const CMappedFile&) = delete;

    // Maps the whole of the open file `fd` when it is a regular file of at most `maxSize` bytes;
    // false for anything else (a folder, a FIFO, a larger file) and when the mapping fails. An
    // empty file maps as no bytes. What was mapped before is let go first. The descriptor may be
    // closed afterwards; the bytes stay until the mapping is let go.
    bool Map(int fd, std::uint64_t maxSize);

    // The mapped bytes: never null after a successful Map, null before.
    const char* Data() const { return m_data; }
    std::size_t Size() const { return m_size; }

  private:
    void Unmap();

    const char* m_data = nullptr;
    std::size_t m_size = 0;
    bool m_mapped = false; // m_data is a mapping to let go (not for an empty file)
};
