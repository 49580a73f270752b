/*
 * Turns an archive scan into snapshot bytes and back. WriteSnapshot builds the path, the count and
 * each record into one buffer and passes it to the write callback in pieces. CSnapshotReader pulls
 * bytes through a 64 KB buffer, and every length and count is checked against the bytes left
 * before anything is allocated. The first failure sticks, so every later Read* returns false; the
 * fields must be read in file order: ReadPath, ReadEntryCount, then ReadEntry once per record.
 * LeaveOutEntriesNotInArchive then prunes a loaded entry list against the archive's own headers.
 */
#include "app/SnapshotFile.h"

#include "app/Utf16LeBytes.h"
#include "olm/OlmZipReader.h"
#include "platform/File.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <numeric>
#include <string_view>
#include <utility>

namespace qolm {

namespace {

// Take refills its buffer from the file in blocks of this size once the bytes already buffered
// have all been handed out.
constexpr std::size_t kReadBlock = 64 * 1024;

// Low byte first: 0x01020304 is appended as 04 03 02 01.
void PutU32(std::string& out, std::uint32_t value) {
    for (int i = 0; i < 4; ++i)
        out.push_back(static_cast<char>((value >> (8 * i)) & 0xFF));
}

void PutU64(std::string& out, std::uint64_t value) {
    for (int i = 0; i < 8; ++i)
        out.push_back(static_cast<char>((value >> (8 * i)) & 0xFF));
}

// A text of more than UINT32_MAX / 2 units would wrap 2 * size: 0x80000000 units are 2^32 bytes.
// The throw comes before PutU32, so nothing of that text reaches the output.
std::uint32_t TextByteLength(std::u16string_view text) {
    if (text.size() > std::numeric_limits<std::uint32_t>::max() / 2)
        throw CFileException(CFileException::invalidData, 0, std::string(),
                             "snapshot text too long for its length field");
    return static_cast<std::uint32_t>(2 * text.size());
}

void PutText(std::string& out, std::u16string_view text) {
    PutU32(out, TextByteLength(text));
    AppendUtf16Le(out, text);
}

} // namespace

void WriteSnapshot(const std::u16string& olmPath, const std::vector<OlmArchiveEntry>& entries,
                   const SnapshotWriteFn& write) {
    // Bytes gather here and are flushed once at least kSnapshotWriteChunk have built up, so the
    // path and the count go out with the first records.
    std::string pending;
    PutText(pending, olmPath);
    PutU64(pending, static_cast<std::uint64_t>(entries.size()));
    for (const OlmArchiveEntry& entry : entries) {
        PutU64(pending, entry.DataOffset);
        PutU64(pending, entry.CompressedSize);
        PutU64(pending, entry.UncompressedSize);
        PutText(pending, entry.Name);
        if (pending.size() >= kSnapshotWriteChunk) {
            write(pending.data(), pending.size());
            pending.clear();
        }
    }
    if (!pending.empty())
        write(pending.data(), pending.size());
}

CSnapshotReader::CSnapshotReader(CFile& file) : m_file(file) {
    try {
        const std::uint64_t length = file.GetLength();
        const std::uint64_t position = file.GetPosition();
        // Measured from the current position, so the reader starts wherever the caller left the
        // file; a position past the end leaves 0 bytes. A failing length query marks ReadError,
        // and every later read then returns false.
        m_nLength = length > position ? length - position : 0;
    } catch (const CFileException&) {
        m_failure = Failure::ReadError;
    }
}

// Only the first failure is kept, so a later one cannot hide the cause. It always returns false,
// so callers can return Fail(...) directly.
bool CSnapshotReader::Fail(Failure failure) {
    if (m_failure == Failure::None)
        m_failure = failure;
    return false;
}

bool CSnapshotReader::Take(void* out, std::size_t size, Failure whenShort) {
    if (m_failure != Failure::None)
        return false;
    // Checked against the length taken at construction before any copy, so a cut field fails as
    // whenShort instead of reading a partial value.
    if (size > BytesLeft())
        return Fail(whenShort);
    auto* dest = static_cast<unsigned char*>(out);
    while (size > 0) {
        if (m_nBufferPos == m_Buffer.size()) {
            m_Buffer.resize(kReadBlock);
            std::size_t got = 0;
            try {
                got = m_file.Read(m_Buffer.data(), m_Buffer.size());
            } catch (const CFileException&) {
                m_Buffer.clear();
                m_nBufferPos = 0;
                return Fail(Failure::ReadError);
            }
            m_Buffer.resize(got);
            m_nBufferPos = 0;
            // The file became shorter than it was when the load began.
            if (got == 0)
                return Fail(whenShort);
        }
        // Bounded by what the buffer still holds: with 4 bytes buffered and 10 wanted, 4 are
        // copied, the buffer is refilled, and then the other 6 are copied.
        const std::size_t part = std::min(size, m_Buffer.size() - m_nBufferPos);
        std::memcpy(dest, m_Buffer.data() + m_nBufferPos, part);
        m_nBufferPos += part;
        m_nConsumed += part;
        dest += part;
        size -= part;
    }
    return true;
}

template <typename T> bool CSnapshotReader::TakeLittleEndian(T& value) {
    unsigned char bytes[sizeof(T)];
    if (!Take(bytes, sizeof bytes, Failure::Truncated))
        return false;
    value = 0;
    // Built from the last byte to the first: bytes 04 03 02 01 give 0x01020304.
    for (std::size_t i = sizeof(T); i-- > 0;)
        value = static_cast<T>((value << 8) | bytes[i]);
    return true;
}

bool CSnapshotReader::TakeU32(std::uint32_t& value) {
    return TakeLittleEndian(value);
}

bool CSnapshotReader::TakeU64(std::uint64_t& value) {
    return TakeLittleEndian(value);
}

bool CSnapshotReader::CheckTextLength(std::uint32_t byteLength) {
    if (m_failure != Failure::None)
        return false;
    // Checked before the allocation: a damaged length must not decide how much memory is taken.
    if (byteLength > BytesLeft())
        return Fail(Failure::BadLength);
    return true;
}

bool CSnapshotReader::TakeText(std::uint32_t byteLength, char16_t* text, std::size_t& length) {
    // The bytes are read into the units' own place and turned into units there: unit i is made
    // of bytes 2i and 2i + 1, which lie where it goes. An odd length leaves a last half unit,
    // whose high byte stays zero.
    const std::size_t units = TextUnits(byteLength);
    auto* bytes = reinterpret_cast<unsigned char*>(text);
    // For an odd length, such as 3, there are 2 units; byte 3 is zeroed because Take fills only
    // bytes 0 to 2.
    if (units > 0)
        bytes[2 * units - 1] = 0;
    if (!Take(bytes, byteLength, Failure::BadLength))
        return false;
    for (std::size_t i = 0; i < units; ++i)
        text[i] = static_cast<char16_t>(bytes[2 * i] | bytes[2 * i + 1] << 8);
    // The text is cut at its first U+0000: "ab\0c" keeps a length of 2.
    length = std::u16string_view(text, units).find(u'\0');
    if (length == std::u16string_view::npos)
        length = units;
    return true;
}

bool CSnapshotReader::ReadPath(std::u16string& path) {
    std::uint32_t byteLength = 0;
    if (!TakeU32(byteLength) || !CheckTextLength(byteLength))
        return false;
    // This allocation happens only after CheckTextLength, so its size is bounded by the bytes left
    // in the file.
    std::u16string text(TextUnits(byteLength), u'\0');
    std::size_t length = 0;
    if (!TakeText(byteLength, text.data(), length))
        return false;
    text.resize(length);
    path = std::move(text);
    return true;
}

bool CSnapshotReader::ReadEntryCount(std::uint64_t& count) {
    std::uint64_t value = 0;
    if (!TakeU64(value))
        return false;
    // Each record takes at least 28 bytes, so with 280 bytes left at most 10 records fit. Dividing
    // avoids the overflow that value * 28 could cause.
    if (value > BytesLeft() / kSnapshotRecordFixedSize)
        return Fail(Failure::BadCount);
    count = value;
    return true;
}

bool CSnapshotReader::ReadEntry(OlmArchiveEntry& entry, COlmNamePool& names) {
    std::uint64_t dataOffset = 0, compressedSize = 0, uncompressedSize = 0;
    std::uint32_t nameLength = 0;
    std::size_t kept = 0;
    if (!TakeU64(dataOffset) || !TakeU64(compressedSize) || !TakeU64(uncompressedSize) ||
        !TakeU32(nameLength) || !CheckTextLength(nameLength))
        return false;
    // Checked before the pool is asked for room, so an overlong name never makes the pool grow.
    if (TextUnits(nameLength) > kMaxEntryNameLength)
        return Fail(Failure::LongName);
    if (!TakeText(nameLength, names.Room(TextUnits(nameLength)), kept))
        return false;
    // The fields are filled only after every read has succeeded, so a failed record leaves entry
    // as it was.
    entry.DataOffset = dataOffset;
    entry.CompressedSize = compressedSize;
    entry.UncompressedSize = uncompressedSize;
    entry.Name = names.Keep(kept);
    return true;
}

std::size_t LeaveOutEntriesNotInArchive(COlmZipReader& zip) {
    std::vector<OlmArchiveEntry>& entries = zip.m_Entries;
    // Looked for in the order of their data, so that the reads go through the file forward.
    std::vector<std::size_t> order(entries.size());
    std::iota(order.begin(), order.end(), std::size_t{0});
    // A stable sort: entries with equal data offsets keep their list order.
    std::stable_sort(order.begin(), order.end(), [&entries](std::size_t a, std::size_t b) {
        return entries[a].DataOffset < entries[b].DataOffset;
    });
    struct Found {
        OlmMemberSpan span;
        std::size_t index;
    };
    std::vector<Found> found;
    found.reserve(entries.size());
    for (const std::size_t index : order) {
        OlmMemberSpan span;
        if (zip.FindHeaderOf(entries[index], span))
            found.push_back({span, index});
    }
    // Members follow one another in the file: one whose header begins before the member kept
    // last has ended lies within it, and was never a member of its own to a scan.
    std::stable_sort(found.begin(), found.end(), [](const Found& a, const Found& b) {
        return a.span.headerOffset < b.span.headerOffset;
    });
    std::vector<bool> keep(entries.size(), false);
    std::uint64_t keptEnd = 0;
    for (const Found& member : found) {
        if (member.span.headerOffset < keptEnd)
            continue;
        keep[member.index] = true;
        keptEnd = member.span.end;
    }
    std::size_t kept = 0;
    // The list is compacted in place, keeping the original order; kept never passes i, so no entry
    // is overwritten before it is read.
    for (std::size_t i = 0; i < entries.size(); ++i)
        if (keep[i])
            entries[kept++] = entries[i];
    const std::size_t leftOut = entries.size() - kept;
    entries.resize(kept);
    return leftOut;
}

} // namespace qolm
