// The tree and the listing on the project's export-shaped sample archive (tools/olmxml.py), the
// same code path as `olm-bench rows`.
#include "app/FolderListing.h"
#include "app/FolderTreeBuilder.h"

#include "olm/OlmItemReader.h"
#include "platform/TextConv.h"
#include "tests/app/RecordingListingSink.h"
#include "tests/app/RecordingTreeSink.h"
#include "tests/support/ScratchFolder.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

namespace {

// Generates the sample archive in a scratch folder by running the generator script under python3.
// Any nonzero exit status skips the test rather than failing it, so machines without python3 still
// pass.
TEST(GeneratedArchiveListingTest, SampleExportListsEveryKindOfItem) {
    CScratchFolder folder;
    const std::string archive = folder.File("sample.olm");
    // The script path and the archive path are wrapped in single quotes so that spaces do not
    // split them. All output is discarded, and only the exit status is used.
    const std::string command = "python3 '" + std::string(QOLM_TOOLS_DIR) + "/olmxml.py' sample '" +
                                archive + "' >/dev/null 2>&1";
    if (std::system(command.c_str()) != 0)
        GTEST_SKIP() << "python3 cannot run the archive generator";

    COlmItemReader reader;
    // The scan has to complete first, because the tree builder and every listing read the entries
    // that it fills in.
    ASSERT_EQ(reader.m_ZipReader.ScanArchive(Utf8ToUtf16(archive)), OlmScanOutcome::Completed);
    CRecordingTreeSink tree;
    CFolderTreeBuilder builder(tree);
    builder.AddRoot(u"sample");
    builder.AddFolderEntries(reader.m_ZipReader.m_Entries, [] { return true; });

    // records and currentMail are shared by every listing made through list. Records from both
    // folders therefore gather in one vector, which is freed once at the end.
    std::vector<OlmRowRecord*> records;
    OlmMailRecord* currentMail = nullptr;
    // Walks the recorded tree and lists each folder whose path equals path. Depth 0 is the root
    // and is never listed. For the folder at index i, PathOf is called with i + 1. Each call uses
    // a fresh sink and returns it by value.
    auto list = [&](const std::string& path) {
        CRecordingListingSink sink;
        for (std::size_t i = 0; i < tree.m_Folders.size(); ++i) {
            const auto& item = tree.m_Folders[i];
            if (item.depth > 0 && Utf16ToUtf8(tree.PathOf(i + 1)) == path) {
                CFolderListing listing(reader, currentMail, records, sink, [] { return true; });
                listing.ListFolderItems(item.text, item.data);
            }
        }
        return sink;
    };

    const CRecordingListingSink book = list("Local/Address Book");
    // Two contacts, the group, and the note: "Local/Notes/" between them does not end the run.
    ASSERT_EQ(book.rows.size(), 4u);
    EXPECT_EQ(book.Cell(1, 5), "Zo\xC3\xAB \xC3\x9Cnal");
    EXPECT_EQ(book.Cell(2, 1), "Email");
    EXPECT_EQ(book.Record(3).Kind, RowKindNote);

    const CRecordingListingSink drafts = list("Local/com.microsoft.__Messages/Drafts");
    ASSERT_EQ(drafts.rows.size(), 2u);
    EXPECT_EQ(drafts.Cell(0, 2), "Yes");
    EXPECT_EQ(drafts.Cell(1, 5), "Gr\xC3\xBC\xC3\x9F"
                                 "e aus K\xC3\xB6ln");
    EXPECT_EQ(drafts.Cell(1, 3), "J\xC3\xBCrgen<j@example.test>");
    // Frees the records of both listings. It comes after the last Record() read, which depends on
    // them.
    FreeRowRecords(records);
}

// An e-mail sent to 5,000 named people keeps its whole To: the filter finds it by its last
// recipient, and no row of that folder is cut.
TEST(GeneratedArchiveListingTest, TheToOfFiveThousandRecipientsIsKeptWhole) {
    // Same generator with its long-texts mode: an Inbox whose items include one e-mail with 5,000
    // recipients.
    CScratchFolder folder;
    const std::string archive = folder.File("crowd.olm");
    const std::string command = "python3 '" + std::string(QOLM_TOOLS_DIR) +
                                "/olmxml.py' long-texts '" + archive + "' >/dev/null 2>&1";
    if (std::system(command.c_str()) != 0)
        GTEST_SKIP() << "python3 cannot run the archive generator";

    COlmItemReader reader;
    ASSERT_EQ(reader.m_ZipReader.ScanArchive(Utf8ToUtf16(archive)), OlmScanOutcome::Completed);
    std::uint64_t inbox = 0;
    const auto& entries = reader.m_ZipReader.m_Entries;
    // A linear search for the Inbox entry by its exact name, including the trailing slash. The
    // ASSERT stops the test before a missing folder's out-of-range index is used.
    while (inbox < entries.size() &&
           entries[inbox].Name != u"Local/com.microsoft.__Messages/Inbox/")
        ++inbox;
    ASSERT_LT(inbox, entries.size());
    std::vector<OlmRowRecord*> records;
    OlmMailRecord* currentMail = nullptr;
    CRecordingListingSink sink;
    CFolderListing listing(reader, currentMail, records, sink, [] { return true; });
    // ListFolderItems returns the number of items listed, which here is 40.
    EXPECT_EQ(listing.ListFolderItems(u"Inbox", inbox), 40u);
    // The recorded rows go into a grid model so that the filter runs as it does in the window.
    CItemGridModel grid;
    for (const CItemGridModel::Row& row : sink.rows)
        grid.AddRow(row);
    // The filter finds the last of the 5,000 addresses only if the To cell was kept whole to its
    // end.
    grid.SetFilter(CItemGridModel::kColTo, u"person.4999@crowd.example.test");
    ASSERT_EQ(grid.GetShownCount(), 1u);
    EXPECT_EQ(Utf16ToUtf8(
                  grid.FindRowById(grid.ShownToRowId(0))->cells[CItemGridModel::kColSubject].text),
              "To everybody");
    // The only log line is the item count. Because no row-texts-cut line appears, no row of this
    // folder was shortened.
    EXPECT_EQ(sink.Only("log"),
              (std::vector<std::string>{
                  "log Inbox [40] Items found. Click on emails items to see preview."}));
    FreeRowRecords(records);
}

} // namespace
