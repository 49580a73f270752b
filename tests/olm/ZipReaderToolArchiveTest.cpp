// Archives written by common zip tools from one folder tree: every member is listed with the
// sizes the central directory gives and reads back whole. Info-ZIP writing to a pipe and bsdtar
// announce a data descriptor with a compressed size of 0 but the true uncompressed size in the
// local header; Info-ZIP's -fz and bsdtar's zip64 option put the ZIP64 block after the extended
// time and Unix id blocks.
#include "olm/OlmZipReader.h"
#include "tests/olm/ZipReaderTestSupport.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>

namespace {

using namespace zipreader_test;
namespace fs = std::filesystem;

// Text that compresses, different on every line.
std::string Lines(std::size_t size, int seed) {
    std::string text;
    for (int i = 0; text.size() < size; ++i)
        text +=
            "<line n=\"" + std::to_string((i + seed) * 7919 % 100003) + "\">message body</line>\n";
    text.resize(size);
    return text;
}

// Bytes that do not compress, so that a writer that can go back stores them.
std::string Noise(std::size_t size, std::uint32_t state) {
    std::string bytes(size, '\0');
    for (auto& ch : bytes) {
        state = state * 1103515245u + 12345u;
        ch = static_cast<char>(state >> 24);
    }
    return bytes;
}

// An export-like tree of 49 members: folders, item XML files of many sizes (one of several
// 16 KB chunks, one of several output windows), an empty file, one that does not compress, and a
// name with a non-ASCII character.
void WriteTree(const CScratchFolder& folder) {
    const fs::path root = fs::path(folder.File("tree")) / "Local";
    const char* folders[] = {"com.microsoft.__Messages/Inbox", "com.microsoft.__Messages/Sent",
                             "com.microsoft.__Contacts/Contacts"};
    int n = 0;
    for (const char* sub : folders) {
        fs::create_directories(root / sub);
        for (int i = 0; i < 13; ++i, ++n) {
            const std::size_t size = 200 + static_cast<std::size_t>(n) * n * 97;
            std::ofstream(root / sub / ("message_" + std::to_string(n) + ".xml"), std::ios::binary)
                << Lines(size, n);
        }
    }
    std::ofstream(root / "Categories.xml", std::ios::binary) << Lines(1316, 99);
    std::ofstream(root / "empty.xml", std::ios::binary);
    std::ofstream(root / "noise.bin", std::ios::binary) << Noise(70000, 5);
    std::ofstream(root / "r\xC3\xA9sum\xC3\xA9.xml", std::ios::binary) << Lines(3000, 7);
}

TEST(ZipReaderToolArchiveTest, EveryMemberOfEveryWriterIsListedAndReadsBack) {
    CScratchFolder folder;
    WriteTree(folder);
    const struct {
        const char* writer;
        const char* command; // run in the tree's folder, writes ../A.zip
    } writers[] = {
        {"Info-ZIP to a file", "zip -q -r -X ../A.zip Local"},
        {"Info-ZIP to a file, ZIP64 block first", "zip -q -r -X -fz ../A.zip Local"},
        {"Info-ZIP to a pipe", "zip -q -r - Local | cat > ../A.zip"},
        {"Info-ZIP with -fz", "zip -q -r -fz ../A.zip Local"},
        {"Info-ZIP with -fz to a pipe", "zip -q -r -fz - Local | cat > ../A.zip"},
        {"bsdtar", "bsdtar --format zip -cf ../A.zip Local"},
        {"bsdtar zip64", "bsdtar --format zip --options zip:zip64 -cf ../A.zip Local"},
    };
    for (const auto& w : writers) {
        SCOPED_TRACE(w.writer);
        const std::string archive = folder.File("A.zip");
        fs::remove(archive);
        const std::string write = "cd '" + folder.File("tree") + "' && " + w.command;
        ASSERT_EQ(std::system(write.c_str()), 0) << write;
        const std::string manifest = folder.File("A.tsv");
        const std::string list = "python3 '" + std::string(QOLM_TOOLS_DIR) + "/olmgen.py' list '" +
                                 archive + "' --manifest '" + manifest + "'";
        ASSERT_EQ(std::system(list.c_str()), 0) << list;
        const std::vector<ManifestRow> expected = ReadManifest(manifest);
        ASSERT_EQ(expected.size(), 49u);

        COlmZipReader reader;
        // Every member ends inside the file: nothing says the archive was cut short.
        ASSERT_EQ(reader.ScanArchive(std::u16string(archive.begin(), archive.end())),
                  OlmScanOutcome::Completed);
        ASSERT_EQ(reader.m_Entries.size(), expected.size());
        for (std::size_t i = 0; i < expected.size(); ++i) {
            const OlmArchiveEntry& entry = reader.m_Entries[i];
            SCOPED_TRACE(expected[i].name);
            EXPECT_EQ(Narrow(entry.Name), expected[i].name);
            EXPECT_EQ(entry.DataOffset, expected[i].dataOffset);
            EXPECT_EQ(entry.CompressedSize, expected[i].compressedSize);
            EXPECT_EQ(entry.UncompressedSize, expected[i].uncompressedSize);
            try {
                std::unique_ptr<char[]> content(reader.ReadEntry(entry));
                EXPECT_EQ(Crc32(content.get(), entry.UncompressedSize), expected[i].crc32);
            } catch (const std::exception& e) {
                ADD_FAILURE() << e.what();
            }
        }
    }
}

} // namespace
