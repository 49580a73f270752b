// The snapshot file: an archive scan kept on disk, so that a later run can rebuild the folder tree
// and read the archive without scanning it again. Raw little-endian binary, no magic number,
// version or checksum:
//
//   u32 L, the OLM path as L bytes of UTF-16LE, u64 N, then N records of
//   u64 DataOffset, u64 CompressedSize, u64 UncompressedSize, u32 M, the name as M bytes of
//   UTF-16LE.
//
// Nothing in the file can be trusted when it is read back: every length and count is checked
// against the bytes that are left before anything is allocated or read, so a damaged or cut
// snapshot ends the load instead of reading past a buffer or asking for gigabytes; a name longer
// than the scan's own limit ends it too.
#pragma once

#include "olm/OlmArchiveEntry.h"
#include "olm/OlmNamePool.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

class CFile;
class COlmZipReader;

namespace qolm {

// The fixed part of an entry record: three 64-bit values and the 32-bit name length.
inline constexpr std::uint64_t kSnapshotRecordFixedSize = 28;
// The writer hands its bytes over in pieces of about this size.
inline constexpr std::size_t kSnapshotWriteChunk = 1 << 20;

// Receives the snapshot's bytes in order; writes all of them or throws (CFileException).
using SnapshotWriteFn = std::function<void(const void* data, std::size_t size)>;

// Writes path and entries in the snapshot layout. A path or name too long for its 32-bit length
// (over 2 GB of text) cannot come from an archive; it throws CFileException (invalidData) before
// anything of it is written.
void WriteSnapshot(const std::u16string& olmPath, const std::vector<OlmArchiveEntry>& entries,
                   const SnapshotWriteFn& write);

// Leaves out of the reader's entry list what its open archive does not hold as a scan lists it:
// an entry no local header describes (COlmZipReader::FindHeaderOf), and an entry whose member
// lies within another one kept (a header inside another member's data, or the same member named
// again), of which the one whose header comes first in the file stays. What is kept keeps its
// order. Returns how many entries were left out. Reads headers only, never a member's data;
// throws CFileException when the archive cannot be read.
std::size_t LeaveOutEntriesNotInArchive(COlmZipReader& zip);

// Reads a snapshot from an open file, from its current position to its end, in the order the
// fields lie. Each Read* answers false once the file has shown itself damaged or unreadable;
// Failure() then says which.
class CSnapshotReader {
  public:
    enum class Failure {
        None,
        Truncated, // a fixed field is cut off by the end of the file
        BadLength, // a path or name length larger than the bytes left
        BadCount,  // more records announced than the bytes left can hold
        LongName,  // a name longer than any the archive scan lists
        ReadError, // the file could not be read
    };

    explicit CSnapshotReader(CFile& file);

    // The OLM path: L bytes, cut at the first U+0000 (an odd last byte is the low half of a unit).
    bool ReadPath(std::u16string& path);
    // N, checked against the bytes left (each record takes at least 28).
    bool ReadEntryCount(std::uint64_t& count);
    // One record into entry, its name into names (cut at its first U+0000). A name longer than
    // kMaxEntryNameLength cannot come from a scan: the folder tree would nest one folder per "/"
    // of it, and a few megabytes of name would nest a million. Throws std::bad_alloc when the pool
    // cannot grow.
    bool ReadEntry(OlmArchiveEntry& entry, COlmNamePool& names);

    Failure GetFailure() const { return m_failure; }
    std::uint64_t BytesLeft() const { return m_nLength - m_nConsumed; }

  private:
    bool Take(void* out, std::size_t size, Failure whenShort);
    template <typename T> bool TakeLittleEndian(T& value);
    bool TakeU32(std::uint32_t& value);
    bool TakeU64(std::uint64_t& value);
    // Code units that a text of byteLength bytes takes.
    static std::size_t TextUnits(std::uint32_t byteLength) {
        return (static_cast<std::size_t>(byteLength) + 1) / 2;
    }
    bool CheckTextLength(std::uint32_t byteLength);
    // byteLength bytes (checked first) into text, room for TextUnits of them; length is how many
    // units come before the first U+0000.
    bool TakeText(std::uint32_t byteLength, char16_t* text, std::size_t& length);
    bool Fail(Failure failure);

    CFile& m_file;
    std::uint64_t m_nLength = 0;   // bytes from the start position to the end of the file
    std::uint64_t m_nConsumed = 0; // bytes handed out so far
    std::vector<unsigned char> m_Buffer;
    std::size_t m_nBufferPos = 0;
    Failure m_failure = Failure::None;
};

} // namespace qolm
