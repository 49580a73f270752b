// Finding the local header of an entry that did not come from a scan (a loaded snapshot's): every
// entry a scan lists is found at its own header, and an entry that differs from what its header
// says in any field is not found.
#include "olm/OlmZipReader.h"
#include "tests/olm/ZipReaderTestSupport.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace {

using namespace zipreader_test;

// Each byte widened to the code unit of the same value, as the scan widens a name.
std::u16string Wide(const std::string& bytes) {
    std::u16string units;
    for (const char byte : bytes)
        units.push_back(static_cast<unsigned char>(byte));
    return units;
}

// Every shape of member the scan lists: ZIP64 and plain headers, stored and deflated data, data
// descriptors of both widths with and without their signature (the last member's too), extra
// fields far longer than the export's (the ZIP64 block behind another block), a name with a zero
// byte and one with bytes above 0x7F, the longest name, a ZIP64 size running past the file, and
// member data full of header signatures.
std::string EveryShapeLayout() {
    const std::string le3 = "0300000000000000";
    const std::string unknownBlock = "5455"
                                     "e403" +
                                     std::string(2 * 996, '0'); // 1,000 bytes
    const std::string lateZip64 = "7578"
                                  "5402" +
                                  std::string(2 * 596, 'a') +
                                  "0100"
                                  "1000" +
                                  le3 + le3; // 600 bytes of another block, then the ZIP64 block
    return R"({"members": [
      {"op": "folder", "name": "Local/"},
      {"op": "add", "name": "Local/a.xml", "data": "hello"},
      {"op": "add", "name": "Local/plain.bin", "size": 3000, "fill": "random", "zip64": false},
      {"op": "add", "name": "Local/text.xml", "size": 50000, "fill": "text", "method": "deflate"},
      {"op": "add", "name": "Local/desc-sig.txt", "size": 2000, "fill": "text", "zip64": false,
       "descriptor": "sig"},
      {"op": "add", "name": "Local/desc-nosig.txt", "size": 3000, "fill": "text", "zip64": false,
       "descriptor": "nosig", "method": "deflate"},
      {"op": "add", "name": "Local/desc64-sig.txt", "size": 2000, "fill": "text",
       "descriptor": "sig", "method": "deflate"},
      {"op": "add", "name": "Local/desc64-nosig.txt", "size": 700, "fill": "text",
       "descriptor": "nosig"},
      {"op": "add", "name": "Local/long-extra.bin", "data": "x", "zip64": false,
       "extra_hex": ")" +
           unknownBlock + R"("},
      {"op": "add", "name": "Local/late-zip64.bin", "data": "abc", "extra_hex": ")" +
           lateZip64 +
           R"("},
      {"op": "add", "name_hex": "4c6f63616c2fc3a92e786d6c", "data": "utf8 name", "zip64": false},
      {"op": "add", "name_hex": "4c6f63616c2f61620063642e786d6c", "data": "nul in name"},
      {"op": "add", "name": "Local/)" +
           std::string(1018, 'n') + R"(", "data": "longest name"},
      {"op": "add", "name": "Local/signatures.bin", "size": 5000, "fill": "signatures"},
      {"op": "add", "name": "Local/zip64-size-past-end", "data": "0123456789",
       "header_compressed": 1099511627776},
      {"op": "add", "name": "Local/found-after", "data": "ok"},
      {"op": "add", "name": "Local/version-46", "data": "0123456789", "zip64": false,
       "version": 46, "extra_hex": "01001000e703000000000000e703000000000000"},
      {"op": "add", "name": "Local/last-desc.txt", "size": 900, "fill": "text", "zip64": false,
       "descriptor": "sig", "method": "deflate"}]})";
}

// The check on a reader that only opened the file: it needs nothing the scan left behind.
void ExpectEveryEntryFoundAtItsHeader(const std::string& path) {
    COlmZipReader scanned;
    ASSERT_TRUE(ScanListed(scanned.ScanArchive(Wide(path))));
    ASSERT_EQ(scanned.m_Entries.size(), scanned.m_HeaderOffsets.size());
    COlmZipReader reader;
    ASSERT_TRUE(reader.Open(path, CFile::modeRead));
    for (std::size_t i = 0; i < scanned.m_Entries.size(); ++i) {
        SCOPED_TRACE(Narrow(scanned.m_Entries[i].Name).substr(0, 40));
        OlmMemberSpan header;
        EXPECT_TRUE(reader.FindHeaderOf(scanned.m_Entries[i], header));
        EXPECT_EQ(header.headerOffset, scanned.m_HeaderOffsets[i]);
    }
}

TEST(ZipReaderHeaderCheckTest, EveryEntryTheScanListsIsFoundAtItsOwnHeader) {
    ExpectEveryEntryFoundAtItsHeader(QOLM_REAL_OLM);
    CScratchFolder folder;
    const GeneratedArchive archive = Generate(folder, "shapes", EveryShapeLayout());
    ASSERT_EQ(archive.members.size(), 18u);
    ExpectEveryEntryFoundAtItsHeader(archive.path);
    // Without a central directory the last descriptor ends the file.
    std::string layout = EveryShapeLayout();
    layout.insert(1, R"("central_directory": false, )");
    ExpectEveryEntryFoundAtItsHeader(Generate(folder, "no-directory", layout).path);
}

TEST(ZipReaderHeaderCheckTest, AnEntryThatDiffersFromItsHeaderIsNotFound) {
    CScratchFolder folder;
    const GeneratedArchive archive = Generate(folder, "shapes", EveryShapeLayout());
    COlmZipReader scanned;
    ASSERT_EQ(scanned.ScanArchive(Wide(archive.path)), OlmScanOutcome::CutShort);
    const auto entry = [&](const char* name) {
        for (const OlmArchiveEntry& e : scanned.m_Entries)
            if (e.Name == Wide(name))
                return e;
        ADD_FAILURE() << "no entry " << name;
        return OlmArchiveEntry();
    };
    const auto with = [](OlmArchiveEntry e, auto change) {
        change(e);
        return e;
    };
    const OlmArchiveEntry a = entry("Local/a.xml");
    const OlmArchiveEntry plain = entry("Local/plain.bin");
    const OlmArchiveEntry text = entry("Local/text.xml");
    const OlmArchiveEntry desc = entry("Local/desc-sig.txt");
    const OlmArchiveEntry desc64 = entry("Local/desc64-nosig.txt");
    const OlmArchiveEntry signatures = entry("Local/signatures.bin");
    const std::uint64_t length = ReadWholeFile(archive.path).size();

    const struct {
        const char* what;
        OlmArchiveEntry entry;
    } cases[] = {
        {"data one byte later", with(a, [](auto& e) { e.DataOffset += 1; })},
        {"data one byte earlier", with(a, [](auto& e) { e.DataOffset -= 1; })},
        {"data inside the member's data", with(plain, [](auto& e) { e.DataOffset += 100; })},
        {"data at the start of the file", with(a, [](auto& e) { e.DataOffset = 0; })},
        {"data past the end of the file", with(a, [&](auto& e) { e.DataOffset = length + 100; })},
        {"data at the last offset there is", with(a, [](auto& e) { e.DataOffset = ~0ull; })},
        {"another member's name", with(a, [&](auto& e) { e.Name = plain.Name; })},
        {"the name cut by one letter", with(a, [](auto& e) { e.Name = u"Local/a.xm"; })},
        {"the name one letter longer", with(a, [](auto& e) { e.Name = u"Local/a.xmll"; })},
        {"the name decoded from UTF-8",
         with(entry("Local/\xc3\xa9.xml"), [](auto& e) { e.Name = u"Local/\u00e9.xml"; })},
        {"a unit above 0xFF", with(a, [](auto& e) { e.Name = u"Local/a.xm\u016c"; })},
        {"compressed size one more", with(text, [](auto& e) { e.CompressedSize += 1; })},
        {"uncompressed size one more", with(text, [](auto& e) { e.UncompressedSize += 1; })},
        {"a stored member claimed deflated 1000 times larger",
         with(plain, [](auto& e) { e.UncompressedSize *= 1000; })},
        {"descriptor's compressed size one less", with(desc,
                                                       [](auto& e) {
                                                           e.CompressedSize -= 1;
                                                           e.UncompressedSize -= 1;
                                                       })},
        {"descriptor's uncompressed size one more",
         with(desc, [](auto& e) { e.UncompressedSize += 1; })},
        {"wide descriptor's uncompressed size one more",
         with(desc64, [](auto& e) { e.UncompressedSize += 1; })},
        {"header that names a different member: the data of plain.bin as a.xml",
         with(a, [&](auto& e) { e.DataOffset = plain.DataOffset; })},
        {"a header signature inside a member's data, with another name",
         with(signatures,
              [](auto& e) {
                  e.DataOffset += 31 + 31;
                  e.CompressedSize = e.UncompressedSize = 0;
              })},
    };
    COlmZipReader reader;
    ASSERT_TRUE(reader.Open(archive.path, CFile::modeRead));
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        OlmMemberSpan header;
        EXPECT_FALSE(reader.FindHeaderOf(c.entry, header));
    }
    // Each entry unchanged is found.
    for (const OlmArchiveEntry& e : {a, plain, text, desc, desc64, signatures}) {
        OlmMemberSpan header;
        EXPECT_TRUE(reader.FindHeaderOf(e, header)) << Narrow(e.Name);
    }
    // The signatures inside signatures.bin are headers in their own right (of a member "x"):
    // finding one says nothing of where it stands; the snapshot load leaves out such an entry for
    // lying inside another member.
    OlmArchiveEntry inner = signatures;
    inner.Name = u"x";
    inner.DataOffset += 31 + 31;
    inner.CompressedSize = inner.UncompressedSize = 0;
    OlmMemberSpan header;
    EXPECT_TRUE(reader.FindHeaderOf(inner, header));
    EXPECT_EQ(header.headerOffset, signatures.DataOffset + 31);
    EXPECT_EQ(header.end, inner.DataOffset);
}

TEST(ZipReaderHeaderCheckTest, AClosedReaderThrows) {
    COlmZipReader reader;
    OlmArchiveEntry entry;
    entry.DataOffset = 100;
    OlmMemberSpan header;
    EXPECT_THROW(reader.FindHeaderOf(entry, header), CFileException);
}

} // namespace
