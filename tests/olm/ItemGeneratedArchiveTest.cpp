// The item XML that tools/olmxml.py writes reads back through the archive reader and the mapping,
// so the records benchmark and other fixtures built with it measure what they claim to.
#include "olm/OlmItemReader.h"
#include "tests/olm/ItemTestSupport.h"
#include "tests/support/ScratchFolder.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>

using namespace item_test;

namespace {

// Runs the Python tool from QOLM_TOOLS_DIR through the shell, with the script path in single
// quotes, and reports success only when the exit status is 0.
bool RunTool(const std::string& arguments) {
    const std::string command =
        "python3 '" + std::string(QOLM_TOOLS_DIR) + "/olmxml.py' " + arguments;
    return std::system(command.c_str()) == 0;
}

TEST(ItemGeneratedArchiveTest, SampleArchiveMapsBack) {
    const CScratchFolder folder("qolm-olmxml");
    const std::string path = folder.File("sample.olm");
    // The "sample" command writes a whole archive to the scratch path.
    ASSERT_TRUE(RunTool("sample '" + path + "'"));
    COlmItemReader reader;
    // The path is widened one byte per code unit to make the u16string the scanner takes.
    ASSERT_EQ(reader.m_ZipReader.ScanArchive(std::u16string(path.begin(), path.end())),
              OlmScanOutcome::Completed);

    // Finds the member by its exact name, comparing byte by byte, and parses its contents at their
    // uncompressed size; if no member has that name, it returns false.
    auto load = [&](const std::string& name) {
        for (const OlmArchiveEntry& entry : reader.m_ZipReader.m_Entries)
            if (std::string(entry.Name.begin(), entry.Name.end()) == name)
                return reader.ParseBuffer(reader.m_ZipReader.ReadEntry(entry),
                                          static_cast<std::int32_t>(entry.UncompressedSize));
        return false;
    };

    ASSERT_TRUE(load("Local/com.microsoft.__Messages/Drafts/message_00000.xml"));
    const OlmMailRecord& mail = *reader.ReadMailItem();
    EXPECT_EQ(Str(mail.Subject), "Quarterly report");
    EXPECT_EQ(Str(mail.ToAddresses), "Ann<ann@example.test>");
    EXPECT_EQ(Str(mail.FromAddresses), "Bob<bob@example.test>");
    // The date is a pointer that may be absent, so it is checked before it is read.
    ASSERT_NE(mail.ModDate, nullptr);
    EXPECT_EQ(*mail.ModDate, FileTimeOf(2018, 6, 20, 23, 49, 52));
    ASSERT_NE(mail.Attachments, nullptr);
    ASSERT_EQ(mail.Attachments->size(), 1u);
    EXPECT_EQ(Str((*mail.Attachments)[0].URL),
              "Local/com.microsoft.__Messages/Drafts/com.microsoft.__Attachments/"
              "SAMPLE-1@example.test_0000");
    // Parsing adds to whatever the document already holds until it is cleared, so each item is
    // freed and the document cleared before the next member loads.
    reader.FreeMailRecord(&reader.m_MailRecord);
    reader.ClearDocument();

    // A deflated member with non-ASCII text.
    ASSERT_TRUE(load("Local/com.microsoft.__Messages/Drafts/message_00001.xml"));
    // The subject is compared as UTF-8 bytes, which shows that the non-ASCII text passes through
    // the deflated member unchanged.
    EXPECT_EQ(Str(reader.ReadMailItem()->Subject), "Gr\xC3\xBC\xC3\x9F"
                                                   "e aus K\xC3\xB6ln");
    EXPECT_EQ(reader.m_MailRecord.Priority, 4);
    EXPECT_EQ(reader.m_MailRecord.IsRead, 0);
    reader.FreeMailRecord(&reader.m_MailRecord);
    reader.ClearDocument();

    ASSERT_TRUE(load("Local/Address Book/Groups.xml"));
    // The contact record starts zeroed, so FreeContactRecord afterwards releases only what
    // ReadGroupItem put into it.
    std::memset(&reader.m_ContactRecord, 0, sizeof reader.m_ContactRecord);
    reader.ReadGroupItem(RootChild(reader, 1));
    // The order of the members follows the order in which the tool wrote them.
    ASSERT_EQ(reader.m_GroupMembers.size(), 2u);
    EXPECT_EQ(reader.m_GroupMembers[1].Name, u"Zo\u00EB");
    EXPECT_EQ(reader.m_GroupMembers[0].AddressType, u"SMTP");
    reader.FreeContactRecord(&reader.m_ContactRecord);
    reader.ClearDocument();
}

TEST(ItemGeneratedArchiveTest, BenchmarkEmailsHaveTheirExactSize) {
    const CScratchFolder folder("qolm-olmxml");
    const std::string path = folder.File("email.xml");
    // A fixed seed makes the tool write the same document every run, and "--size 5000" asks for
    // exactly that many bytes on standard output.
    ASSERT_TRUE(RunTool("email --size 5000 --seed 7 > '" + path + "'"));
    // Reads the whole file in 4 KB chunks; if the file cannot be opened, the string stays empty
    // and the size check fails.
    const std::string xml = [&] {
        std::FILE* file = std::fopen(path.c_str(), "rb");
        std::string bytes;
        char chunk[4096];
        for (std::size_t n; file && (n = std::fread(chunk, 1, sizeof chunk, file)) > 0;)
            bytes.append(chunk, n);
        if (file)
            std::fclose(file);
        return bytes;
    }();
    EXPECT_EQ(xml.size(), 5000u);
    COlmItemReader reader;
    ASSERT_TRUE(Parse(reader, xml));
    const OlmMailRecord& mail = *reader.ReadMailItem();
    EXPECT_NE(mail.Subject, nullptr);
    EXPECT_NE(mail.ToAddresses, nullptr);
    EXPECT_NE(mail.ModDate, nullptr);
    // Most of the 5000 bytes is expected to be body text, so the plain body alone is over 1000
    // bytes.
    EXPECT_GT(mail.PlainBodyLength, 1000u);
    reader.FreeMailRecord(&reader.m_MailRecord);
}

} // namespace
