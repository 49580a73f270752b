// The archive scan: the entry list, its progress messages and its failures, on the real export
// and on archives generated for each shape of header the scan must handle.
#include "olm/OlmZipReader.h"
#include "platform/WindowMessages.h"
#include "tests/olm/ZipReaderTestSupport.h"
#include "tests/support/FifoTestSupport.h"
#include "tests/support/MessageBoxRecorder.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>
#include <iterator>
#include <memory>
#include <new>
#include <stdexcept>
#include <string>

namespace {

using namespace zipreader_test;

constexpr std::uint64_t kMB = 0x100000;

void ExpectEntriesMatch(const std::vector<OlmArchiveEntry>& entries,
                        const std::vector<ManifestRow>& expected) {
    ASSERT_EQ(entries.size(), expected.size());
    for (std::size_t i = 0; i < entries.size(); ++i) {
        SCOPED_TRACE("entry " + std::to_string(i) + " " + expected[i].name);
        EXPECT_EQ(Narrow(entries[i].Name), expected[i].name);
        EXPECT_EQ(entries[i].DataOffset, expected[i].dataOffset);
        EXPECT_EQ(entries[i].CompressedSize, expected[i].compressedSize);
        EXPECT_EQ(entries[i].UncompressedSize, expected[i].uncompressedSize);
    }
}

void ExpectContentsMatch(COlmZipReader& reader, const std::vector<ManifestRow>& expected) {
    ASSERT_EQ(reader.m_Entries.size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i) {
        std::unique_ptr<char[]> content(reader.ReadEntry(reader.m_Entries[i]));
        const std::uint64_t size = reader.m_Entries[i].UncompressedSize;
        EXPECT_EQ(Crc32(content.get(), size), expected[i].crc32) << expected[i].name;
        EXPECT_EQ(content[size], '\0') << expected[i].name;
    }
}

std::uintptr_t PerMille(std::uint64_t x, std::uint64_t y) {
    return static_cast<std::uintptr_t>(1000.0 * static_cast<double>(x) / static_cast<double>(y));
}

Message Range() {
    return {UM_PROGRESS_RANGE, 0, 1000};
}
Message Pos(std::uintptr_t value) {
    return {UM_PROGRESS_POS, value, 0};
}

TEST(ZipReaderScanTest, RealExportListsItsCentralDirectoryAndReadsBackEveryMember) {
    const auto expected =
        ReadManifest(std::string(QOLM_SHARED_DIR) + "/fixtures/real/outlook_example.members.tsv");
    ASSERT_EQ(expected.size(), 53u);
    COlmZipReader reader;
    RecordingTarget target;
    reader.m_hNotifyWnd = &target;
    ASSERT_EQ(reader.ScanArchive(u"" QOLM_REAL_OLM), OlmScanOutcome::Completed);
    EXPECT_TRUE(reader.IsOpen());
    ExpectEntriesMatch(reader.m_Entries, expected);
    ExpectContentsMatch(reader, expected);
    EXPECT_EQ(reader.m_HeaderOffsets.size(), 53u);
    // The header pass reports 0 first and 1000 at the very end.
    ASSERT_GE(target.messages.size(), 55u);
    EXPECT_EQ(target.messages.front(), Range());
    EXPECT_EQ(target.messages.back(), Pos(1000));
    const std::size_t headerPass = target.messages.size() - 54;
    for (std::size_t j = 0; j < 53; ++j)
        EXPECT_EQ(target.messages[headerPass + j], Pos(PerMille(j, 53)));
}

// Every shape the scan meets in one archive: ZIP64 and plain headers, stored and deflated data,
// junk between members, data descriptors with and without their signature, member data full of
// header signatures, a header straddling a 1 MB block boundary, a member spanning several blocks,
// a header exactly where a block's last whole header fits, and headers after the last full block.
const char kEdgeArchive[] = R"({"members": [
  {"op": "folder", "name": "Local/"},
  {"op": "add", "name": "Local/a.xml", "data": "hello"},
  {"op": "add", "name": "Local/plain.bin", "size": 3000, "fill": "random", "zip64": false},
  {"op": "junk", "size": 777, "fill": "zero"},
  {"op": "junk", "data_hex": "504b0708"},
  {"op": "add", "name": "Local/text.xml", "size": 50000, "fill": "text", "method": "deflate"},
  {"op": "add", "name": "Local/random.bin", "size": 40000, "fill": "random", "seed": 3,
   "method": "deflate", "zip64": false},
  {"op": "add", "name": "Local/signatures.bin", "size": 5000, "fill": "signatures"},
  {"op": "add", "name": "Local/desc-sig.txt", "size": 2000, "fill": "text", "zip64": false,
   "descriptor": "sig"},
  {"op": "add", "name": "Local/desc-nosig.txt", "size": 3000, "fill": "text", "zip64": false,
   "descriptor": "nosig", "method": "deflate"},
  {"op": "add", "name": "Local/after-descriptor.xml", "data": "x"},
  {"op": "pad_to", "offset": 1048566},
  {"op": "add", "name": "Local/straddle.bin", "size": 100, "fill": "random"},
  {"op": "add", "name": "Local/big.bin", "size": 3500000, "fill": "signatures"},
  {"op": "add", "name": "Local/after-big.xml", "data": "after"},
  {"op": "pad_to", "offset": 5242850},
  {"op": "add", "name": "Local/at-block-limit.xml", "data": "limit", "zip64": false},
  {"op": "junk", "size": 20000, "fill": "zero"},
  {"op": "add", "name": "Local/in-tail.bin", "size": 70000, "fill": "random", "seed": 9,
   "method": "deflate"}
]})";

TEST(ZipReaderScanTest, GeneratedEdgeArchiveListsEveryMemberWithItsSizes) {
    CScratchFolder folder;
    const GeneratedArchive archive = Generate(folder, "edge", kEdgeArchive);
    ASSERT_EQ(archive.members.size(), 14u);
    ASSERT_EQ(archive.members[9].name, "Local/straddle.bin");
    ASSERT_LT(archive.members[9].dataOffset - 20 - 18 - 30, kMB); // the straddling header
    ASSERT_GT(archive.members[9].dataOffset - 20 - 18, kMB);
    COlmZipReader reader;
    RecordingTarget target;
    reader.m_hNotifyWnd = &target;
    ASSERT_EQ(reader.ScanArchive(u"" + std::u16string(archive.path.begin(), archive.path.end())),
              OlmScanOutcome::Completed);
    ExpectEntriesMatch(reader.m_Entries, archive.members);
    ExpectContentsMatch(reader, archive.members);

    // Phase one's positions only grow and stay within the file; the header pass follows.
    const std::size_t count = reader.m_HeaderOffsets.size();
    ASSERT_EQ(count, 14u);
    ASSERT_GT(target.messages.size(), count + 2);
    EXPECT_EQ(target.messages.front(), Range());
    std::uintptr_t previous = 0;
    const std::size_t headerPass = target.messages.size() - count - 1;
    for (std::size_t i = 1; i < headerPass; ++i) {
        EXPECT_EQ(target.messages[i].message, UM_PROGRESS_POS);
        EXPECT_GE(target.messages[i].wParam, previous);
        EXPECT_LE(target.messages[i].wParam, 1000u);
        previous = target.messages[i].wParam;
    }
    for (std::size_t j = 0; j < count; ++j)
        EXPECT_EQ(target.messages[headerPass + j], Pos(PerMille(j, count)));
    EXPECT_EQ(target.messages.back(), Pos(1000));
}

TEST(ZipReaderScanTest, ProgressFollowsEachMemberAndThenEachHeader) {
    CScratchFolder folder;
    // Two plain members of 41 bytes each and nothing else: an 82-byte file.
    const GeneratedArchive archive = Generate(folder, "two", R"({"central_directory": false,
      "members": [{"op": "add", "name": "a", "data": "0123456789", "zip64": false},
                  {"op": "add", "name": "b", "data": "0123456789", "zip64": false}]})");
    COlmZipReader reader;
    RecordingTarget target;
    reader.m_hNotifyWnd = &target;
    ASSERT_EQ(reader.ScanArchive(std::u16string(archive.path.begin(), archive.path.end())),
              OlmScanOutcome::Completed);
    const std::vector<Message> expected = {Range(), Pos(500), Pos(1000),
                                           Pos(0),  Pos(500), Pos(1000)};
    EXPECT_EQ(target.messages, expected);
}

TEST(ZipReaderScanTest, RejectedCandidatesAreSkippedWholeAndReported) {
    CScratchFolder folder;
    // A signature with flags 0x8000, member a, a signature with a 1025-byte name, member b.
    const GeneratedArchive archive = Generate(folder, "rejected", R"({"central_directory": false,
      "members": [
        {"op": "junk", "data_hex": "504b03041400008000000000000000000000000000000000000000000000"},
        {"op": "add", "name": "a", "data": "0123456789", "zip64": false},
        {"op": "junk", "data_hex": "504b03041400000000000000000000000000000000000000000001040000"},
        {"op": "add", "name": "b", "data": "0123456789", "zip64": false}]})");
    ASSERT_EQ(archive.members.size(), 2u);
    COlmZipReader reader;
    RecordingTarget target;
    reader.m_hNotifyWnd = &target;
    ASSERT_EQ(reader.ScanArchive(std::u16string(archive.path.begin(), archive.path.end())),
              OlmScanOutcome::Completed);
    ExpectEntriesMatch(reader.m_Entries, archive.members);
    const std::vector<Message> expected = {Range(),   Pos(PerMille(30, 142)),
                                           Pos(500),  Pos(PerMille(101, 142)),
                                           Pos(1000), Pos(0),
                                           Pos(500),  Pos(1000)};
    EXPECT_EQ(target.messages, expected);
}

TEST(ZipReaderScanTest, FileWithoutSignaturesReportsEvery10000Bytes) {
    CScratchFolder folder;
    const std::string path = folder.Write("zeros.olm", std::string(35000, '\0'));
    COlmZipReader reader;
    RecordingTarget target;
    reader.m_hNotifyWnd = &target;
    ASSERT_EQ(reader.ScanArchive(std::u16string(path.begin(), path.end())),
              OlmScanOutcome::Completed);
    EXPECT_TRUE(reader.m_Entries.empty());
    const std::vector<Message> expected = {Range(), Pos(285), Pos(571), Pos(857), Pos(1000)};
    EXPECT_EQ(target.messages, expected);
}

TEST(ZipReaderScanTest, MemberEndingNearABlockEndIsListedOnce) {
    // A 30-byte member (no name, no data) that ends just past the last position where a block
    // holds a whole header: the search goes on after it and never looks at it again.
    CScratchFolder folder;
    const GeneratedArchive archive = Generate(folder, "blockend", R"({"members": [
      {"op": "pad_to", "offset": 1048540},
      {"op": "add", "name": "", "data": "", "zip64": false},
      {"op": "add", "name": "after", "data": "x", "zip64": false},
      {"op": "junk", "size": 1100000, "fill": "zero"}]})");
    COlmZipReader reader;
    ASSERT_EQ(reader.ScanArchive(std::u16string(archive.path.begin(), archive.path.end())),
              OlmScanOutcome::Completed);
    ExpectEntriesMatch(reader.m_Entries, archive.members);
}

TEST(ZipReaderScanTest, DataDescriptorOfTheLastMemberIsTakenBeforeTheCentralDirectory) {
    // With a central directory the descriptor ends where it begins; without one, at the end of
    // the file. Both shapes, with and without the descriptor's signature.
    for (const char* shape : {R"("central_directory": true, "descriptor": "sig")",
                              R"("central_directory": true, "descriptor": "nosig")",
                              R"("central_directory": false, "descriptor": "sig")",
                              R"("central_directory": false, "descriptor": "nosig")"}) {
        SCOPED_TRACE(shape);
        std::string layout = R"({"central_directory": CD, "members": [
          {"op": "add", "name": "first.txt", "size": 900, "fill": "text", "zip64": false,
           "descriptor": DESC},
          {"op": "add", "name": "last.txt", "size": 5000, "fill": "text", "zip64": false,
           "method": "deflate", "descriptor": DESC}]})";
        const std::string text(shape);
        const bool cd = text.find("true") != std::string::npos;
        const std::string desc = text.find("nosig") != std::string::npos ? "\"nosig\"" : "\"sig\"";
        layout.replace(layout.find("CD"), 2, cd ? "true" : "false");
        layout.replace(layout.find("DESC"), 4, desc);
        layout.replace(layout.find("DESC"), 4, desc);
        CScratchFolder folder;
        const GeneratedArchive archive = Generate(folder, "desc", layout);
        COlmZipReader reader;
        ASSERT_EQ(reader.ScanArchive(std::u16string(archive.path.begin(), archive.path.end())),
                  OlmScanOutcome::Completed);
        ExpectEntriesMatch(reader.m_Entries, archive.members);
        ExpectContentsMatch(reader, archive.members);
    }
}

TEST(ZipReaderScanTest, HeaderFieldRulesOfTheEntries) {
    CScratchFolder folder;
    const std::string longestName(1024, 'n');
    const GeneratedArchive archive = Generate(folder, "rules", R"({"members": [
      {"op": "add", "name_hex": "c3a92e786d6c", "data": "utf8 name", "zip64": false},
      {"op": "add", "name_hex": "61620063642e786d6c", "data": "nul in name"},
      {"op": "add", "name": "utf8-flag-no-descriptor", "data": "abc", "zip64": false,
       "flags": 2048, "header_compressed": 0, "header_uncompressed": 0},
      {"op": "add", "name": "zip64-size-past-end", "data": "0123456789",
       "header_compressed": 1099511627776},
      {"op": "add", "name": "found-after", "data": "ok"},
      {"op": "add", "name": "version-46", "data": "0123456789", "zip64": false, "version": 46,
       "extra_hex": "01001000e703000000000000e703000000000000"},
      {"op": "add", "name": ")" + longestName + R"(", "data": "longest name"}]})");
    COlmZipReader reader;
    ASSERT_EQ(reader.ScanArchive(std::u16string(archive.path.begin(), archive.path.end())),
              OlmScanOutcome::CutShort);
    ASSERT_EQ(reader.m_Entries.size(), 7u);
    // Each stored byte becomes one code unit; nothing is decoded.
    EXPECT_EQ(reader.m_Entries[0].Name, u"\u00C3\u00A9.xml");
    // The name ends at its first zero byte; the data offset still counts every name byte.
    EXPECT_EQ(reader.m_Entries[1].Name, u"ab");
    EXPECT_EQ(reader.m_Entries[1].DataOffset, archive.members[1].dataOffset);
    // Bit 3 clear: zero sizes stay zero (the data is then searched, and holds no header).
    EXPECT_EQ(reader.m_Entries[2].CompressedSize, 0u);
    EXPECT_EQ(reader.m_Entries[2].UncompressedSize, 0u);
    // A ZIP64 size running past the file is listed as claimed but skipped as 1 byte, so the
    // next header is still found.
    EXPECT_EQ(reader.m_Entries[3].CompressedSize, 1099511627776u);
    EXPECT_EQ(reader.m_Entries[3].UncompressedSize, 10u);
    EXPECT_EQ(reader.m_Entries[4].Name, u"found-after");
    EXPECT_EQ(reader.m_Entries[4].DataOffset, archive.members[4].dataOffset);
    // Only version 45 reads the ZIP64 block: a later version keeps the header's own sizes.
    EXPECT_EQ(reader.m_Entries[5].CompressedSize, 10u);
    EXPECT_EQ(reader.m_Entries[5].UncompressedSize, 10u);
    // A name of 1,024 bytes is the longest a header may have, and still a header.
    EXPECT_EQ(Narrow(reader.m_Entries[6].Name), longestName);
    EXPECT_EQ(reader.m_Entries[6].DataOffset, archive.members[6].dataOffset);
}

TEST(ZipReaderScanTest, EndRecordsAnnouncingImpossiblyManyMembersChangeNothing) {
    // A large archive's end records are asked how many members to expect, to make room for them
    // at once. Here a ZIP64 end record announces 2^62 members (behind a directory signature and
    // a locator that lead to it): the scan lists the members there are, and nothing more.
    CScratchFolder folder;
    const GeneratedArchive archive = Generate(folder, "liar", R"({"central_directory": false,
      "members": [
        {"op": "add", "name": "a", "data": "0123456789", "zip64": false},
        {"op": "junk", "size": 67108864, "fill": "zero"},
        {"op": "add", "name": "b", "data": "0123456789"},
        {"op": "pad_to", "offset": 67109000},
        {"op": "junk", "data_hex": "504b0102000000000000000000000000000000000000000000000000000000000000000000000000000000000000"},
        {"op": "pad_to", "offset": 67109100},
        {"op": "junk", "data_hex": "504b06062c000000000000002d002d0000000000000000000000000000000040000000000000004000000000000000008800000400000000"},
        {"op": "junk", "data_hex": "504b060700000000ec0000040000000001000000"},
        {"op": "junk", "data_hex": "504b050600000000ffffffffffffffffffffffff0000"}]})");
    ASSERT_EQ(archive.members.size(), 2u);
    COlmZipReader reader;
    ASSERT_EQ(reader.ScanArchive(std::u16string(archive.path.begin(), archive.path.end())),
              OlmScanOutcome::Completed);
    ExpectEntriesMatch(reader.m_Entries, archive.members);
    EXPECT_EQ(reader.m_HeaderOffsets.size(), 2u);
    ExpectContentsMatch(reader, archive.members);
}

// Little-endian fields of the ZIP records the tests below write themselves; a run of several
// zero fields is written as one.
void PutLe(std::string& out, std::uint64_t value, int bytes) {
    for (int i = 0; i < bytes; ++i)
        out.push_back(static_cast<char>(i < 8 ? (value >> (8 * i)) & 0xFF : 0));
}

// A stored member of one byte, version 20, no extra field.
std::string LocalMember(const std::string& name) {
    std::string out;
    PutLe(out, 0x04034B50, 4);
    PutLe(out, 20, 2);
    PutLe(out, 0, 2 + 2 + 2 + 2 + 4); // flags, method, time, date, CRC
    PutLe(out, 1, 4);
    PutLe(out, 1, 4);
    PutLe(out, name.size(), 2);
    PutLe(out, 0, 2);
    return out + name + "x";
}

// The central directory's record of the member whose local header is at `offset`.
std::string DirectoryRecord(const std::string& name, std::uint64_t offset) {
    std::string out;
    PutLe(out, 0x02014B50, 4);
    PutLe(out, 20, 2);
    PutLe(out, 20, 2);
    PutLe(out, 0, 2 + 2 + 2 + 2 + 4);
    PutLe(out, 1, 4);
    PutLe(out, 1, 4);
    PutLe(out, name.size(), 2);
    PutLe(out, 0, 2 + 2 + 2 + 2 + 4); // extra, comment, disk, internal and external attributes
    PutLe(out, offset, 4);
    return out + name;
}

// A ZIP64 end record at `at` announcing `members` in a directory of `size` bytes at `directory`,
// its locator, and the end record that escapes every field to them; or, with countOnly, escapes
// only the member count and keeps the directory's 32-bit size and offset, as Python's zipfile
// writes an archive of more than 65,535 members that is smaller than 4 GB.
std::string Zip64EndRecords(std::uint64_t at, std::uint64_t members, std::uint64_t size,
                            std::uint64_t directory, bool countOnly = false) {
    std::string out;
    PutLe(out, 0x06064B50, 4);
    PutLe(out, 44, 8);
    PutLe(out, 45, 2);
    PutLe(out, 45, 2);
    PutLe(out, 0, 4 + 4);
    PutLe(out, members, 8);
    PutLe(out, members, 8);
    PutLe(out, size, 8);
    PutLe(out, directory, 8);
    PutLe(out, 0x07064B50, 4);
    PutLe(out, 0, 4);
    PutLe(out, at, 8);
    PutLe(out, 1, 4);
    PutLe(out, 0x06054B50, 4);
    if (countOnly) {
        PutLe(out, 0, 4); // disk numbers
        PutLe(out, 0xFFFFFFFF, 4);
        PutLe(out, size, 4);
        PutLe(out, directory, 4);
    } else {
        PutLe(out, 0xFFFFFFFF, 4);
        PutLe(out, 0xFFFFFFFF, 4);
        PutLe(out, 0xFFFFFFFFFFFFFFFFull, 8);
    }
    PutLe(out, 0, 2);
    return out;
}

TEST(ZipReaderScanTest, AnnouncedMemberCountIsBelievedOnlyAsFarAsTheDirectoryHoldsIt) {
    // A large archive's end records are asked how many members to expect, and the lists are
    // sized for that many at once. The count is only as good as the directory it describes:
    // each record takes 46 bytes at least, and each local header before it 30. An archive past
    // 64 MB (a hole makes up most of it) with `members` members and the end records below. A
    // count the lists could be sized for (10^9, 200,000) is false as surely as 2^64 - 1 is.
    struct Case {
        const char* what;
        std::size_t members;
        bool earlyDirectory;      // the directory's offset points right after the first member
        std::uint64_t announced;  // the end records' member count
        std::uint64_t sizeField;  // the end records' directory size; 0: its true size
        std::size_t mostCapacity; // neither list may hold more
        bool countOnly = false;   // the end record escapes only the count (Python's zipfile)
    };
    const Case cases[] = {
        {"2^64-1 members announced for a directory of one record", 1, false, 0xFFFFFFFFFFFFFFFFull,
         0, 1024},
        {"a directory size that runs past the end records", 1, false, 0xFFFFFFFFFFFFFFFFull,
         0x4000000000000000ull, 1024},
        {"a directory that starts right after the first member and fills the file", 1, true,
         0xFFFFFFFFFFFFFFFFull, 0, 1024},
        {"10^9 members announced for a directory of one record", 1, false, 1000000000, 0, 1024},
        {"200,000 members announced for a directory of one record", 1, false, 200000, 0, 1024},
        {"an honest count of 3000 members is made room for at once", 3000, false, 3000, 0, 3000},
        {"the count is read from the ZIP64 end record when it is the only field escaped to it",
         3000, false, 3000, 0, 3000, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CScratchFolder folder;
        std::string members;
        std::string directory;
        for (std::size_t i = 0; i < c.members; ++i) {
            const std::string name = "m" + std::to_string(i);
            directory += DirectoryRecord(name, members.size());
            members += LocalMember(name);
        }
        const std::uint64_t directoryAt = c.earlyDirectory ? members.size() : 64 * kMB;
        if (c.earlyDirectory)
            members += "PK\x01\x02";
        const std::uint64_t endAt = 64 * kMB + directory.size();
        const std::string path = folder.File("a.olm");
        {
            std::ofstream out(path, std::ios::binary);
            out << members;
            out.seekp(static_cast<std::streamoff>(64 * kMB)); // a hole up to here
            out << directory
                << Zip64EndRecords(endAt, c.announced,
                                   c.sizeField ? c.sizeField : endAt - directoryAt, directoryAt,
                                   c.countOnly);
        }
        COlmZipReader reader;
        RecordingTarget target;
        reader.m_hNotifyWnd = &target;
        ASSERT_EQ(reader.ScanArchive(std::u16string(path.begin(), path.end())),
                  OlmScanOutcome::Completed);
        EXPECT_EQ(reader.m_Entries.size(), c.members);
        EXPECT_LE(reader.m_Entries.capacity(), c.mostCapacity);
        EXPECT_LE(reader.m_HeaderOffsets.capacity(), c.mostCapacity);
        // The header pass reports over the headers found, whatever was announced.
        ASSERT_GE(target.messages.size(), 2u);
        EXPECT_EQ(target.messages[target.messages.size() - 2],
                  Pos(PerMille(c.members - 1, c.members)));
        EXPECT_EQ(target.messages.back(), Pos(1000));
    }
}

TEST(ZipReaderScanTest, HeadersCutByTheEndOfTheFile) {
    CScratchFolder folder;
    // A ZIP64 header whose name the end of the file cuts still gives an entry (empty name, the
    // header's sizes); a plain one gives none.
    const GeneratedArchive zip64 = Generate(folder, "cut64", R"({"central_directory": false,
      "truncate": 33, "members": [{"op": "add", "name": "abcdef", "data": "x"}]})");
    COlmZipReader reader;
    ASSERT_EQ(reader.ScanArchive(std::u16string(zip64.path.begin(), zip64.path.end())),
              OlmScanOutcome::CutShort);
    ASSERT_EQ(reader.m_Entries.size(), 1u);
    EXPECT_EQ(reader.m_Entries[0].Name, u"");
    EXPECT_EQ(reader.m_Entries[0].DataOffset, 56u);
    EXPECT_EQ(reader.m_Entries[0].CompressedSize, 0xFFFFFFFFu);
    EXPECT_THROW(delete[] reader.ReadEntry(reader.m_Entries[0]), CMemoryException);

    const GeneratedArchive plain = Generate(folder, "cut", R"({"central_directory": false,
      "truncate": 33, "members": [{"op": "add", "name": "abcdef", "data": "x", "zip64": false}]})");
    reader.m_Entries.clear();
    ASSERT_EQ(reader.ScanArchive(std::u16string(plain.path.begin(), plain.path.end())),
              OlmScanOutcome::CutShort);
    EXPECT_TRUE(reader.m_Entries.empty());
    EXPECT_EQ(reader.m_HeaderOffsets.size(), 1u);
}

TEST(ZipReaderScanTest, ScanningAgainAppendsAndReopens) {
    COlmZipReader reader;
    ASSERT_EQ(reader.ScanArchive(u"" QOLM_REAL_OLM), OlmScanOutcome::Completed);
    ASSERT_EQ(reader.ScanArchive(u"" QOLM_REAL_OLM), OlmScanOutcome::Completed);
    ASSERT_EQ(reader.m_Entries.size(), 106u);
    EXPECT_EQ(reader.m_HeaderOffsets.size(), 53u); // emptied at the start of each scan
    EXPECT_EQ(reader.m_Entries[53].Name, reader.m_Entries[0].Name);
    EXPECT_TRUE(reader.IsOpen());
}

// Files that cannot be listed end the scan with their outcome, the file closed and nothing
// appended. The scan itself tells the user nothing: its caller does.
TEST(ZipReaderScanTest, MissingEmptyAndFailingFilesListNothingAndSayWhy) {
    CScratchFolder folder;
    const std::string empty = folder.Write("empty.olm", "");
    // Nobody writes to the FIFO: a scan that waited for a writer would never end.
    fifotest::RescuedFifo fifo(folder.File("fifo.olm"));
    ASSERT_TRUE(fifo.Made());
    // Memory that cannot be had: what the observer is told of first cannot be kept.
    struct Exhausted : IScanEntryObserver {
        void OnEntryListed(std::size_t, const OlmArchiveEntry&) override { throw std::bad_alloc(); }
    };
    const struct {
        const char* what;
        std::string path;
        OlmScanOutcome outcome;
        bool exhaust;
    } cases[] = {
        {"missing", folder.File("missing.olm"), OlmScanOutcome::NotOpened, false},
        {"empty", empty, OlmScanOutcome::EmptyFile, false},
        {"a folder", folder.File(""), OlmScanOutcome::NotOpened, false}, // a folder is no archive
        {"a FIFO", fifo.Path(), OlmScanOutcome::NotOpened, false},
        {"out of memory", QOLM_REAL_OLM, OlmScanOutcome::OutOfMemory, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        COlmZipReader reader;
        reader.m_Entries.push_back(OlmArchiveEntry{u"kept", 1, 2, 3});
        ASSERT_EQ(reader.ScanArchive(u"" QOLM_REAL_OLM), OlmScanOutcome::Completed);
        ASSERT_TRUE(reader.IsOpen()); // an open file is closed first
        Exhausted exhausted;
        if (c.exhaust)
            reader.m_pEntryObserver = &exhausted;
        CMessageBoxRecorder boxes;
        EXPECT_EQ(reader.ScanArchive(std::u16string(c.path.begin(), c.path.end())), c.outcome);
        EXPECT_FALSE(ScanListed(c.outcome));
        EXPECT_FALSE(reader.IsOpen());
        ASSERT_EQ(reader.m_Entries.size(), 54u);
        EXPECT_EQ(reader.m_Entries[0].Name, u"kept");
        EXPECT_TRUE(boxes.boxes.empty());
    }
    EXPECT_FALSE(fifo.Rescued());
}

// A file that fails under the scan (here: cut short while it runs) ends the scan with nothing
// appended and the file closed, like a file that cannot be opened.
TEST(ZipReaderScanTest, FileFailingDuringTheScanEndsItWithNothingAppended) {
    CScratchFolder folder;
    const GeneratedArchive archive = Generate(folder, "shrinking", kEdgeArchive);
    struct Truncator : RecordingTarget {
        std::string path;
        std::intptr_t SendMessage(unsigned message, std::uintptr_t wParam,
                                  std::intptr_t lParam) override {
            if (message == UM_PROGRESS_RANGE)
                std::filesystem::resize_file(path, 2 * kMB);
            return RecordingTarget::SendMessage(message, wParam, lParam);
        }
    } target;
    target.path = archive.path;
    COlmZipReader reader;
    reader.m_Entries.push_back(OlmArchiveEntry{u"kept", 1, 2, 3});
    reader.m_hNotifyWnd = &target;
    CMessageBoxRecorder boxes;
    EXPECT_EQ(reader.ScanArchive(std::u16string(archive.path.begin(), archive.path.end())),
              OlmScanOutcome::ReadFailed);
    EXPECT_FALSE(reader.IsOpen());
    ASSERT_EQ(reader.m_Entries.size(), 1u);
    EXPECT_EQ(reader.m_Entries[0].Name, u"kept");
    // The caller tells the user.
    EXPECT_TRUE(boxes.boxes.empty());
}

// A copy that stopped early is known by a member whose data runs past the end of the file: the
// scan lists what it finds, as always, and marks the archive cut short. Archives whose members all
// end inside the file are not marked, whatever their end records say or lack.
TEST(ZipReaderScanTest, OnlyAMemberRunningPastTheEndOfTheFileMarksTheArchiveCutShort) {
    CScratchFolder folder;
    const GeneratedArchive edge = Generate(folder, "edge", kEdgeArchive);
    std::string edgeWithoutDirectory = kEdgeArchive;
    edgeWithoutDirectory.insert(1, R"("central_directory": false, )");
    const GeneratedArchive bare = Generate(folder, "bare", edgeWithoutDirectory);
    const std::string real = ReadWholeFile(QOLM_REAL_OLM);
    const std::string edgeBytes = ReadWholeFile(edge.path);
    const struct {
        const char* what;
        std::string path;
        bool cutShort;
        std::size_t members;
    } cases[] = {
        {"the real export", QOLM_REAL_OLM, false, 53},
        // Inside the 44th member, an e-mail whose ZIP64 block gives its size.
        {"the real export cut", folder.Write("real-cut.olm", real.substr(0, 1200000)), true, 44},
        {"the generated archive", edge.path, false, edge.members.size()},
        {"without its central directory", bare.path, false, bare.members.size()},
        {"the generated archive cut in its big member",
         folder.Write("edge-cut.olm", edgeBytes.substr(0, 3 * kMB)), true, 0},
    };
    COlmZipReader reader;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        reader.m_Entries.clear();
        const OlmScanOutcome outcome =
            reader.ScanArchive(std::u16string(c.path.begin(), c.path.end()));
        EXPECT_EQ(outcome, c.cutShort ? OlmScanOutcome::CutShort : OlmScanOutcome::Completed);
        EXPECT_TRUE(ScanListed(outcome));
        EXPECT_TRUE(reader.IsOpen());
        if (c.members > 0) {
            EXPECT_EQ(reader.m_Entries.size(), c.members);
        }
    }
}

// The observer hears of each entry as it joins the list, with its position there; one that throws
// ends the scan as a failing file does, and its exception leaves the scan.
TEST(ZipReaderScanTest, EntryObserverIsToldOfEachEntryAsItIsListed) {
    CScratchFolder folder;
    const GeneratedArchive archive = Generate(folder, "edge", kEdgeArchive);
    struct Told {
        std::size_t index;
        std::size_t listed; // the list's size when told
        std::u16string name;
    };
    struct Observer : IScanEntryObserver {
        COlmZipReader* reader = nullptr;
        std::vector<Told> told;
        std::size_t throwAt = SIZE_MAX;
        void OnEntryListed(std::size_t index, const OlmArchiveEntry& entry) override {
            if (told.size() == throwAt)
                throw std::runtime_error("observer failed");
            told.push_back({index, reader->m_Entries.size(), entry.Name.str()});
        }
    };
    for (const std::size_t throwAt : {SIZE_MAX, std::size_t{5}}) {
        SCOPED_TRACE(throwAt);
        COlmZipReader reader;
        reader.m_Entries.push_back(OlmArchiveEntry{u"kept", 1, 2, 3});
        Observer observer;
        observer.reader = &reader;
        observer.throwAt = throwAt;
        reader.m_pEntryObserver = &observer;
        const std::u16string path(archive.path.begin(), archive.path.end());
        if (throwAt == SIZE_MAX) {
            ASSERT_EQ(reader.ScanArchive(path), OlmScanOutcome::Completed);
            ASSERT_EQ(observer.told.size(), archive.members.size());
            for (std::size_t i = 0; i < observer.told.size(); ++i) {
                EXPECT_EQ(observer.told[i].index, i + 1);
                EXPECT_EQ(observer.told[i].listed, i + 2);
                EXPECT_EQ(observer.told[i].name, reader.m_Entries[i + 1].Name);
            }
        } else {
            EXPECT_THROW(reader.ScanArchive(path), std::runtime_error);
            EXPECT_EQ(observer.told.size(), throwAt);
            EXPECT_FALSE(reader.IsOpen());
            ASSERT_EQ(reader.m_Entries.size(), 1u);
            EXPECT_EQ(reader.m_Entries[0].Name, u"kept");
        }
    }
}

TEST(ZipReaderScanTest, GarbageAndTruncatedArchivesScanWithoutHarm) {
    CScratchFolder folder;
    const GeneratedArchive archive = Generate(folder, "whole", kEdgeArchive);
    const std::string bytes = ReadWholeFile(archive.path);
    // Cut inside the member that spans several blocks: the members before it still list and
    // read; the cut one is listed with its claimed size and refused when read. Its size now runs
    // past the file, so the scan searches its data and lists the signatures it holds.
    const std::string cut = folder.Write("cut.olm", bytes.substr(0, 3 * kMB));
    COlmZipReader reader;
    ASSERT_EQ(reader.ScanArchive(std::u16string(cut.begin(), cut.end())), OlmScanOutcome::CutShort);
    ASSERT_GT(reader.m_Entries.size(), 11u);
    ExpectEntriesMatch({reader.m_Entries.begin(), reader.m_Entries.begin() + 10},
                       {archive.members.begin(), archive.members.begin() + 10});
    EXPECT_EQ(Narrow(reader.m_Entries[10].Name), "Local/big.bin");
    EXPECT_THROW(delete[] reader.ReadEntry(reader.m_Entries[10]), CFileException);
    for (std::size_t i = 11; i < reader.m_Entries.size(); ++i) {
        try {
            delete[] reader.ReadEntry(reader.m_Entries[i]);
        } catch (const CFileException&) {
        }
    }

    // Random bytes: whatever is found reads back or is refused with an exception the callers
    // catch.
    std::string garbage(200000, '\0');
    std::uint32_t state = 12345;
    for (auto& ch : garbage) {
        state = state * 1103515245u + 12345u;
        ch = static_cast<char>(state >> 24);
    }
    for (std::size_t at = 1000; at < garbage.size(); at += 7919)
        garbage.replace(at, 4, "PK\x03\x04");
    const std::string noise = folder.Write("noise.olm", garbage);
    reader.m_Entries.clear();
    ASSERT_TRUE(ScanListed(reader.ScanArchive(std::u16string(noise.begin(), noise.end()))));
    for (const OlmArchiveEntry& entry : reader.m_Entries) {
        try {
            delete[] reader.ReadEntry(entry);
        } catch (const CFileException&) {
        } catch (const CMemoryException&) {
        }
    }
}

} // namespace
