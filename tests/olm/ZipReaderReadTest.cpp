// Reading one member: stored and raw-deflate data, damaged streams, and entries whose sizes
// cannot be true. The entries are made by hand over files of known bytes, so each case states
// exactly the sizes it gives the reader.
#include "olm/OlmZipReader.h"
#include "tests/olm/ZipReaderTestSupport.h"
#include "tests/support/ArchiveWriter.h"

#include <gtest/gtest.h>

#include <zlib.h>

#include <algorithm>
#include <cstdint>
#include <fstream>
#include <memory>
#include <string>

namespace {

using namespace zipreader_test;

// Text that compresses, different on every line.
std::string Lines(std::size_t size) {
    std::string text;
    for (int i = 0; text.size() < size; ++i)
        text += "line " + std::to_string(i * 7919 % 100003) + " of the message body\r\n";
    text.resize(size);
    return text;
}

class ZipReaderReadTest : public ::testing::Test {
  protected:
    // Writes prefix + data + suffix, opens it in the reader and returns the data's offset.
    std::uint64_t Open(const std::string& data, const std::string& suffix = "PK\x03\x04tail") {
        const std::string prefix = "some bytes before";
        const std::string path = m_folder.Write("member.bin", prefix + data + suffix);
        EXPECT_EQ(m_reader.ScanArchive(std::u16string(path.begin(), path.end())),
                  OlmScanOutcome::Completed);
        return prefix.size();
    }
    std::string Read(std::uint64_t offset, std::uint64_t compressed, std::uint64_t uncompressed) {
        std::unique_ptr<char[]> buffer(
            m_reader.ReadEntry(OlmArchiveEntry{u"m", offset, compressed, uncompressed}));
        EXPECT_EQ(buffer[uncompressed], '\0');
        return std::string(buffer.get(), uncompressed);
    }
    CScratchFolder m_folder;
    COlmZipReader m_reader;
};

TEST_F(ZipReaderReadTest, StoredMembersComeBackAsTheyStand) {
    const std::uint64_t at = Open("hello");
    EXPECT_EQ(Read(at, 5, 5), "hello");
    EXPECT_EQ(Read(at, 0, 0), "");
}

TEST_F(ZipReaderReadTest, DeflatedMembersComeBackWhole) {
    // Small (one chunk, the last inflate call consumes the rest), large (many 16 KB chunks and
    // output windows), and one whose data is followed by the next header, which the last chunk
    // reads past.
    for (std::size_t size : {300u, 20000u, 400000u}) {
        SCOPED_TRACE(size);
        const std::string text = Lines(size);
        const std::string packed = RawDeflate(text);
        const std::uint64_t at = Open(packed, "PK\x03\x04" + std::string(40000, 'z'));
        EXPECT_EQ(Read(at, packed.size(), text.size()), text);
    }
    EXPECT_LT(RawDeflate(Lines(300)).size(), 16384u);
    EXPECT_GT(RawDeflate(Lines(400000)).size(), 16384u);
}

TEST_F(ZipReaderReadTest, DamagedStreamKeepsItsGoodBeginning) {
    // A complete first block, then bytes that start a block of the reserved type.
    const std::string good = Lines(30000);
    const std::string packed = RawDeflate(good, false) + std::string(64, '\xFF');
    const std::uint64_t at = Open(packed);
    const std::string content = Read(at, packed.size(), good.size() + 5000);
    EXPECT_EQ(content.substr(0, good.size()), good);
    EXPECT_EQ(content.substr(good.size()), std::string(5000, '\0'));
}

TEST_F(ZipReaderReadTest, StreamShorterThanClaimedLeavesZeros) {
    const std::string text = Lines(1000);
    const std::string packed = RawDeflate(text);
    const std::uint64_t at = Open(packed);
    const std::string content = Read(at, packed.size(), 1500);
    EXPECT_EQ(content.substr(0, 1000), text);
    EXPECT_EQ(content.substr(1000), std::string(500, '\0'));
}

TEST_F(ZipReaderReadTest, OutputBeyondTheClaimedSizeKeepsOnlyWholeWindows) {
    // 50,000 bytes inflate in 16 KB windows; only the first window fits 20,000 bytes.
    const std::string text = Lines(50000);
    const std::string packed = RawDeflate(text);
    const std::uint64_t at = Open(packed);
    const std::string content = Read(at, packed.size(), 20000);
    EXPECT_EQ(content.substr(0, 16384), text.substr(0, 16384));
    EXPECT_EQ(content.substr(16384), std::string(20000 - 16384, '\0'));
}

// Bytes this process has read from files so far (rchar of /proc/self/io).
std::uint64_t BytesReadSoFar() {
    std::ifstream io("/proc/self/io");
    std::string key;
    std::uint64_t value = 0;
    while (io >> key >> value) {
        if (key == "rchar:")
            return value;
    }
    ADD_FAILURE() << "no rchar in /proc/self/io";
    return 0;
}

// A header that states less than its member's data: once nothing more can go into the buffer,
// the rest of the data is neither read nor inflated. Here 8 MB of hexadecimal digits in random
// order deflate to 4 MB, each 16 KB input chunk giving two output windows; the stated size is
// reached or passed within the first chunk, and the file is read only as far as one read-ahead
// window. Reading it all would cost 4 MB of reads, and 8 MB inflated and thrown away.
TEST_F(ZipReaderReadTest, AHeaderStatingLessThanItsDataStopsTheReadingOnceNothingMoreFits) {
    std::string digits(8u << 20, '\0');
    std::uint32_t state = 2463534242u;
    for (char& c : digits) {
        state ^= state << 13;
        state ^= state >> 17;
        state ^= state << 5;
        c = "0123456789abcdef"[state & 15];
    }
    const std::string packed = RawDeflate(digits);
    ASSERT_GT(packed.size(), 4u << 20);
    const std::uint64_t at = Open(packed);
    const struct {
        const char* what;
        std::uint64_t stated;
        std::uint64_t kept; // the bytes of the data that come back
    } cases[] = {
        {"one output window: the buffer is full", 16384, 16384},
        {"less than the first output window", 100, 0},
        {"more than one window, less than two", 20000, 16384},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const std::uint64_t before = BytesReadSoFar();
        const std::string content = Read(at, packed.size(), c.stated);
        const std::uint64_t read = BytesReadSoFar() - before;
        EXPECT_TRUE(content.compare(0, c.kept, digits, 0, c.kept) == 0);
        EXPECT_EQ(content.find_first_not_of('\0', c.kept), std::string::npos);
        EXPECT_LT(read, 1u << 20);
    }
}

TEST_F(ZipReaderReadTest, EqualSizesMeanStoredWhateverTheData) {
    const std::string packed = RawDeflate(Lines(500));
    const std::uint64_t at = Open(packed);
    EXPECT_EQ(Read(at, packed.size(), packed.size()), packed);
}

TEST_F(ZipReaderReadTest, MembersComeFromTheFileOpenNowNotFromAnEarlierOne) {
    // The snapshot load reopens the archive through the reader's file: what was read from the
    // file open before must not be given out again, also at the same offset with the same sizes.
    const std::uint64_t at = Open("first archive's member");
    EXPECT_EQ(Read(at, 22, 22), "first archive's member");
    const std::string other =
        m_folder.Write("other.bin", "some bytes beforeother archive member!!");
    m_reader.Close();
    ASSERT_TRUE(m_reader.Open(other, CFile::modeRead));
    EXPECT_EQ(Read(at, 22, 22), "other archive member!!");
    // Members read one after the other, across the edges of what is read ahead at once.
    std::string many;
    for (int i = 0; many.size() < 600000; ++i)
        many += "member " + std::to_string(i) + ";";
    const std::uint64_t start = Open(many);
    for (std::uint64_t offset = 0; offset + 5000 <= many.size(); offset += 4999)
        ASSERT_EQ(Read(start + offset, 5000, 5000), many.substr(offset, 5000)) << offset;
}

TEST_F(ZipReaderReadTest, ReadingWithoutAnOpenFileThrows) {
    COlmZipReader reader;
    EXPECT_THROW(reader.ReadEntry(OlmArchiveEntry{u"m", 0, 5, 5}), CFileException);
    Open("hello");
    m_reader.Close();
    EXPECT_THROW(m_reader.ReadEntry(OlmArchiveEntry{u"m", 0, 5, 5}), CFileException);
}

TEST_F(ZipReaderReadTest, SizesThatCannotBeTrueAreRefusedBeforeAllocating) {
    const std::string packed = RawDeflate(Lines(2000));
    const std::uint64_t at = Open(packed); // a file of a few hundred bytes
    const struct {
        const char* what;
        std::uint64_t offset, compressed, uncompressed;
        bool memory; // CMemoryException, else CFileException
    } cases[] = {
        {"4 GB content", at, 100, 0xFFFFFFFFull, true},
        {"far beyond 4 GB", at, 100, 0x500000000ull, true},
        {"both sizes 4 GB, stored", at, 0x100000000ull, 0x100000000ull, true},
        {"stored past the end", at, 1000000, 1000000, false},
        {"stored starting past the end", 1ull << 40, 5, 5, false},
        {"more than deflate can give", at, packed.size(), packed.size() * 1100 + 2000, false},
        {"compressed size past the end", at, 1ull << 32, 100000000, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const OlmArchiveEntry entry{u"m", c.offset, c.compressed, c.uncompressed};
        if (c.memory)
            EXPECT_THROW(m_reader.ReadEntry(entry), CMemoryException);
        else
            EXPECT_THROW(m_reader.ReadEntry(entry), CFileException);
    }
    // The reader stays usable, and the largest size deflate could give is still read.
    EXPECT_EQ(Read(at, packed.size(), 2000), Lines(2000));
    const std::uint64_t most = packed.size() * 1032 + 1032;
    EXPECT_EQ(Read(at, packed.size(), most).substr(0, 2000), Lines(2000));
    EXPECT_THROW(m_reader.ReadEntry(OlmArchiveEntry{u"m", at, packed.size(), most + 1}),
                 CFileException);
}

// An item file may hold at most the reader's limit, whatever its header states: a member of
// under 1 MB can inflate to gigabytes. Item files at the limit are read whole; one byte more is
// refused, also when the header understates the member (then as soon as the inflated bytes pass
// the limit) or when it is stored.
TEST_F(ZipReaderReadTest, ItemFilesPastTheLimitAreRefused) {
    constexpr std::uint64_t limit = 20000;
    m_reader.m_nMaxItemFileSize = limit;
    const std::string atLimit = Lines(limit);
    const std::string past = Lines(limit + 1);
    const std::string far = std::string(50u << 20, '<'); // inflates 1000 times its size
    const std::string packedAt = RawDeflate(atLimit);
    const std::string packedPast = RawDeflate(past);
    const std::string packedFar = RawDeflate(far);
    const std::uint64_t at = Open(packedAt + packedPast + packedFar + atLimit + past);
    const std::uint64_t pastAt = at + packedAt.size();
    const std::uint64_t farAt = pastAt + packedPast.size();
    const std::uint64_t storedAt = farAt + packedFar.size();
    const struct {
        const char* what;
        std::uint64_t offset, compressed, uncompressed;
        const std::string* content; // null: refused
    } cases[] = {
        {"deflated, at the limit", at, packedAt.size(), limit, &atLimit},
        {"stored, at the limit", storedAt, limit, limit, &atLimit},
        {"deflated, one byte past", pastAt, packedPast.size(), limit + 1, nullptr},
        {"stored, one byte past", storedAt + limit, limit + 1, limit + 1, nullptr},
        {"one byte past, the header claiming the limit", pastAt, packedPast.size(), limit, nullptr},
        {"one byte past, the header claiming one output window", pastAt, packedPast.size(), 16384,
         nullptr},
        {"one byte past, the header claiming 100 bytes", pastAt, packedPast.size(), 100, nullptr},
        {"50 MB, the header claiming 1000 bytes", farAt, packedFar.size(), 1000, nullptr},
        {"a header claiming 4 GB", at, packedAt.size(), 0xFFFFFFFFull, nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const OlmArchiveEntry entry{u"m", c.offset, c.compressed, c.uncompressed};
        if (!c.content) {
            EXPECT_THROW(delete[] m_reader.ReadItemFile(entry), CFileException);
            continue;
        }
        std::unique_ptr<char[]> buffer(m_reader.ReadItemFile(entry));
        EXPECT_EQ(std::string(buffer.get(), c.uncompressed), *c.content);
        EXPECT_EQ(buffer[c.uncompressed], '\0');
    }
    // The limit is the item reads' own: other members are read as their header states.
    EXPECT_EQ(Read(pastAt, packedPast.size(), limit + 1), past);
}

// The item file read in pieces holds what ReadItemFile's buffer holds before its zero fill, in
// every shape of member, and is refused where ReadItemFile is refused; a receiver that wants no
// more gets no more.
TEST_F(ZipReaderReadTest, ItemFilePiecesAreTheBytesOfTheItemFile) {
    constexpr std::uint64_t limit = 100000;
    m_reader.m_nMaxItemFileSize = limit;
    const std::string text = Lines(90000);
    const std::string packed = RawDeflate(text);
    const std::string damaged = RawDeflate(Lines(30000), false) + std::string(64, '\xFF');
    const std::string past = RawDeflate(Lines(limit + 1));
    const std::uint64_t at = Open(packed + damaged + past + text);
    const std::uint64_t damagedAt = at + packed.size();
    const std::uint64_t pastAt = damagedAt + damaged.size();
    const std::uint64_t storedAt = pastAt + past.size();
    const struct {
        const char* what;
        std::uint64_t offset, compressed, uncompressed;
    } cases[] = {
        {"stored", storedAt, text.size(), text.size()},
        {"stored, empty", storedAt, 0, 0},
        {"deflated, many pieces", at, packed.size(), text.size()},
        {"deflated, the stream shorter than claimed", at, packed.size(), text.size() + 500},
        {"deflated, the output past the claimed size", at, packed.size(), 20000},
        {"damaged stream", damagedAt, damaged.size(), 35000},
        {"deflated past the limit", pastAt, past.size(), limit},
        {"stored past the limit", storedAt, limit + 1, limit + 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const OlmArchiveEntry entry{u"m", c.offset, c.compressed, c.uncompressed};
        std::string pieces;
        std::size_t largest = 0;
        auto receive = [&](const unsigned char* piece, std::size_t count) {
            pieces.append(reinterpret_cast<const char*>(piece), count);
            largest = std::max(largest, count);
            return true;
        };
        std::unique_ptr<char[]> buffer;
        try {
            buffer.reset(m_reader.ReadItemFile(entry));
        } catch (const COlmItemFileTooLarge&) {
            EXPECT_THROW(m_reader.ReadItemFilePieces(entry, receive), COlmItemFileTooLarge);
            continue;
        }
        m_reader.ReadItemFilePieces(entry, receive);
        ASSERT_LE(pieces.size(), c.uncompressed);
        EXPECT_EQ(pieces, std::string(buffer.get(), pieces.size()));
        EXPECT_EQ(std::string(buffer.get() + pieces.size(), c.uncompressed - pieces.size()),
                  std::string(c.uncompressed - pieces.size(), '\0'));
        EXPECT_LE(largest, 16384u);
    }
    std::size_t calls = 0;
    m_reader.ReadItemFilePieces(OlmArchiveEntry{u"m", at, packed.size(), text.size()},
                                [&](const unsigned char*, std::size_t) { return ++calls < 2; });
    EXPECT_EQ(calls, 2u);
}

// A read says how it went, with what the job needs to tell it: the content when there is one
// (for a damaged stream, its good beginning), the size the header states, and the limit an item
// file is past.
TEST_F(ZipReaderReadTest, EachReadSaysHowItWent) {
    constexpr std::uint64_t limit = 30000;
    m_reader.m_nMaxItemFileSize = limit;
    const std::string good = Lines(20000);
    const std::string packed = RawDeflate(good);
    const std::string damaged = RawDeflate(good, false) + std::string(64, '\xFF');
    const std::string past = RawDeflate(Lines(limit + 1));
    // The last member of a copy cut short inside its deflated data: its beginning inflates, and
    // the rest would come out as zeros, as if they were its content.
    const std::uint64_t cutSize = limit - 1000;
    const std::string cut = RawDeflate(Lines(cutSize));
    const std::uint64_t at = Open(packed + damaged + past + cut.substr(0, cut.size() / 2), "");
    const std::uint64_t damagedAt = at + packed.size();
    const std::uint64_t pastAt = damagedAt + damaged.size();
    const std::uint64_t cutAt = pastAt + past.size();
    const struct {
        const char* what;
        bool item; // read as an item file
        std::uint64_t offset, compressed, uncompressed;
        OlmReadOutcome outcome;
        std::uint64_t kept;  // the bytes of `good` the content begins with
        std::uint64_t limit; // the limit the read names
    } cases[] = {
        {"whole", false, at, packed.size(), good.size(), OlmReadOutcome::Read, good.size(), 0},
        {"whole item file", true, at, packed.size(), good.size(), OlmReadOutcome::Read, good.size(),
         0},
        {"damaged", false, damagedAt, damaged.size(), good.size() + 500, OlmReadOutcome::Damaged,
         good.size(), 0},
        {"damaged item file", true, damagedAt, damaged.size(), good.size() + 500,
         OlmReadOutcome::Damaged, good.size(), 0},
        {"stored past the end", false, at, 1000000, 1000000, OlmReadOutcome::DataPastEnd, 0, 0},
        {"deflated, cut short inside its stream", false, cutAt, cut.size(), cutSize,
         OlmReadOutcome::DataPastEnd, 0, 0},
        {"item file cut short inside its stream", true, cutAt, cut.size(), cutSize,
         OlmReadOutcome::DataPastEnd, 0, 0},
        {"more than deflate can give", false, at, packed.size(), packed.size() * 1100 + 2000,
         OlmReadOutcome::SizesCannotBeTrue, 0, 0},
        {"4 GB content", false, at, 100, 0xFFFFFFFFull, OlmReadOutcome::TooLargeToHold, 0, 0},
        {"item file stating more than the limit", true, at, packed.size(), limit + 1,
         OlmReadOutcome::ItemTooLarge, 0, limit},
        {"item file inflating past the limit", true, pastAt, past.size(), 100,
         OlmReadOutcome::ItemTooLarge, 0, limit},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const OlmArchiveEntry entry{u"m", c.offset, c.compressed, c.uncompressed};
        const OlmMemberRead read = c.item ? m_reader.ReadItem(entry) : m_reader.ReadMember(entry);
        EXPECT_EQ(read.outcome, c.outcome);
        EXPECT_EQ(read.size, c.uncompressed);
        if (c.outcome == OlmReadOutcome::ItemTooLarge) {
            EXPECT_EQ(read.limit, c.limit);
        }
        if (c.kept == 0) {
            EXPECT_EQ(read.content, nullptr);
            continue;
        }
        ASSERT_NE(read.content, nullptr);
        EXPECT_EQ(std::string(read.content.get(), c.kept), good.substr(0, c.kept));
        EXPECT_EQ(std::string(read.content.get() + c.kept, c.uncompressed + 1 - c.kept),
                  std::string(c.uncompressed + 1 - c.kept, '\0'));
        if (c.item) {
            std::string pieces;
            const OlmMemberRead inPieces =
                m_reader.ReadItemPieces(entry, [&](const unsigned char* piece, std::size_t count) {
                    pieces.append(reinterpret_cast<const char*>(piece), count);
                    return true;
                });
            EXPECT_EQ(inPieces.outcome, c.outcome);
            EXPECT_EQ(pieces, good.substr(0, c.kept));
        }
    }
    // Read in pieces, a cut item file hands on nothing.
    std::size_t handed = 0;
    const OlmMemberRead cutPieces =
        m_reader.ReadItemPieces(OlmArchiveEntry{u"m", cutAt, cut.size(), cutSize},
                                [&](const unsigned char*, std::size_t count) {
                                    handed += count;
                                    return true;
                                });
    EXPECT_EQ(cutPieces.outcome, OlmReadOutcome::DataPastEnd);
    EXPECT_EQ(handed, 0u);
    m_reader.Close();
    EXPECT_EQ(m_reader.ReadMember(OlmArchiveEntry{u"m", at, 5, 5}).outcome,
              OlmReadOutcome::ReadFailed);
}

} // namespace
