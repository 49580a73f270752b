/*
 * Checks the snapshot that saves an archive scan. WriteSnapshot passes the archive path and the
 * entry records to a write callback in chunks. CSnapshotReader reads them back in a fixed order:
 * path, entry count, then each record, noting in GetFailure why it stopped. Numbers are
 * little-endian; each text is a 32-bit byte length followed by UTF-16 units, and each record is
 * three 64-bit numbers followed by its name. Further tests cover damaged files, over-long names, a
 * failing write, and LeaveOutEntriesNotInArchive, which keeps only entries that the archive's
 * headers confirm.
 */
#include "app/SnapshotFile.h"

#include "olm/OlmZipReader.h"
#include "platform/File.h"
#include "tests/support/ArchiveWriter.h"
#include "tests/support/ScratchFolder.h"
#include "tests/support/WholeFile.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

using qolm::CSnapshotReader;

namespace {

using Failure = CSnapshotReader::Failure;

// Where the names of the test's own entries live, for the whole run.
COlmNamePool& TestNames() {
    static COlmNamePool names;
    return names;
}

OlmArchiveEntry Entry(const std::u16string& name, std::uint64_t offset, std::uint64_t compressed,
                      std::uint64_t uncompressed) {
    OlmArchiveEntry entry;
    entry.Name = TestNames().Add(name);
    entry.DataOffset = offset;
    entry.CompressedSize = compressed;
    entry.UncompressedSize = uncompressed;
    return entry;
}

// Gathers the chunks passed to the write callback, in order, into one string.
std::string Encode(const std::u16string& path, const std::vector<OlmArchiveEntry>& entries) {
    std::string bytes;
    qolm::WriteSnapshot(path, entries, [&bytes](const void* data, std::size_t size) {
        bytes.append(static_cast<const char*>(data), size);
    });
    return bytes;
}

// Little-endian, as the snapshot stores numbers: U32(12) is the bytes 12, 0, 0, 0.
std::string U32(std::uint32_t v) {
    std::string out;
    for (int i = 0; i < 4; ++i)
        out.push_back(char((v >> (8 * i)) & 0xFF));
    return out;
}

std::string U64(std::uint64_t v) {
    std::string out;
    for (int i = 0; i < 8; ++i)
        out.push_back(char((v >> (8 * i)) & 0xFF));
    return out;
}

struct Loaded {
    std::u16string path;
    // Each decode gets its own pool for the names it reads.
    std::unique_ptr<COlmNamePool> names = std::make_unique<COlmNamePool>(); // the entries' names
    std::vector<OlmArchiveEntry> entries;
    Failure failure = Failure::None;
};

// Reads a snapshot the way the load does: path, count, then each record.
Loaded Decode(const std::string& bytes) {
    // The reader works on a CFile, so the bytes go through a scratch file first.
    CScratchFolder folder;
    const std::string file = folder.File("s.OLMSNAP");
    std::ofstream(file, std::ios::binary) << bytes;
    CFile snapshot;
    EXPECT_TRUE(snapshot.Open(file, CFile::modeRead));
    CSnapshotReader reader(snapshot);
    Loaded loaded;
    std::uint64_t count = 0;
    // Each read is tried only if the one before it succeeded, so the loop stops at the first
    // failure.
    if (reader.ReadPath(loaded.path) && reader.ReadEntryCount(count)) {
        OlmArchiveEntry entry;
        for (std::uint64_t i = 0; i < count && reader.ReadEntry(entry, *loaded.names); ++i)
            loaded.entries.push_back(entry);
    }
    // Read after the loop, so a failure at any step is reported; None means everything was read.
    loaded.failure = reader.GetFailure();
    return loaded;
}

// The file is 56 bytes: a 4-byte length, 12 bytes for the 6 path units, an 8-byte count, then the
// record's three 8-byte numbers, a 4-byte length and 4 bytes for the 2 name units.
TEST(SnapshotFileTest, ExactLayoutOfOneRecord) {
    const std::string bytes =
        Encode(u"/m.olm", {Entry(u"A/", 0x0102030405060708ull, 0x11, 0xFFFFFFFF01ull)});
    const std::string expected = U32(12) + std::string("/\0m\0.\0o\0l\0m\0", 12) + U64(1) +
                                 U64(0x0102030405060708ull) + U64(0x11) + U64(0xFFFFFFFF01ull) +
                                 U32(4) + std::string("A\0/\0", 4);
    EXPECT_EQ(bytes, expected);
    EXPECT_EQ(bytes.size(), 12 + 12 + 28 + 4u);
}

TEST(SnapshotFileTest, RoundTrips) {
    struct Case {
        const char* what;
        std::u16string path;
        std::vector<OlmArchiveEntry> entries;
        std::size_t size; // bytes of the file
    };
    // A file is 12 bytes of path length and count, 2 bytes per path unit, and 28 bytes plus 2 per
    // name unit for each record. A surrogate pair counts as two units, so the non-ASCII case is 12
    // + 48 + 2 × 28 + 24 + 8 = 148.
    const Case cases[] = {
        {"archive without members: N = 0, 12 + L bytes", u"/x.olm", {}, 12 + 12},
        {"empty path: L = 0", u"", {Entry(u"Local/", 1, 2, 3)}, 12 + 28 + 12},
        {"non-ASCII path and names keep their code units",
         u"/home/\u00e9l\u00e8ve/\u041f\u043e\u0447\u0442\u0430/\u6587\u4ef6.olm",
         {Entry(u"Local/\u00c3\u00a9t\u00c3\u00a9/", 7, 8, 9),
          Entry(u"\U0001F600/\uFFFF", 0, 0, 0)},
         12 + 2 * 24 + 2 * 28 + 2 * 12 + 2 * 4},
        {"huge values", u"/y", {Entry(u"n", ~0ull, ~0ull - 1, ~0ull - 2)}, 12 + 4 + 28 + 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string bytes = Encode(c.path, c.entries);
        EXPECT_EQ(bytes.size(), c.size);
        const Loaded loaded = Decode(bytes);
        EXPECT_EQ(loaded.failure, Failure::None);
        EXPECT_EQ(loaded.path, c.path);
        ASSERT_EQ(loaded.entries.size(), c.entries.size());
        for (std::size_t i = 0; i < c.entries.size(); ++i) {
            EXPECT_EQ(loaded.entries[i].Name, c.entries[i].Name);
            EXPECT_EQ(loaded.entries[i].DataOffset, c.entries[i].DataOffset);
            EXPECT_EQ(loaded.entries[i].CompressedSize, c.entries[i].CompressedSize);
            EXPECT_EQ(loaded.entries[i].UncompressedSize, c.entries[i].UncompressedSize);
        }
    }
}

// The written lengths still cover the units after the NUL, so the record after the path is read
// from its place, while each text keeps only what comes before the NUL.
TEST(SnapshotFileTest, TextsAreCutAtTheirFirstNul) {
    const std::u16string withNul(u"Lo\0cal/", 7);
    const Loaded loaded = Decode(Encode(std::u16string(u"/a\0b", 4), {Entry(withNul, 1, 1, 1)}));
    EXPECT_EQ(loaded.failure, Failure::None);
    EXPECT_EQ(loaded.path, u"/a");
    ASSERT_EQ(loaded.entries.size(), 1u);
    EXPECT_EQ(loaded.entries[0].Name, u"Lo");
}

// A length of 3 reads 'A' as one unit and 'B' as a unit of its own with a zero high byte.
TEST(SnapshotFileTest, OddLengthKeepsItsLastByteAsALowHalf) {
    const Loaded loaded = Decode(U32(3) + std::string("A\0B", 3) + U64(0));
    EXPECT_EQ(loaded.failure, Failure::None);
    EXPECT_EQ(loaded.path, u"AB");
}

// The count is checked against the bytes left before any record is read, so a count that is too
// large reads none. Two records in 56 bytes pass that check, and the second record, with 26 bytes,
// ends inside its fixed part. An entry whose name fails to read is not counted.
TEST(SnapshotFileTest, DamagedFilesEndTheLoadWithoutReadingPastTheFile) {
    const std::string good = Encode(u"/p", {Entry(u"Local/Inbox/", 1, 2, 3)});
    const std::string record = U64(1) + U64(2) + U64(3) + U32(2) + std::string("A\0", 2);
    struct Case {
        const char* what;
        std::string bytes;
        Failure failure;
        std::size_t entriesRead;
    };
    const Case cases[] = {
        {"empty file", "", Failure::Truncated, 0},
        {"cut inside L", U32(4).substr(0, 3), Failure::Truncated, 0},
        {"L beyond the file", U32(0x7FFFFFF0) + "ab", Failure::BadLength, 0},
        {"no count", U32(0), Failure::Truncated, 0},
        {"count too large for the bytes left", U32(0) + U64(~0ull), Failure::BadCount, 0},
        {"count one more than the records", U32(0) + U64(2) + record, Failure::BadCount, 0},
        {"last record cut inside its fixed part",
         U32(0) + U64(2) + record + record.substr(0, 22) + "xxxx", Failure::Truncated, 1},
        {"name length beyond the file",
         U32(0) + U64(1) + U64(1) + U64(2) + U64(3) + U32(0xFFFFFFFF), Failure::BadLength, 0},
        {"whole file cut in the last name", good.substr(0, good.size() - 1), Failure::BadLength, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const Loaded loaded = Decode(c.bytes);
        EXPECT_EQ(loaded.failure, c.failure);
        EXPECT_EQ(loaded.entries.size(), c.entriesRead);
    }
}

// A folder name per "/": a name no scan can list would nest folders by the hundred thousand.
TEST(SnapshotFileTest, ANameLongerThanTheScanListsIsDamage) {
    std::u16string deepest;
    // Two units a step reach the stated 1,024 exactly.
    while (deepest.size() < kMaxEntryNameLength)
        deepest += u"a/";
    const struct {
        const char* what;
        std::u16string name;
        Failure failure;
        std::size_t entriesRead;
    } cases[] = {
        {"as long as the scan's longest", deepest, Failure::None, 2},
        {"one unit longer", deepest + u"b", Failure::LongName, 1},
        {"100,000 levels deep", std::u16string(200000, u'/'), Failure::LongName, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const Loaded loaded =
            Decode(Encode(u"/p", {Entry(u"Local/", 1, 2, 3), Entry(c.name, 4, 5, 6)}));
        EXPECT_EQ(loaded.failure, c.failure);
        ASSERT_EQ(loaded.entries.size(), c.entriesRead);
        // When the second entry is refused, the first is still loaded and the load stops there.
        EXPECT_EQ(loaded.entries.back().Name, c.entriesRead == 2 ? c.name : u"Local/");
    }
    // An odd byte count whose last half unit would make the name one unit too long.
    const Loaded odd =
        Decode(U32(0) + U64(1) + U64(1) + U64(2) + U64(3) + U32(2 * kMaxEntryNameLength + 1) +
               std::string(2 * kMaxEntryNameLength + 1, 'a'));
    EXPECT_EQ(odd.failure, Failure::LongName);
}

TEST(SnapshotFileTest, AFailingWriteStopsTheWriter) {
    // Enough records for several chunks; the second chunk meets a full disk.
    std::vector<OlmArchiveEntry> entries(3 * qolm::kSnapshotWriteChunk / 60,
                                         Entry(u"Local/com.microsoft.__Messages/Inbox/", 1, 2, 3));
    int writes = 0;
    std::size_t written = 0;
    EXPECT_THROW(qolm::WriteSnapshot(u"/p", entries,
                                     [&](const void*, std::size_t size) {
                                         if (++writes == 2)
                                             throw CFileException(CFileException::diskFull, 28, "s",
                                                                  "no space");
                                         written += size;
                                     }),
                 CFileException);
    EXPECT_EQ(writes, 2);
    // The first call alone passed at least one chunk.
    EXPECT_GE(written, qolm::kSnapshotWriteChunk);
}

// The entries of a loaded snapshot are kept only as the archive's own headers describe them, each
// member once: a snapshot can name one member's data under many names, and every row listed
// from them would read that data again.
TEST(SnapshotFileTest, EntriesTheArchiveDoesNotHoldAreLeftOut) {
    CScratchFolder folder;
    // A stored .zip attachment holds a local header of its own, inside the outer member's data.
    const std::string inner = folder.File("inner.zip");
    ASSERT_TRUE(WriteArchive(inner, {{"Local/Inbox/inner.xml", "<email>inner</email>"}}));
    const std::string archive = folder.File("a.olm");
    ASSERT_TRUE(WriteArchive(archive, {{"Local/", ""},
                                       {"Local/Inbox/", ""},
                                       {"Local/Inbox/message_00001.xml", "<email>one</email>"},
                                       {"Local/Inbox/outer.zip", ReadWholeFile(inner)},
                                       {"Local/Inbox/message_00002.xml", "<email>two</email>"}}));
    COlmZipReader scan;
    ASSERT_EQ(scan.ScanArchive(std::u16string(archive.begin(), archive.end())),
              OlmScanOutcome::Completed);
    ASSERT_EQ(scan.m_Entries.size(), 5u);
    const OlmArchiveEntry local = scan.m_Entries[0], inbox = scan.m_Entries[1],
                          one = scan.m_Entries[2], outer = scan.m_Entries[3],
                          two = scan.m_Entries[4];
    // The inner member's data follows its 30-byte local header and its 21-unit name, inside the
    // outer member's stored data; its 20 bytes are '<email>inner</email>'.
    const OlmArchiveEntry innerMail =
        Entry(u"Local/Inbox/inner.xml", outer.DataOffset + 30 + 21, 20, 20);
    // Copies an entry and applies one change to the copy.
    const auto with = [](OlmArchiveEntry e, auto change) {
        change(e);
        return e;
    };
    // The cases run in this order: a repeat is left out after its first appearance, and the inner
    // member is left out although it comes before the outer one.
    const struct {
        const char* what;
        OlmArchiveEntry entry;
        bool kept;
    } cases[] = {
        {"a folder as the scan lists it", local, true},
        {"an e-mail as the scan lists it", one, true},
        {"a member inside another member's data, before it in the snapshot", innerMail, false},
        {"the member that holds it", outer, true},
        {"the same member again", one, false},
        {"wrong offset", with(two, [](auto& e) { e.DataOffset += 1; }), false},
        {"name differs", with(two, [](auto& e) { e.Name = u"Local/Inbox/message_00003.xml"; }),
         false},
        {"sizes differ", with(two, [](auto& e) { e.UncompressedSize = 60u << 20; }), false},
        {"offset past the end", with(two, [](auto& e) { e.DataOffset = 1ull << 40; }), false},
        {"header that names a different member: another e-mail's data",
         with(two, [&](auto& e) { e.DataOffset = one.DataOffset; }), false},
        {"the same folder again", local, false},
        {"another folder", inbox, true},
        {"the last e-mail", two, true},
    };
    COlmZipReader zip;
    ASSERT_TRUE(zip.Open(archive, CFile::modeRead));
    std::vector<std::u16string> expected;
    std::size_t leftOut = 0;
    for (const auto& c : cases) {
        zip.m_Entries.push_back(c.entry);
        if (c.kept)
            expected.push_back(c.entry.Name.str());
        else
            ++leftOut;
    }
    // It returns how many entries it left out and keeps the rest in their order with their numbers
    // unchanged, as the loop below checks.
    EXPECT_EQ(qolm::LeaveOutEntriesNotInArchive(zip), leftOut);
    std::vector<std::u16string> kept;
    for (const OlmArchiveEntry& entry : zip.m_Entries)
        kept.push_back(entry.Name.str());
    EXPECT_EQ(kept, expected);
    for (std::size_t i = 0, k = 0; i < std::size(cases); ++i) {
        if (!cases[i].kept)
            continue;
        SCOPED_TRACE(cases[i].what);
        ASSERT_LT(k, zip.m_Entries.size());
        EXPECT_EQ(zip.m_Entries[k].DataOffset, cases[i].entry.DataOffset);
        EXPECT_EQ(zip.m_Entries[k].CompressedSize, cases[i].entry.CompressedSize);
        EXPECT_EQ(zip.m_Entries[k].UncompressedSize, cases[i].entry.UncompressedSize);
        ++k;
    }

    // The member inside another is kept when the other is not among the entries: alone it is one
    // member, whose header describes it.
    zip.m_Entries = {innerMail, two};
    EXPECT_EQ(qolm::LeaveOutEntriesNotInArchive(zip), 0u);
    // None of them found: every entry is left out.
    zip.m_Entries = {cases[5].entry, cases[6].entry, cases[8].entry};
    EXPECT_EQ(qolm::LeaveOutEntriesNotInArchive(zip), 3u);
    EXPECT_TRUE(zip.m_Entries.empty());
}

} // namespace
