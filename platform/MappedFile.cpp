/*
 * Maps a regular file read-only and private, and keeps its address, its length and whether there
 * is a mapping to release. Map releases any earlier mapping before it checks the new file, and the
 * destructor releases the last one.
 */
#include "platform/MappedFile.h"

#include <sys/mman.h>
#include <sys/stat.h>

CMappedFile::~CMappedFile() {
    Unmap();
}

bool CMappedFile::Map(int fd, std::uint64_t maxSize) {
    Unmap();
    struct stat st {};
    if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) ||
        static_cast<std::uint64_t>(st.st_size) > maxSize)
        return false;
    const std::size_t size = static_cast<std::size_t>(st.st_size);
    if (size == 0) {
        // The system maps no empty range: no bytes, at an address that is not null.
        m_data = "";
        return true;
    }
    void* mapped = mmap(nullptr, size, PROT_READ, MAP_PRIVATE, fd, 0);
    if (mapped == MAP_FAILED)
        return false;
    m_data = static_cast<const char*>(mapped);
    m_size = size;
    m_mapped = true;
    return true;
}

void CMappedFile::Unmap() {
    // Only a real mapping goes to munmap; the empty-file literal has m_mapped false and is only
    // forgotten.
    if (m_mapped)
        munmap(const_cast<char*>(m_data), m_size);
    m_data = nullptr;
    m_size = 0;
    m_mapped = false;
}
