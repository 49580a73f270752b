#include "olm/OlmZipReader.h"

#include "platform/LargeBuffer.h"
#include "platform/WindowMessages.h"

#include <zlib.h>

#include <algorithm>
#include <cstring>
#include <iterator>
#include <memory>
#include <new>

namespace {

// The archive is read through one buffer of this size; members are skipped, never searched.
constexpr std::size_t kBlockSize = 0x100000;
// A local file header before its name and extra field.
constexpr std::size_t kHeaderSize = 30;
// A central directory record before its name, extra field and comment.
constexpr std::uint64_t kDirectoryRecordSize = 46;
// Longest name a header may claim and still count as a header; real exports stay far below.
constexpr unsigned kMaxNameLength = kMaxEntryNameLength;
// A ZIP64 extended information block with both sizes: ID, data size, uncompressed, compressed.
constexpr std::size_t kZip64BlockSize = 20;
constexpr unsigned kZip64BlockId = 0x0001;
// Extra fields of at least this length are not headers.
constexpr unsigned kMaxExtraLength = 0x7FFF;
// A data descriptor as the reader takes it: the 16 bytes before the next header.
constexpr std::size_t kDescriptorSize = 16;
// One progress message per this many bytes searched between members.
constexpr std::uint64_t kProgressStep = 10000;
// The version-needed value of the headers the export writes with ZIP64 blocks.
constexpr unsigned kZip64Version = 45;
constexpr std::uint32_t kSize32Escape = 0xFFFFFFFF;
// Deflate cannot produce more than about 1032 bytes from one compressed byte (a 258-byte match
// coded in two bits); the slack covers the block headers of a tiny stream.
constexpr std::uint64_t kMaxDeflateRatio = 1032;
constexpr std::uint64_t kDeflateSlack = 1032;
// A member's content and its terminating zero must fit a 32-bit size.
constexpr std::uint64_t kMaxUncompressedSize = 0xFFFFFFFEull;
// ReadMember's stream limit when the header's size is the only bound.
constexpr std::uint64_t kNoStreamLimit = ~std::uint64_t(0);
// Raw deflate data is fed and drained in pieces of this size.
constexpr std::size_t kInflateChunk = 16384;
// Members read one after the other are served from a window of the file this large; larger
// pieces are read straight into place.
constexpr std::size_t kReadAheadSize = 256 * 1024;
constexpr std::size_t kReadAheadLargestPiece = kReadAheadSize / 4;
// Archives from this length on are asked how many members they hold before they are scanned;
// the lists of smaller ones stay small whatever they hold.
constexpr std::uint64_t kMemberCountHintLength = 64ull << 20;
// The first block of the lists a scan fills; each later one is this many times larger.
constexpr std::size_t kFirstListCapacity = 1024;
constexpr std::size_t kListGrowth = 4;

// The ZIP records the scan reads, by their signatures (the little-endian value of their first four
// bytes) and the offsets of the fields it takes from them.
//
// A local file header ("PK\3\4"): version needed to extract, general purpose flags, method, time,
// date, CRC-32, the two 32-bit sizes, the lengths of the name and of the extra field (kHeaderSize
// bytes in all), then the name and the extra field.
const unsigned char kLocalHeaderSignature[4] = {0x50, 0x4B, 0x03, 0x04};
constexpr std::size_t kHeaderVersionAt = 4;
constexpr std::size_t kHeaderFlagsAt = 6;
constexpr std::size_t kHeaderCompressedAt = 18;
constexpr std::size_t kHeaderUncompressedAt = 22;
constexpr std::size_t kHeaderNameLengthAt = 26;
constexpr std::size_t kHeaderExtraLengthAt = 28;
// A version or flags field above this has its top bit set, which no writer sets: not a header.
constexpr unsigned kMaxHeaderVersionOrFlags = 0x7FFF;
// General purpose flag bit 3: the sizes follow the data, in a data descriptor.
constexpr unsigned kFlagSizesInDescriptor = 0x0008;
// A data descriptor as the reader takes it, the kDescriptorSize bytes that end where the next
// record begins: signature, CRC-32, compressed and uncompressed size (4 bytes each); for a member
// with a ZIP64 block, the two sizes of 8 bytes each.
constexpr std::size_t kDescriptorCompressedAt = 8;
constexpr std::size_t kDescriptorUncompressedAt = 12;
constexpr std::size_t kWideDescriptorCompressedAt = 0;
constexpr std::size_t kWideDescriptorUncompressedAt = 8;
// A data descriptor without its signature (CRC-32 and the two 32-bit sizes): the least room one
// needs after a header or after its member's data.
constexpr std::uint64_t kShortDescriptorSize = 12;
// A block of the extra field: its ID and the length of its data (2 bytes each), then the data. A
// ZIP64 block holds 8-byte sizes, uncompressed first, for the fields its header escaped.
constexpr unsigned kExtraBlockHeaderSize = 4;
constexpr std::size_t kExtraBlockLengthAt = 2;
constexpr std::size_t kZip64SizesAt = 4;
constexpr std::size_t kZip64CompressedAt = 12; // when the block holds both sizes
constexpr unsigned kZip64SizeBytes = 8;
constexpr unsigned kZip64BothSizesBytes = 2 * kZip64SizeBytes;
// The end of central directory record (kEndRecordSize bytes and a comment of up to 65,535): the
// number of members, the directory's size and its offset, each escaped to all ones when the ZIP64
// end record holds it.
constexpr std::uint32_t kEndRecordSignature = 0x06054B50; // "PK\5\6"
constexpr std::size_t kEndRecordSize = 22;
constexpr std::size_t kEndMemberCountAt = 10;
constexpr std::size_t kEndDirectorySizeAt = 12;
constexpr std::size_t kEndDirectoryOffsetAt = 16;
constexpr std::size_t kMaxEndComment = 0xFFFF;
constexpr std::uint32_t kCount16Escape = 0xFFFF;
// The ZIP64 end record locator, right before the end record: where the ZIP64 end record is.
constexpr std::uint32_t kZip64LocatorSignature = 0x07064B50; // "PK\6\7"
constexpr std::size_t kZip64LocatorSize = 20;
constexpr std::size_t kZip64LocatorRecordAt = 8;
// The ZIP64 end record, as far as the fields the scan reads: the member count, the directory's
// size and its offset, 8 bytes each.
constexpr std::uint32_t kZip64EndSignature = 0x06064B50; // "PK\6\6"
constexpr std::size_t kZip64EndSize = 56;
constexpr std::size_t kZip64EndMemberCountAt = 32;
constexpr std::size_t kZip64EndDirectorySizeAt = 40;
constexpr std::size_t kZip64EndDirectoryOffsetAt = 48;
// The first record of the central directory: what an offset the end records give must point at.
constexpr std::uint32_t kDirectoryRecordSignature = 0x02014B50; // "PK\1\2"
// How far back from the end of the file the end of the central directory can stand (its own
// record, the longest comment, and the ZIP64 locator before it).
constexpr std::size_t kEndRecordSearch = kEndRecordSize + kMaxEndComment + kZip64LocatorSize;

std::uint16_t Le16(const unsigned char* p) {
    return static_cast<std::uint16_t>(p[0] | p[1] << 8);
}

std::uint32_t Le32(const unsigned char* p) {
    return static_cast<std::uint32_t>(p[0]) | static_cast<std::uint32_t>(p[1]) << 8 |
           static_cast<std::uint32_t>(p[2]) << 16 | static_cast<std::uint32_t>(p[3]) << 24;
}

std::uint64_t Le64(const unsigned char* p) {
    return static_cast<std::uint64_t>(Le32(p)) | static_cast<std::uint64_t>(Le32(p + 4)) << 32;
}

// 1000 * x / y in double precision, truncated; the message carries its low 32 bits.
std::uintptr_t PerMille(std::uint64_t x, std::uint64_t y) {
    const double value = 1000.0 * static_cast<double>(x) / static_cast<double>(y);
    if (!(value < 18446744073709551616.0))
        return 0; // beyond any position a file can have
    return static_cast<std::uint32_t>(static_cast<std::uint64_t>(value));
}

// A stored name as the entry keeps it: each byte widened to the code unit of the same value,
// written into the names pool. Names are most of the text a scan handles; eight bytes are widened
// at a time where the byte order allows it.
OlmEntryName WidenName(COlmNamePool& names, const unsigned char* bytes, std::size_t count) {
    char16_t* out = names.Room(count);
    std::size_t i = 0;
#if defined(__BYTE_ORDER__) && __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__
    // Spreads the four bytes of a 32-bit value over four 16-bit lanes.
    auto spread = [](std::uint64_t x) {
        x = (x | x << 16) & 0x0000FFFF0000FFFFull;
        return (x | x << 8) & 0x00FF00FF00FF00FFull;
    };
    for (; i + 8 <= count; i += 8) {
        std::uint64_t eight;
        std::memcpy(&eight, bytes + i, 8);
        const std::uint64_t low = spread(eight & 0xFFFFFFFFu);
        const std::uint64_t high = spread(eight >> 32);
        std::memcpy(out + i, &low, 8);
        std::memcpy(out + i + 4, &high, 8);
    }
#endif
    for (; i < count; ++i)
        out[i] = bytes[i];
    return names.Keep(count);
}

// Appends to a list of one entry or header per member, which for a large archive runs to tens
// of megabytes. Every block it grows into is fresh memory, one page fault per 4 KB touched: it
// grows by four rather than two, so that less memory is touched on the way, and the part of a new
// block that the moved elements fill is asked for in huge pages first (one fault per 2 MB). The
// part still empty is not: a huge page only partly filled at the end would hold up to 2 MB more
// than the list needs.
template <typename T> void AppendToMemberList(std::vector<T>& list, T&& value) {
    if (list.size() == list.capacity()) {
        std::vector<T> grown;
        grown.reserve(list.capacity() < kFirstListCapacity ? kFirstListCapacity
                                                           : list.capacity() * kListGrowth);
        AdviseLargeBuffer(grown.data(), list.size() * sizeof(T));
        std::move(list.begin(), list.end(), std::back_inserter(grown));
        list.swap(grown);
    }
    list.push_back(std::move(value));
}

// Offset of the ZIP64 extended information block in an extra field of `length` bytes, or
// `length` when it has none. Most writers put it first; Info-ZIP's -fz and bsdtar's zip64 option
// put it after their extended time and Unix id blocks, so every block header is looked at.
unsigned FindZip64Block(const unsigned char* extra, unsigned length) {
    unsigned at = 0;
    while (length - at >= kExtraBlockHeaderSize) {
        if (Le16(extra + at) == kZip64BlockId)
            return at;
        const unsigned next = at + kExtraBlockHeaderSize + Le16(extra + at + kExtraBlockLengthAt);
        if (next > length)
            break;
        at = next;
    }
    return length;
}

// A read-only view of the archive through one buffer that moves forward. Bytes are read once on
// the way through; a member's data that lies beyond the buffer is skipped by seeking. The buffer
// keeps a few bytes before the position asked for, so that a data descriptor that ends where the
// next header begins is at hand.
class ScanWindow {
  public:
    ScanWindow(CFile& file, std::uint64_t length, unsigned char* buffer)
        : m_file(file), m_length(length), m_buffer(buffer) {}

    std::uint64_t Start() const { return m_start; }
    std::uint64_t End() const { return m_start + m_size; }
    const unsigned char* At(std::uint64_t position) const {
        return m_buffer + (position - m_start);
    }

    // Makes the bytes [position, position + count), cut at the end of the file, available in the
    // buffer (count at most a small fraction of the buffer). Throws CFileException when the file
    // delivers less than its length promised.
    void Ensure(std::uint64_t position, std::size_t count) {
        const std::uint64_t wanted = std::min<std::uint64_t>(position + count, m_length);
        if (position >= m_start && wanted <= End())
            return;
        const std::uint64_t from = position >= kDescriptorSize ? position - kDescriptorSize : 0;
        std::size_t kept = 0;
        if (from >= m_start && from < End()) {
            kept = static_cast<std::size_t>(End() - from);
            std::memmove(m_buffer, m_buffer + (from - m_start), kept);
        }
        m_start = from;
        m_size = kept;
        const std::uint64_t readFrom = from + kept;
        const std::size_t toRead = static_cast<std::size_t>(
            std::min<std::uint64_t>(kBlockSize - kept, m_length - readFrom));
        const std::size_t got = m_file.ReadAt(readFrom, m_buffer + kept, toRead);
        m_size += got;
        if (End() < wanted)
            throw CFileException(CFileException::endOfFile, 0, m_file.GetFilePath(),
                                 "the archive became shorter while it was scanned");
    }

    // Copies count bytes from position into out; bytes beyond the end of the file read as zero.
    void Copy(std::uint64_t position, unsigned char* out, std::size_t count) {
        std::size_t available = 0;
        if (position < m_length) {
            Ensure(position, count);
            available = static_cast<std::size_t>(std::min<std::uint64_t>(count, End() - position));
            std::memcpy(out, At(position), available);
        }
        std::memset(out + available, 0, count - available);
    }

  private:
    CFile& m_file;
    std::uint64_t m_length;
    unsigned char* m_buffer;
    std::uint64_t m_start = 0;
    std::size_t m_size = 0;
};

// The central directory as the end records describe it.
struct CentralDirectory {
    std::uint64_t offset = 0;  // of its first record
    std::uint64_t members = 0; // as the end records announce them
    std::uint64_t size = 0;    // its length, as far as the end records after it leave room for it
};

// Reads the central directory's place from the end records, for the one member whose data
// descriptor has no following header to find it by, and for the number of members to expect.
// Returns false when the archive has no usable end record.
bool FindCentralDirectory(CFile& file, std::uint64_t length, CentralDirectory& found) {
    const std::size_t tailSize =
        static_cast<std::size_t>(std::min<std::uint64_t>(length, kEndRecordSearch));
    if (tailSize < kEndRecordSize)
        return false;
    std::vector<unsigned char> tail(tailSize);
    file.Seek(static_cast<std::int64_t>(length - tailSize), CFile::begin);
    if (file.Read(tail.data(), tailSize) != tailSize)
        return false;
    for (std::size_t i = tailSize - kEndRecordSize + 1; i-- > 0;) {
        const unsigned char* end = tail.data() + i;
        if (Le32(end) != kEndRecordSignature)
            continue;
        const std::uint64_t at = length - tailSize + i;
        std::uint64_t directory = Le32(end + kEndDirectoryOffsetAt);
        std::uint64_t size = Le32(end + kEndDirectorySizeAt);
        const bool offsetEscaped = directory == kSize32Escape;
        const bool countEscaped = Le16(end + kEndMemberCountAt) == kCount16Escape;
        const bool sizeEscaped = size == kSize32Escape;
        std::uint64_t count = countEscaped ? 0 : Le16(end + kEndMemberCountAt); // 0: unknown
        const bool hasLocator =
            i >= kZip64LocatorSize && Le32(end - kZip64LocatorSize) == kZip64LocatorSignature;
        // Where the records after the directory begin: it cannot reach past them.
        std::uint64_t directoryEnd = at;
        if (offsetEscaped && !hasLocator) {
            // Info-ZIP writing ZIP64 to a pipe escapes the offset but writes no ZIP64 end records:
            // the directory then ends where the end record begins.
            if (sizeEscaped || size > at)
                return false;
            directory = at - size;
        } else if (hasLocator && (offsetEscaped || countEscaped || sizeEscaped)) {
            // ZIP64: the locator right before the end record points at the ZIP64 end record, which
            // holds each field the end record escapes. Writers escape different fields: the
            // export all three, Python's zipfile only those that overflow, so that an archive of
            // more than 65,535 members below 4 GB escapes its member count alone.
            const std::uint64_t record = Le64(end - kZip64LocatorSize + kZip64LocatorRecordAt);
            unsigned char zip64End[kZip64EndSize];
            bool readable = record <= length && length - record >= sizeof zip64End;
            if (readable) {
                file.Seek(static_cast<std::int64_t>(record), CFile::begin);
                readable = file.Read(zip64End, sizeof zip64End) == sizeof zip64End &&
                           Le32(zip64End) == kZip64EndSignature;
            }
            if (!readable && offsetEscaped)
                return false;
            if (readable) {
                if (offsetEscaped)
                    directory = Le64(zip64End + kZip64EndDirectoryOffsetAt);
                if (countEscaped)
                    count = Le64(zip64End + kZip64EndMemberCountAt);
                if (sizeEscaped)
                    size = Le64(zip64End + kZip64EndDirectorySizeAt);
                directoryEnd = record;
            }
        }
        unsigned char signature[4];
        if (directory > length - 4)
            return false;
        file.Seek(static_cast<std::int64_t>(directory), CFile::begin);
        if (file.Read(signature, 4) != 4 || Le32(signature) != kDirectoryRecordSignature)
            return false;
        found.offset = directory;
        found.members = count;
        found.size = std::min(size, directoryEnd > directory ? directoryEnd - directory : 0);
        return true;
    }
    return false;
}

// The members the end records announce, as far as the archive can hold them: each takes a record
// of the directory (46 bytes at least) and a local header before it (30 bytes at least). A count
// of 2^64 - 1 in a 200 MB file would otherwise have the lists ask for hundreds of megabytes.
std::uint64_t BelievableMemberCount(const CentralDirectory& directory) {
    return std::min(
        {directory.members, directory.size / kDirectoryRecordSize, directory.offset / kHeaderSize});
}

// Makes room in a list for the members the archive's end records announce, so that a large
// archive's list is written once into memory asked for in huge pages, where the announced entries
// will fill it, instead of growing through blocks of fresh memory. Only a hint: a list that gets
// more grows as usual, one that gets fewer leaves the rest untouched.
template <typename T> void ReserveForMembers(std::vector<T>& list, std::uint64_t most) {
    if (most <= kFirstListCapacity || most > list.max_size() - list.size())
        return;
    try {
        list.reserve(list.size() + static_cast<std::size_t>(most));
    } catch (const std::exception&) {
        return; // the lists grow as usual
    }
    AdviseLargeBuffer(list.data() + list.size(), static_cast<std::size_t>(most) * sizeof(T));
}

} // namespace

namespace {

// The fields of a local header that the scan reads.
struct LocalHeader {
    unsigned version;
    unsigned flags;
    std::uint32_t compressed32;
    std::uint32_t uncompressed32;
    unsigned nameLength;
    unsigned extraLength;
};

LocalHeader ReadLocalHeader(const unsigned char* header) {
    return {Le16(header + kHeaderVersionAt),    Le16(header + kHeaderFlagsAt),
            Le32(header + kHeaderCompressedAt), Le32(header + kHeaderUncompressedAt),
            Le16(header + kHeaderNameLengthAt), Le16(header + kHeaderExtraLengthAt)};
}

// Whether bytes that begin with the signature can be a header: fields no writer sets, or longer
// than the reader accepts, make them data that only looks like one.
bool IsBelievableHeader(const LocalHeader& header) {
    return header.version <= kMaxHeaderVersionOrFlags && header.flags <= kMaxHeaderVersionOrFlags &&
           header.extraLength <= kMaxExtraLength && header.nameLength <= kMaxNameLength;
}

// The sizes of a ZIP64 header from its block, of which `available` bytes of data lie in the extra
// field: both when the block holds both; with a shorter block, the sizes it holds in their usual
// order (uncompressed first) for the fields that escaped to it.
void TakeZip64Sizes(std::uint64_t& compressed, std::uint64_t& uncompressed,
                    const LocalHeader& fields, const unsigned char* zip64, unsigned available) {
    const unsigned held = std::min<unsigned>(Le16(zip64 + kExtraBlockLengthAt), available);
    const unsigned char* sizes = zip64 + kZip64SizesAt;
    if (held >= kZip64BothSizesBytes) {
        uncompressed = Le64(sizes);
        compressed = Le64(sizes + kZip64SizeBytes);
        return;
    }
    unsigned used = 0;
    if (fields.uncompressed32 == kSize32Escape && used + kZip64SizeBytes <= held) {
        uncompressed = Le64(sizes + used);
        used += kZip64SizeBytes;
    }
    if (fields.compressed32 == kSize32Escape && used + kZip64SizeBytes <= held)
        compressed = Le64(sizes + used);
}

// The sizes a data descriptor holds, from the kDescriptorSize bytes that end where the next record
// begins; wide for a member with a ZIP64 block, whose descriptor holds 8-byte sizes.
void TakeDescriptorSizes(const unsigned char* descriptor, bool wide, std::uint64_t& compressed,
                         std::uint64_t& uncompressed) {
    if (wide) {
        compressed = Le64(descriptor + kWideDescriptorCompressedAt);
        uncompressed = Le64(descriptor + kWideDescriptorUncompressedAt);
    } else {
        compressed = Le32(descriptor + kDescriptorCompressedAt);
        uncompressed = Le32(descriptor + kDescriptorUncompressedAt);
    }
}

// What an accepted local header says of its member, as the scan lists it.
struct HeaderMember {
    std::uint64_t dataOffset = 0;
    // How far past the data the scan goes on: the compressed size of the header (of its ZIP64
    // block when escaped there, 1 when that one runs past the end of the file).
    std::uint64_t skip = 0;
    bool sizePastEnd = false; // the ZIP64 block's compressed size runs past the end of the file
    bool listed = true;       // the scan lists an entry for it
    // The sizes follow the data, in a data descriptor (of 8-byte sizes when wide); until it is
    // read, the entry has the sizes below.
    bool sizesInDescriptor = false;
    bool wide = false;
    std::uint64_t compressedSize = 0;
    std::uint64_t uncompressedSize = 0;
    // The name's bytes up to its first zero byte; null when the name does not end in the file.
    const unsigned char* name = nullptr;
    std::size_t nameLength = 0;
};

// Reads the member of the header at p from its bytes: the header, its name, its extra field and
// room for a ZIP64 block that claims more than the extra field holds (zero past the end of the
// file).
HeaderMember DescribeMember(const unsigned char* header, const LocalHeader& fields, std::uint64_t p,
                            std::uint64_t length) {
    const unsigned char* name = header + kHeaderSize;
    const unsigned char* extra = name + fields.nameLength;
    const unsigned zip64At = FindZip64Block(extra, fields.extraLength);
    const bool hasZip64Block = zip64At < fields.extraLength;
    // Without a ZIP64 block, the bytes where a leading one would stand.
    const unsigned char* zip64 = extra + (hasZip64Block ? zip64At : 0);

    HeaderMember member;
    // The member is skipped by its compressed size; a ZIP64 header keeps it in the ZIP64 block,
    // where a size that runs past the file is not believed.
    member.skip = fields.compressed32;
    if (fields.compressed32 == kSize32Escape) {
        member.skip = Le64(zip64 + kZip64CompressedAt);
        if (member.skip > length - p) {
            member.skip = 1;
            member.sizePastEnd = true;
        }
    }
    member.dataOffset = p + kHeaderSize + fields.nameLength + fields.extraLength;

    const bool nameInFile = p + kHeaderSize + fields.nameLength < length;
    member.compressedSize = fields.compressed32;
    member.uncompressedSize = fields.uncompressed32;
    if (fields.version == kZip64Version) {
        if (member.dataOffset < length && hasZip64Block) {
            member.wide = true;
            TakeZip64Sizes(member.compressedSize, member.uncompressedSize, fields, zip64,
                           fields.extraLength - zip64At - kExtraBlockHeaderSize);
        }
    } else {
        member.listed = nameInFile;
    }
    // Flag bit 3 with no compressed size: the sizes follow the data. Writers that stream
    // (Info-ZIP to a pipe, bsdtar) still put the uncompressed size in the header.
    member.sizesInDescriptor = (fields.flags & kFlagSizesInDescriptor) &&
                               member.compressedSize == 0 &&
                               p + kHeaderSize + kShortDescriptorSize < length;
    if (nameInFile) {
        // The name ends at its first zero byte.
        const unsigned char* nameEnd =
            static_cast<const unsigned char*>(std::memchr(name, 0, fields.nameLength));
        member.name = name;
        member.nameLength = nameEnd ? static_cast<std::size_t>(nameEnd - name) : fields.nameLength;
    }
    return member;
}

// One scan of an open archive: a single pass through the file that finds each local header by its
// signature, lists the member it begins and skips the member's data, with the progress the reader
// reports (UM_PROGRESS_RANGE, then per-mille positions over the file and over the headers found).
// Appends to the reader's entry and header lists and tells its entry observer; what it throws
// (CFileException, std::bad_alloc, the observer's own) the caller turns into the outcome.
class CMemberScan {
  public:
    CMemberScan(COlmZipReader& reader, std::uint64_t length)
        : m_reader(reader), m_length(length), m_block(new unsigned char[kBlockSize]),
          m_window(reader, length, m_block.get()) {}

    // Returns true when a member claims data beyond the end of the file (a copy cut short).
    bool Run() {
        SendNotify(m_reader.m_hNotifyWnd, UM_PROGRESS_RANGE, 0, 1000);
        ReserveForAnnouncedMembers();
        const std::uint64_t end = ListMembers();
        // Only a member whose data runs past the end of the file leaves the search beyond it.
        if (end > m_length)
            m_cutShort = true;
        if (m_descriptorPending)
            TakeLastDescriptor();
        m_block.reset();
        ReportHeaderPass();
        return m_cutShort;
    }

  private:
    // The end records say how many members to expect; they are not believed otherwise.
    void ReserveForAnnouncedMembers() {
        CentralDirectory directory;
        try {
            if (m_length >= kMemberCountHintLength &&
                FindCentralDirectory(m_reader, m_length, directory)) {
                const std::uint64_t expected = BelievableMemberCount(directory);
                ReserveForMembers(m_reader.m_Entries, expected);
                ReserveForMembers(m_reader.m_HeaderOffsets, expected);
            }
        } catch (const CFileException&) {
            // The scan's own reads meet the same failure and end it.
        }
    }

    // Goes through the file header by header; returns where the search stopped (past the end of
    // the file when the last member's data runs beyond it).
    std::uint64_t ListMembers() {
        std::uint64_t p = 0;
        // A member whose size runs past the end of the file ends the search.
        while (p < m_length && m_length - p >= kHeaderSize) {
            const unsigned char* found = FindSignature(p);
            if (!found)
                continue;
            const LocalHeader header = ReadLocalHeader(found);
            if (!IsBelievableHeader(header)) {
                p += kHeaderSize;
                Progress(p);
                continue;
            }
            p = ListMember(p, header);
            Progress(p);
        }
        return p;
    }

    // Searches the buffer from p for the signature at every position whose whole header lies in
    // it. Moves p to the signature found and returns its bytes, or, with none in the buffer, moves
    // p past the last position searched and returns null.
    const unsigned char* FindSignature(std::uint64_t& p) {
        m_window.Ensure(p, kHeaderSize);
        const std::uint64_t last = m_window.End() - kHeaderSize;
        const unsigned char* cursor = m_window.At(p);
        const unsigned char* stop = m_window.At(last) + 1;
        const unsigned char* match = nullptr;
        while (cursor < stop) {
            const void* found = std::memchr(cursor, kLocalHeaderSignature[0], stop - cursor);
            if (!found)
                break;
            cursor = static_cast<const unsigned char*>(found);
            if (std::memcmp(cursor, kLocalHeaderSignature, 4) == 0) {
                match = cursor;
                break;
            }
            ++cursor;
        }
        if (!match) {
            Steps(p, last + 1);
            p = last + 1;
            return nullptr;
        }
        const std::uint64_t q = p + static_cast<std::uint64_t>(match - m_window.At(p));
        Steps(p, q);
        p = q;
        return match;
    }

    // Takes the accepted header at p: lists its member (unless the header is cut before its name
    // ends and has no ZIP64 version), and returns where the member's data ends.
    std::uint64_t ListMember(std::uint64_t p, const LocalHeader& fields) {
        // The data descriptor of the member before it ends here.
        if (m_descriptorPending)
            TakeDescriptor(p);
        AppendToMemberList(m_reader.m_HeaderOffsets, std::uint64_t{p});
        const HeaderMember member = DescribeMember(HeaderBytes(p, fields), fields, p, m_length);
        if (member.sizePastEnd)
            m_cutShort = true; // the data runs past the end of the file
        const std::uint64_t memberEnd = member.dataOffset + member.skip;
        if (!member.listed)
            return memberEnd;
        if (member.sizesInDescriptor) {
            m_descriptorPending = true;
            m_descriptorWide = member.wide;
            m_pendingEntry = m_reader.m_Entries.size();
        }
        OlmArchiveEntry entry;
        entry.DataOffset = member.dataOffset;
        entry.CompressedSize = member.compressedSize;
        entry.UncompressedSize = member.uncompressedSize;
        // Each byte becomes the code unit of the same value.
        if (member.name)
            entry.Name = WidenName(m_reader.m_Names, member.name, member.nameLength);
        AppendToMemberList(m_reader.m_Entries, std::move(entry));
        if (m_reader.m_pEntryObserver)
            m_reader.m_pEntryObserver->OnEntryListed(m_reader.m_Entries.size() - 1,
                                                     m_reader.m_Entries.back());
        return memberEnd;
    }

    // The header at p, its name, its extra field, and room for a ZIP64 block that claims more than
    // the extra field holds: in the buffer, or, for a header cut by the end of the file, in a
    // zero-filled copy.
    const unsigned char* HeaderBytes(std::uint64_t p, const LocalHeader& fields) {
        constexpr std::size_t kMaxHeaderBytes =
            kHeaderSize + kMaxNameLength + kMaxExtraLength + kZip64BlockSize;
        const std::size_t headerBytes =
            kHeaderSize + fields.nameLength + fields.extraLength + kZip64BlockSize;
        if (m_length - p >= headerBytes) {
            m_window.Ensure(p, headerBytes);
            return m_window.At(p);
        }
        if (!m_cutHeader)
            m_cutHeader.reset(new unsigned char[kMaxHeaderBytes]);
        m_window.Copy(p, m_cutHeader.get(), headerBytes);
        return m_cutHeader.get();
    }

    // The sizes of the pending entry from its data descriptor.
    void SetDescriptorSizes(const unsigned char* descriptor) {
        OlmArchiveEntry& entry = m_reader.m_Entries[m_pendingEntry];
        TakeDescriptorSizes(descriptor, m_descriptorWide, entry.CompressedSize,
                            entry.UncompressedSize);
        m_descriptorPending = false;
    }

    // The descriptor that ends where the next header begins, at end.
    void TakeDescriptor(std::uint64_t end) {
        unsigned char descriptor[kDescriptorSize];
        m_window.Copy(end - kDescriptorSize, descriptor, kDescriptorSize);
        SetDescriptorSizes(descriptor);
    }

    // The last member's descriptor has no next header: it ends where the central directory
    // begins, or, without one, at the end of the file.
    void TakeLastDescriptor() {
        std::uint64_t end = m_length;
        CentralDirectory directory;
        if (FindCentralDirectory(m_reader, m_length, directory))
            end = directory.offset;
        const OlmArchiveEntry& last = m_reader.m_Entries[m_pendingEntry];
        if (end >= kDescriptorSize && end >= last.DataOffset + kShortDescriptorSize) {
            unsigned char descriptor[kDescriptorSize];
            m_reader.Seek(static_cast<std::int64_t>(end - kDescriptorSize), CFile::begin);
            if (m_reader.Read(descriptor, kDescriptorSize) == kDescriptorSize)
                SetDescriptorSizes(descriptor);
        }
    }

    // The entries were built while the file went by; the header pass reports over them as it
    // would have reading each header again.
    void ReportHeaderPass() {
        const std::size_t count = m_reader.m_HeaderOffsets.size();
        for (std::size_t j = 0; j < count; ++j)
            SendNotify(m_reader.m_hNotifyWnd, UM_PROGRESS_POS, PerMille(j, count), 0);
        SendNotify(m_reader.m_hNotifyWnd, UM_PROGRESS_POS, 1000, 0);
    }

    void Progress(std::uint64_t position) {
        SendNotify(m_reader.m_hNotifyWnd, UM_PROGRESS_POS, PerMille(position, m_length), 0);
    }

    // Single-byte steps from 'from' up to 'to' report every multiple of kProgressStep they reach.
    void Steps(std::uint64_t from, std::uint64_t to) {
        for (std::uint64_t mark = (from / kProgressStep + 1) * kProgressStep; mark <= to;
             mark += kProgressStep)
            Progress(mark);
    }

    COlmZipReader& m_reader;
    const std::uint64_t m_length;
    std::unique_ptr<unsigned char[]> m_block;
    ScanWindow m_window;
    std::unique_ptr<unsigned char[]> m_cutHeader;
    // A member the scan found claims data beyond the end of the file.
    bool m_cutShort = false;
    // The entry of the previous header when its sizes wait for the data descriptor that ends
    // where the next header begins.
    bool m_descriptorPending = false;
    bool m_descriptorWide = false;
    std::size_t m_pendingEntry = 0;
};

} // namespace

OlmScanOutcome COlmZipReader::ScanArchive(std::u16string path) {
    Close();
    m_HeaderOffsets.clear();

    if (!Open(path, modeRead | shareCompat))
        return OlmScanOutcome::NotOpened;
    const std::uint64_t length = GetLengthAtOpen();
    if (length == 0) {
        Close();
        return OlmScanOutcome::EmptyFile;
    }

    const std::size_t entriesBefore = m_Entries.size();
    bool cutShort = false;
    try {
        cutShort = CMemberScan(*this, length).Run();
    } catch (const CFileException&) {
        // A read error ends the scan like a file that cannot be opened.
        // The names of the entries taken back stay in the pool, unused, until the list is emptied.
        m_Entries.resize(entriesBefore);
        Close();
        return OlmScanOutcome::ReadFailed;
    } catch (const std::bad_alloc&) {
        // The block buffer, a list or a header copy that could not be had, or what the observer
        // could not get.
        m_Entries.resize(entriesBefore);
        Close();
        return OlmScanOutcome::OutOfMemory;
    } catch (...) {
        // The observer's own failure: the list is left as a failed scan leaves it.
        m_Entries.resize(entriesBefore);
        Close();
        throw;
    }
    return cutShort ? OlmScanOutcome::CutShort : OlmScanOutcome::Completed;
}

void COlmZipReader::ClearEntries() {
    m_Entries.clear();
    m_Names.Clear();
}

namespace {

// The most bytes a local header, its name and its extra field take before the member's data.
constexpr std::uint64_t kMaxHeaderSpan = kHeaderSize + kMaxNameLength + kMaxExtraLength;
// An entry's header is looked for first where a name of the entry's length and an extra field of
// up to this many bytes put it (real writers' extra fields are far shorter); only when none is
// found there is the whole stretch before the data read.
constexpr std::uint64_t kUsualExtraLength = 256;
// The bytes read around a data descriptor: from 4 bytes before the end of the data (where the 16
// bytes the scan takes begin for a descriptor without signature) to the end of the longest one
// (signature, CRC-32 and two 8-byte sizes).
constexpr std::size_t kDescriptorLookBack = 4;
constexpr std::size_t kLongestDescriptor = 4 + 4 + 2 * 8;
constexpr std::size_t kDescriptorWindow = kDescriptorLookBack + kLongestDescriptor;

// Whether the name of a header's member, widened as the scan widens it, is this name.
bool SameName(const HeaderMember& member, const OlmEntryName& name) {
    if (!member.name)
        return name.empty();
    if (member.nameLength != name.size())
        return false;
    for (std::size_t i = 0; i < member.nameLength; ++i)
        if (name[i] != member.name[i])
            return false;
    return true;
}

// Whether the data descriptor right after a member's data holds these sizes, as the scan reads
// them from the 16 bytes that end where the next record begins: right after the descriptor, which
// may or may not begin with its signature.
bool DescriptorHolds(CFile& file, std::uint64_t length, std::uint64_t dataOffset, bool wide,
                     std::uint64_t compressed, std::uint64_t uncompressed) {
    if (dataOffset > length || compressed > length - dataOffset)
        return false;
    const std::uint64_t end = dataOffset + compressed; // where the descriptor begins
    unsigned char bytes[kDescriptorWindow] = {};
    file.ReadAt(end - kDescriptorLookBack, bytes, sizeof bytes);
    // Where the 16 bytes begin in `bytes`: for a descriptor without, then with, its signature.
    const std::size_t plain[] = {0, 4};
    const std::size_t wideStarts[] = {8, 12};
    for (const std::size_t start : wide ? wideStarts : plain) {
        std::uint64_t c = 0, u = 0;
        TakeDescriptorSizes(bytes + start, wide, c, u);
        if (c == compressed && u == uncompressed)
            return true;
    }
    return false;
}

} // namespace

bool COlmZipReader::FindHeaderOf(const OlmArchiveEntry& entry, OlmMemberSpan& span) {
    const std::uint64_t length = GetLengthAtOpen();
    const std::uint64_t data = entry.DataOffset;
    // A header's 30 bytes lie in the file, and its name and extra field end where the data begins.
    if (length < kHeaderSize || data < kHeaderSize ||
        data - kHeaderSize > length + kMaxNameLength + kMaxExtraLength)
        return false;
    if (!m_headerWindow)
        m_headerWindow.reset(new unsigned char[kMaxHeaderSpan + kZip64BlockSize]);
    unsigned char* window = m_headerWindow.get();
    // Header positions from here on have been looked at.
    std::uint64_t searchedFrom = data - kHeaderSize + 1;
    const std::uint64_t usual = std::min<std::uint64_t>(
        kHeaderSize + entry.Name.size() + kUsualExtraLength, kMaxHeaderSpan);
    for (const std::uint64_t back : {usual, kMaxHeaderSpan}) {
        const std::uint64_t from = data > back ? data - back : 0;
        if (from >= searchedFrom)
            continue;
        // The header, its name and extra field, and the bytes a ZIP64 block could claim after
        // them, zero past the end of the file, as the scan has them.
        const std::size_t size = static_cast<std::size_t>(data + kZip64BlockSize - from);
        const std::size_t got =
            from < length
                ? ReadAt(from, window,
                         static_cast<std::size_t>(std::min<std::uint64_t>(size, length - from)))
                : 0;
        std::memset(window + got, 0, size - got);
        const std::uint64_t stop = std::min(searchedFrom, length - kHeaderSize + 1);
        for (std::uint64_t h = from; h < stop;) {
            const unsigned char* at = window + (h - from);
            const void* found = std::memchr(at, kLocalHeaderSignature[0], stop - h);
            if (!found)
                break;
            at = static_cast<const unsigned char*>(found);
            h = from + static_cast<std::uint64_t>(at - window) + 1;
            if (std::memcmp(at, kLocalHeaderSignature, 4) != 0)
                continue;
            const std::uint64_t p = h - 1;
            const LocalHeader fields = ReadLocalHeader(at);
            if (!IsBelievableHeader(fields) ||
                p + kHeaderSize + fields.nameLength + fields.extraLength != data)
                continue;
            const HeaderMember member = DescribeMember(at, fields, p, length);
            if (!member.listed || !SameName(member, entry.Name))
                continue;
            const bool headerSizes = entry.CompressedSize == member.compressedSize &&
                                     entry.UncompressedSize == member.uncompressedSize;
            if (!headerSizes && !(member.sizesInDescriptor &&
                                  DescriptorHolds(*this, length, data, member.wide,
                                                  entry.CompressedSize, entry.UncompressedSize)))
                continue;
            span.headerOffset = p;
            span.end = data <= length && entry.CompressedSize <= length - data
                           ? data + entry.CompressedSize
                           : member.dataOffset + member.skip;
            return true;
        }
        searchedFrom = from;
    }
    return false;
}

std::size_t COlmZipReader::ReadMemberData(std::uint64_t offset, void* out, std::size_t count,
                                          std::uint64_t length) {
    const bool fresh = m_readAheadSerial == GetOpenSerial() && m_readAhead;
    if (!fresh || offset < m_readAheadStart ||
        offset + count > m_readAheadStart + m_readAheadSize) {
        if (count > kReadAheadLargestPiece)
            return ReadAt(offset, out, count);
        if (!m_readAhead)
            m_readAhead.reset(new unsigned char[kReadAheadSize]);
        // Marked stale first: a failed read leaves nothing that could be taken for the file.
        m_readAheadSerial = 0;
        const std::size_t want = static_cast<std::size_t>(
            std::min<std::uint64_t>(kReadAheadSize, offset < length ? length - offset : 0));
        m_readAheadStart = offset;
        m_readAheadSize = want > 0 ? ReadAt(offset, m_readAhead.get(), want) : 0;
        m_readAheadSerial = GetOpenSerial();
    }
    const std::size_t available = static_cast<std::size_t>(
        std::min<std::uint64_t>(count, m_readAheadStart + m_readAheadSize - offset));
    std::memcpy(out, m_readAhead.get() + (offset - m_readAheadStart), available);
    return available;
}

namespace {

// Runs one step of a member read: the reader's own failures become the read's outcome. The file
// throws when it is not open or a read fails; the read-ahead window may not be had.
template <typename Step> OlmReadOutcome Guarded(Step&& step) {
    try {
        return step();
    } catch (const CFileException&) {
        return OlmReadOutcome::ReadFailed;
    } catch (const std::bad_alloc&) {
        return OlmReadOutcome::OutOfMemory;
    }
}

// The read of an item file refused for its size: the size it states, or the limit its stream
// went past.
OlmMemberRead ItemTooLargeRead(std::uint64_t size, std::uint64_t limit) {
    OlmMemberRead read;
    read.outcome = OlmReadOutcome::ItemTooLarge;
    read.size = size;
    read.limit = limit;
    return read;
}

} // namespace

OlmMemberRead COlmZipReader::ReadMember(const OlmArchiveEntry& entry) {
    return ReadContent(entry, kNoStreamLimit);
}

OlmMemberRead COlmZipReader::ReadItem(const OlmArchiveEntry& entry) {
    // Refused before anything else is looked at, also a size no buffer could hold.
    if (entry.UncompressedSize > m_nMaxItemFileSize)
        return ItemTooLargeRead(entry.UncompressedSize, m_nMaxItemFileSize);
    return ReadContent(entry, m_nMaxItemFileSize);
}

OlmMemberRead COlmZipReader::ReadItemPieces(const OlmArchiveEntry& entry,
                                            const PieceReceiver& receive) {
    if (entry.UncompressedSize > m_nMaxItemFileSize)
        return ItemTooLargeRead(entry.UncompressedSize, m_nMaxItemFileSize);
    OlmMemberRead read;
    read.size = entry.UncompressedSize;
    read.outcome = Guarded([&] {
        const OlmReadOutcome sizes = CheckMemberSizes(entry);
        if (sizes != OlmReadOutcome::Read)
            return sizes;
        if (entry.CompressedSize != entry.UncompressedSize)
            return InflateMember(entry, m_nMaxItemFileSize, receive);
        const std::uint64_t length = GetLengthAtOpen();
        unsigned char piece[kInflateChunk];
        for (std::uint64_t done = 0; done < entry.UncompressedSize;) {
            const std::size_t want = static_cast<std::size_t>(
                std::min<std::uint64_t>(kInflateChunk, entry.UncompressedSize - done));
            const std::size_t got = ReadMemberData(entry.DataOffset + done, piece, want, length);
            if (got == 0 || !receive(piece, got))
                break;
            done += got;
        }
        return OlmReadOutcome::Read;
    });
    if (read.outcome == OlmReadOutcome::ItemTooLarge)
        read.limit = m_nMaxItemFileSize;
    return read;
}

char* COlmZipReader::ReadItemFile(const OlmArchiveEntry& entry) {
    return ContentOrThrow(ReadItem(entry));
}

char* COlmZipReader::ReadEntry(OlmArchiveEntry entry, std::u16string /*path*/) {
    return ContentOrThrow(ReadMember(entry));
}

void COlmZipReader::ReadItemFilePieces(const OlmArchiveEntry& entry, const PieceReceiver& receive) {
    ContentOrThrow(ReadItemPieces(entry, receive));
}

char* COlmZipReader::ContentOrThrow(OlmMemberRead read) const {
    const auto size = [&read] { return std::to_string(read.size); };
    switch (read.outcome) {
    case OlmReadOutcome::Read:
    case OlmReadOutcome::Damaged:
        return read.content.release();
    case OlmReadOutcome::ReadFailed:
        throw CFileException(CFileException::hardIO, 0, GetFilePath(), "member could not be read");
    case OlmReadOutcome::DataPastEnd:
        throw CFileException(CFileException::invalidData, 0, GetFilePath(),
                             "member data runs past the end of the archive");
    case OlmReadOutcome::SizesCannotBeTrue:
        throw CFileException(CFileException::invalidData, 0, GetFilePath(),
                             "member claims more content than its data can hold");
    case OlmReadOutcome::TooLargeToHold:
        throw CMemoryException("member too large to read: " + size() + " bytes");
    case OlmReadOutcome::OutOfMemory:
        throw CMemoryException("no memory to read a member of " + size() + " bytes");
    case OlmReadOutcome::ItemTooLarge:
        throw COlmItemFileTooLarge(CFileException::invalidData, 0, GetFilePath(),
                                   "item file of " + size() + " bytes, more than " +
                                       std::to_string(read.limit));
    }
    return nullptr;
}

OlmReadOutcome COlmZipReader::CheckMemberSizes(const OlmArchiveEntry& entry) {
    // Throws when the file is not open. The archive is not written while it is open, so the
    // length it had then holds for every member (asking again cost a system call per member).
    const std::uint64_t length = GetLengthAtOpen();
    const std::uint64_t compressed = entry.CompressedSize;
    const std::uint64_t uncompressed = entry.UncompressedSize;
    const bool stored = compressed == uncompressed;

    // Sizes that cannot be true for this file are refused before anything is allocated.
    if (uncompressed > kMaxUncompressedSize)
        return OlmReadOutcome::TooLargeToHold;
    // Data that runs past the end of the file (a copy cut short, or a header that claims more
    // than the file holds) is not read, stored or deflated: what is missing would come out as
    // zeros, shown as if they were the content.
    const std::uint64_t inFile = entry.DataOffset < length ? length - entry.DataOffset : 0;
    if (compressed > inFile)
        return OlmReadOutcome::DataPastEnd;
    // uncompressed > compressed * ratio + slack, without overflowing the product.
    if (!stored && uncompressed > kDeflateSlack &&
        (uncompressed - kDeflateSlack - 1) / kMaxDeflateRatio >= compressed)
        return OlmReadOutcome::SizesCannotBeTrue;
    return OlmReadOutcome::Read;
}

OlmMemberRead COlmZipReader::ReadContent(const OlmArchiveEntry& entry, std::uint64_t streamLimit) {
    OlmMemberRead read;
    read.size = entry.UncompressedSize;
    std::unique_ptr<char[]> buffer;
    read.outcome = Guarded([&] {
        const OlmReadOutcome sizes = CheckMemberSizes(entry);
        if (sizes != OlmReadOutcome::Read)
            return sizes;
        const std::size_t size = static_cast<std::size_t>(entry.UncompressedSize);
        buffer.reset(new (std::nothrow) char[size + 1]);
        if (!buffer)
            return OlmReadOutcome::OutOfMemory;
        AdviseLargeBuffer(buffer.get(), size + 1);

        if (entry.CompressedSize == entry.UncompressedSize) {
            // A large member is read straight into place, a small one taken from the window read
            // ahead; whatever the file does not deliver stays zero.
            const std::size_t got =
                ReadMemberData(entry.DataOffset, buffer.get(), size, GetLengthAtOpen());
            std::memset(buffer.get() + got, 0, size + 1 - got);
            return OlmReadOutcome::Read;
        }
        std::size_t appended = 0;
        const OlmReadOutcome inflated =
            InflateMember(entry, streamLimit, [&](const unsigned char* piece, std::size_t count) {
                std::memcpy(buffer.get() + appended, piece, count);
                appended += count;
                return true;
            });
        std::memset(buffer.get() + appended, 0, size + 1 - appended);
        return inflated;
    });
    if (read.outcome == OlmReadOutcome::Read || read.outcome == OlmReadOutcome::Damaged)
        read.content = std::move(buffer);
    if (read.outcome == OlmReadOutcome::ItemTooLarge)
        read.limit = streamLimit;
    return read;
}

OlmReadOutcome COlmZipReader::InflateMember(const OlmArchiveEntry& entry, std::uint64_t streamLimit,
                                            const PieceReceiver& receive) {
    const std::uint64_t length = GetLengthAtOpen();
    const std::uint64_t compressed = entry.CompressedSize;
    const std::size_t size = static_cast<std::size_t>(entry.UncompressedSize);
    std::size_t appended = 0;
    z_stream stream{};
    if (inflateInit2(&stream, -MAX_WBITS) != Z_OK)
        return OlmReadOutcome::OutOfMemory; // the stream's state could not be had
    OlmReadOutcome outcome = OlmReadOutcome::Read;
    unsigned char input[kInflateChunk];
    unsigned char window[kInflateChunk];
    const std::size_t chunk =
        compressed < kInflateChunk ? static_cast<std::size_t>(compressed) : kInflateChunk;
    std::uint64_t bytesRead = 0;
    std::uint64_t inflated = 0; // what the stream gave, also what did not fit
    bool producing = true;      // false once a call's output did not fit or the stream failed
    bool finished = false;
    bool wanted = true; // false once the receiver wants no more
    try {
        while (!finished) {
            const std::size_t got =
                ReadMemberData(entry.DataOffset + bytesRead, input, chunk, length);
            bytesRead += chunk;
            stream.next_in = input;
            stream.avail_in = static_cast<uInt>(got);
            int result;
            do {
                stream.next_out = window;
                stream.avail_out = kInflateChunk;
                result = inflate(&stream, Z_NO_FLUSH);
                if (result == Z_MEM_ERROR || result == Z_NEED_DICT) {
                    outcome = result == Z_MEM_ERROR ? OlmReadOutcome::OutOfMemory
                                                    : OlmReadOutcome::Damaged;
                    finished = true;
                    break;
                }
                const std::size_t produced = kInflateChunk - stream.avail_out;
                inflated += produced;
                if (inflated > streamLimit) {
                    outcome = OlmReadOutcome::ItemTooLarge;
                    finished = true;
                    break;
                }
                if (result >= 0 || result == Z_DATA_ERROR) {
                    if (producing && appended + produced <= size) {
                        appended += produced;
                        if (produced > 0 && !receive(window, produced)) {
                            wanted = false;
                            finished = true;
                            break;
                        }
                    } else if (produced > 0) {
                        producing = false;
                    }
                }
            } while (stream.avail_out == 0);
            // A damaged stream yields nothing more: what came before the damage was handed on,
            // and the read says the member is damaged. A file that ends early gives no more
            // input, which ends the member as its stream's end does. So does a buffer that can
            // take nothing more (it is full, or a call's output did not fit), unless the stream
            // is to be followed up to a limit: a header may state far less than its data.
            if (result == Z_DATA_ERROR && wanted)
                outcome = OlmReadOutcome::Damaged;
            const bool full = (appended >= size || !producing) && streamLimit == kNoStreamLimit;
            if (result == Z_STREAM_END || result == Z_DATA_ERROR || got == 0 || full ||
                bytesRead >= compressed || !wanted)
                finished = true;
        }
    } catch (...) {
        inflateEnd(&stream);
        throw;
    }
    inflateEnd(&stream);
    return outcome;
}
