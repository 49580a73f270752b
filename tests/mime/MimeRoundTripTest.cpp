// Every e-mail of the real export and of the generated check archive, composed as the preview
// composes it and read back with the library's own parser: the same decoded parts.
#include "mime/MimeBody.h"
#include "olm/OlmItemReader.h"
#include "tests/olm/ItemFileNames.h"
#include "platform/TextConv.h"
#include "tests/support/ScratchFolder.h"
#include "tests/support/WholeFile.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>

namespace fs = std::filesystem;

namespace {

// The stored bytes of an entry name (each code unit holds one byte).
std::string NarrowName(std::u16string_view name) {
    // Reads each e-mail entry of an OLM archive and writes it out as MIME through WriteMailAsMime.
    // It then parses the written file with CMimeBody and compares the headers, the body and the
    // attachment contents with the parsed record. RoundTripArchive uses one COlmItemReader for the
    // whole archive and frees the record and clears the document after each entry it parses.
    // Attachments are found by matching their URL against the names of earlier entries. The real
    // export and an archive built by a Python script in a scratch folder are both run through it.
    std::string bytes;
    for (char16_t unit : name)
        bytes.push_back(static_cast<char>(unit));
    return bytes;
}

std::string Content(const CMimeBody& part) {
    // A part with no content compares as an empty string.
    return part.GetContent() ? std::string(part.GetContent(), part.GetContentLength()) : "";
}

// What a header carries for a record text once decoded: the text itself when it is UTF-8.
void ExpectHeader(const CMimeBody& message, const char* name, const char* text) {
    // A null text means the field must be absent. Otherwise the header must equal the text after
    // the round trip through Utf8ToCString and back to UTF-8.
    const char* value = message.GetFieldValue(name);
    if (!text) {
        EXPECT_EQ(value, nullptr) << name;
        return;
    }
    ASSERT_NE(value, nullptr) << name;
    EXPECT_EQ(std::string(value), Utf16ToUtf8(COlmItemReader::Utf8ToCString(text))) << name;
}

// Composes every e-mail of the archive and compares the parsed parts with the record. Returns the
// number of messages checked.
int RoundTripArchive(const std::string& archive, const fs::path& work) {
    COlmItemReader reader;
    // With header encoding on, non-ASCII header text is written as encoded words, which the parser
    // decodes again.
    EXPECT_EQ(reader.m_ZipReader.ScanArchive(Utf8ToUtf16(archive)), OlmScanOutcome::Completed);
    reader.SetEncodeHeaders(1);
    const auto& entries = reader.m_ZipReader.m_Entries;
    int messages = 0;
    for (std::uint64_t i = 0; i < entries.size(); ++i) {
        if (ClassifyItemFile(entries[i].Name) != ItemFile::Email)
            continue;
        SCOPED_TRACE("entry " + std::to_string(i));
        char* buffer = reader.m_ZipReader.ReadEntry(entries[i]);
        // Entries that fail to parse are skipped and not counted as messages.
        if (!reader.ParseBuffer(buffer, static_cast<std::int32_t>(entries[i].UncompressedSize))) {
            reader.ClearDocument();
            continue;
        }
        OlmMailRecord* record = reader.ReadMailItem();
        const fs::path out = work / (std::to_string(i) + ".mht");
        EXPECT_EQ(
            reader.WriteMailAsMime(record, Utf8ToUtf16(out.string()), i - 1, Utf8ToUtf16(archive)),
            1);
        const std::string text = ReadWholeFile(out);
        CMimeBody message;
        EXPECT_EQ(message.Load(text.data(), text.size()), static_cast<std::int64_t>(text.size()));
        ++messages;

        ExpectHeader(message, "From", record->FromAddresses);
        ExpectHeader(message, "To", record->ToAddresses);
        ExpectHeader(message, "CC", record->CCAddresses);
        ExpectHeader(message, "BCC", record->BCCAddresses);
        // The subject falls back to the thread topic when the record has none.
        ExpectHeader(message, "Subject", record->Subject ? record->Subject : record->ThreadTopic);
        // A Date field must exist exactly when the record has a modification time or a sent time.
        EXPECT_EQ(message.GetFieldValue("Date") != nullptr,
                  record->ModDate != nullptr || record->SentTime != nullptr);

        const size_t attachments = record->Attachments ? record->Attachments->size() : 0;
        EXPECT_EQ(message.GetParts().size(), 1 + attachments);
        // On a count mismatch the part checks are skipped, so the loop never walks past the end of
        // the parts.
        if (message.GetParts().size() != 1 + attachments) {
            reader.FreeMailRecord(record);
            reader.ClearDocument();
            continue;
        }
        auto part = message.GetParts().begin();
        const CMimeBody& body = **part++;
        // A non-empty HTML body wins and is compared byte for byte. Otherwise the plain body is
        // compared after conversion, and with neither the first part must have no fields.
        if (record->HtmlBody && record->HtmlBodyLength)
            EXPECT_EQ(Content(body), record->HtmlBody);
        else if (record->PlainBody)
            EXPECT_EQ(Content(body), Utf16ToUtf8(COlmItemReader::Utf8ToCString(record->PlainBody)));
        else
            EXPECT_TRUE(body.GetFields().empty());

        for (size_t k = 0; k < attachments; ++k, ++part) {
            const OlmAttachmentRecord& a = (*record->Attachments)[k];
            const OlmArchiveEntry* member = nullptr;
            // Searches backwards from entry i - 1 down to entry 0. The j-- > 0 test checks first
            // and then decrements, and a null URL skips the search entirely.
            for (std::uint64_t j = i; a.URL && j-- > 0;) {
                if (NarrowName(entries[j].Name) == a.URL) {
                    member = &entries[j];
                    break;
                }
            }
            // An attachment whose entry is not found must become a part with no fields.
            if (!member) {
                EXPECT_TRUE((*part)->GetFields().empty());
                continue;
            }
            std::unique_ptr<char[]> data(reader.m_ZipReader.ReadEntry(*member));
            const std::string bytes(data.get(), member->UncompressedSize);
            // Entries of 0x1E00000 bytes or more are expected to come out with empty content.
            EXPECT_EQ(Content(**part), member->UncompressedSize < 0x1E00000 ? bytes : "");
            EXPECT_EQ((*part)->GetParameter("Content-Type", "name"),
                      a.Name ? Utf16ToUtf8(COlmItemReader::Utf8ToCString(a.Name)) : "Unknown");
        }
        reader.FreeMailRecord(record);
        reader.ClearDocument();
    }
    return messages;
}

class MimeRoundTripTest : public ::testing::Test {
  protected:
    void SetUp() override {
        m_Work = m_scratch.Path();
        // An empty path means the scratch folder could not be made, and the test stops here.
        ASSERT_FALSE(m_Work.empty());
    }
    CScratchFolder m_scratch{"qolm_mime_roundtrip"};
    fs::path m_Work;
};

} // namespace

TEST_F(MimeRoundTripTest, RealExport) {
    // The real export holds 10 e-mails that parse.
    EXPECT_EQ(RoundTripArchive(QOLM_REAL_OLM, m_Work), 10);
}

TEST_F(MimeRoundTripTest, GeneratedCheckArchive) {
    const fs::path archive = m_Work / "checks.olm";
    // Runs the fixture script with "checks" and the output path. A non-zero exit status fails the
    // test before the archive is read.
    const std::string command =
        "python3 \"" QOLM_TOOLS_DIR "/mime_fixtures.py\" checks \"" + archive.string() + "\"";
    ASSERT_EQ(std::system(command.c_str()), 0);
    EXPECT_EQ(RoundTripArchive(archive.string(), m_Work), 5);
}
