// The tree building, the folder listing and the contact details on the real export.
#include "app/ContactDetails.h"
#include "app/FolderListing.h"
#include "app/FolderTreeBuilder.h"
#include "app/ShownText.h"

#include "olm/OlmItemReader.h"
#include "platform/TextConv.h"
#include "tests/app/RecordingListingSink.h"
#include "tests/app/RecordingTreeSink.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace {

// Fixture over the real export named by QOLM_REAL_OLM. SetUp scans it and builds the folder tree
// into m_tree once per test, List lists one tree folder into a fresh recording sink, and TearDown
// frees whatever the listings left in m_records.
class RealArchiveListingTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // A fatal failure here ends SetUp, and gtest then skips the test body, so no test runs on
        // a half-scanned archive.
        ASSERT_EQ(m_reader.m_ZipReader.ScanArchive(Utf8ToUtf16(QOLM_REAL_OLM)),
                  OlmScanOutcome::Completed);
        // The entry indexes and data values expected below hold only for this export of exactly 53
        // entries.
        ASSERT_EQ(m_reader.m_ZipReader.m_Entries.size(), 53u);
        CFolderTreeBuilder builder(m_tree);
        builder.AddRoot(u"outlook_example.olm");
        // The callback given here answers true on every call.
        builder.AddFolderEntries(m_reader.m_ZipReader.m_Entries, [] { return true; });
    }
    // m_records is shared by every List call in a test, so its records are freed once, here, and
    // not per listing.
    void TearDown() override { FreeRowRecords(m_records); }

    // The listing of the tree item with this path below the root.
    CRecordingListingSink List(const std::string& path) {
        CRecordingListingSink sink;
        // Tree items are numbered from 1: folder i is item i+1, so PathOf takes i + 1.
        for (std::size_t i = 0; i < m_tree.m_Folders.size(); ++i) {
            const auto& folder = m_tree.m_Folders[i];
            // depth > 0 passes over the root, so a path names a folder below the root, as in
            // "Local/Notes".
            if (folder.depth > 0 && Utf16ToUtf8(m_tree.PathOf(i + 1)) == path) {
                // Each call builds a new CFolderListing on the same reader, current-mail pointer
                // and records vector.
                CFolderListing listing(m_reader, m_pCurrentMail, m_records, sink,
                                       [] { return true; });
                listing.ListFolderItems(folder.text, folder.data);
                // The sink goes back by value, with its rows and events in the order the listing
                // sent them.
                return sink;
            }
        }
        // ADD_FAILURE is not fatal: the test goes on with an empty sink, and its own checks on the
        // rows fail too.
        ADD_FAILURE() << "no folder " << path;
        return sink;
    }

    COlmItemReader m_reader;
    OlmMailRecord* m_pCurrentMail = nullptr;
    CRecordingTreeSink m_tree;
    std::vector<OlmRowRecord*> m_records;
};

// Each line is the folder's name, indented two blanks per level below the root, then its image and
// data. The two folders named "Sent Items" at different levels keep apart by their data, 16 and
// 18.
TEST_F(RealArchiveListingTest, TreeShowsEveryFolderWithItsImageAndEntry) {
    EXPECT_EQ(m_tree.Lines(), (std::vector<std::string>{
                                  "root outlook_example.olm",
                                  "  Local image=10 data=1",
                                  "    Address Book image=10 data=1",
                                  "    Calendar image=1 data=6",
                                  "    Tasks image=8 data=9",
                                  "    Notes image=5 data=12",
                                  "    com.microsoft.__Messages image=10 data=15",
                                  "      Sent Items image=7 data=16",
                                  "      Outlook PST image=10 data=17",
                                  "        Sent Items image=7 data=18",
                                  "        RSS Feeds image=17 data=19",
                                  "          Reuters: Company News image=10 data=20",
                                  "        Outbox image=6 data=21",
                                  "        Junk Email image=10 data=22",
                                  "        Inbox image=3 data=23",
                                  "        Drafts image=2 data=26",
                                  "        Deleted Items image=16 data=40",
                                  "        Archive image=10 data=41",
                                  "      Outbox image=6 data=44",
                                  "      Junk E-mail image=14 data=45",
                                  "      Inbox image=3 data=46",
                                  "      Drafts image=2 data=47",
                                  "      Deleted Items image=16 data=51",
                                  "  Accounts image=10 data=4",
                              }));
}

// Address Book rows come from two entries: entry 2 gives kind 0 with ordinals 1 to 5, and entry 3
// gives kind 1 with ordinals 1 and 2. These are the same entry and ordinal pairs that
// RealArchiveDetailsTest reads below. E-mail rows carry ordinal 0, and an empty list means the
// folder shows no rows.
TEST_F(RealArchiveListingTest, EachFolderListsItsRows) {
    // Entry index, kind and ordinal of each row, by folder.
    const std::map<std::string, std::vector<std::string>> expected = {
        {"Local/Address Book", {"2 0 1", "2 0 2", "2 0 3", "2 0 4", "2 0 5", "3 1 1", "3 1 2"}},
        {"Local/Notes", {"13 2 1"}},
        {"Local/Calendar", {"7 3 0"}},
        {"Local/Tasks", {"10 3 0"}},
        // Attachments stand between the e-mails of this folder.
        {"Local/com.microsoft.__Messages/Outlook PST/Drafts", {"31 3 0", "35 3 0", "39 3 0"}},
        {"Local/com.microsoft.__Messages/Drafts", {"49 3 0", "50 3 0"}},
        {"Local/com.microsoft.__Messages/Outlook PST/Inbox", {"25 3 0"}},
        {"Local/com.microsoft.__Messages/Outlook PST/Archive", {"43 3 0"}},
        {"Local/com.microsoft.__Messages/Inbox", {}},
        {"Local/com.microsoft.__Messages/Deleted Items", {}},
        {"Accounts", {}},
    };
    // The path is added to the failure message, so a mismatch names its folder.
    for (const auto& [path, records] : expected)
        EXPECT_EQ(List(path).Records(), records) << path;
}

// The export's Japanese, Hebrew and Korean texts reach the grid as they are: the display cut
// takes nothing from real writing that fits a line.
TEST_F(RealArchiveListingTest, EveryCellOfOneLineShowsAsItIs) {
    // Collects the scripts met in the compared cells. The check at the end needs all three, so the
    // test cannot pass without ever comparing such text.
    std::set<std::string> scripts;
    for (std::size_t i = 0; i < m_tree.m_Folders.size(); ++i) {
        // The root is skipped because List takes only paths below it.
        if (m_tree.m_Folders[i].depth == 0)
            continue;
        const CRecordingListingSink sink = List(Utf16ToUtf8(m_tree.PathOf(i + 1)));
        for (const CItemGridModel::Row& row : sink.rows) {
            for (const CItemGridModel::Cell& cell : row.cells) {
                const std::u16string& text = cell.text;
                // Only cells that ShownLine is expected to pass through whole are compared. A cell
                // is skipped when it is longer than kShownLineLength or holds any character below
                // 0x20.
                if (text.size() > kShownLineLength ||
                    std::any_of(text.begin(), text.end(), [](char16_t c) { return c < 0x20; }))
                    continue;
                EXPECT_EQ(Utf16ToUtf8(ShownLine(text)), Utf16ToUtf8(text));
                for (char16_t c : text) {
                    // 0x3040 to 0x30FF covers Hiragana and Katakana, 0x0590 to 0x05FF is the
                    // Hebrew block, and 0xAC00 to 0xD7A3 holds the Hangul syllables.
                    if (c >= 0x3040 && c <= 0x30FF)
                        scripts.insert("Japanese");
                    else if (c >= 0x0590 && c <= 0x05FF)
                        scripts.insert("Hebrew");
                    else if (c >= 0xAC00 && c <= 0xD7A3)
                        scripts.insert("Korean");
                }
            }
        }
    }
    EXPECT_EQ(scripts, (std::set<std::string>{"Hebrew", "Japanese", "Korean"}));
}

TEST_F(RealArchiveListingTest, AddressBookShowsFiveContactsAndTwoGroups) {
    // Column 5 holds the subject and column 1 the type. The two groups show the type "Email", not
    // "Contact".
    const CRecordingListingSink sink = List("Local/Address Book");
    const std::vector<std::string> subjects = {
        "tom",
        "Jane",
        "Bart",
        "Test",
        "privatw",
        "list 1",
        "list2 - with category & followup"}; // blanks condensed by the parse
    const std::vector<std::string> types = {"Contact", "Contact", "Contact", "Contact",
                                            "Contact", "Email",   "Email"};
    // ASSERT stops the test here, so Cell never reads a row that is not there.
    ASSERT_EQ(sink.rows.size(), subjects.size());
    for (std::size_t row = 0; row < subjects.size(); ++row) {
        EXPECT_EQ(sink.Cell(row, 5), subjects[row]) << row;
        EXPECT_EQ(sink.Cell(row, 1), types[row]) << row;
    }
    // The listing writes a single log line, and its count of 7 matches the seven rows.
    EXPECT_EQ(sink.Only("log"),
              (std::vector<std::string>{
                  "log Address Book [7] Items found. Click on emails items to see preview."}));
}

TEST_F(RealArchiveListingTest, DraftsShowSubjectsAndAttachmentMarks) {
    // Every row of this folder must show "Yes" in column 2, the attachment mark.
    const CRecordingListingSink sink = List("Local/com.microsoft.__Messages/Outlook PST/Drafts");
    ASSERT_EQ(sink.rows.size(), 3u);
    EXPECT_EQ(sink.Cell(0, 5), "\xE3\x83\x91\xE3\x83\xBC\xE3\x83\x86\xE3\x82\xA3\xE3\x83\xBC\xE3"
                               "\x81\xAF\xE4\xBD\x95\xE6\x99\x82\xE3\x81\xA7\xE3\x81\x99\xE3\x81"
                               "\x8B\xEF\xBC\x9F"); // パーティーは何時ですか？
    EXPECT_EQ(sink.Cell(1, 5), "What time is party?");
    for (std::size_t row = 0; row < 3; ++row)
        EXPECT_EQ(sink.Cell(row, 2), "Yes") << row;
}

// The contact details and group members, read the way the preview reads them: the element with
// the row's ordinal in the item file of the row's entry.
class RealArchiveDetailsTest : public RealArchiveListingTest {
  protected:
    // Reads and parses the item file of the given entry, then counts the root's child elements
    // from 1 and returns the one at this ordinal. It returns null when the ordinal is 0 or past
    // the last child, or when there is no root. A failed parse is only an EXPECT failure, so the
    // search still runs. The element returned lives in m_reader.m_Document and is usable only
    // until ClearDocument.
    const TiXmlElement* ParseAndFind(std::uint64_t entryIndex, int ordinal) {
        const OlmArchiveEntry& entry = m_reader.m_ZipReader.m_Entries.at(entryIndex);
        char* buffer = m_reader.m_ZipReader.ReadEntry(entry);
        EXPECT_TRUE(
            m_reader.ParseBuffer(buffer, static_cast<std::int32_t>(entry.UncompressedSize)));
        const TiXmlElement* root = m_reader.m_Document.RootElement();
        int count = 0;
        for (const TiXmlElement* child = root ? root->FirstChildElement() : nullptr; child;
             child = child->NextSiblingElement()) {
            if (++count == ordinal)
                return child;
        }
        return nullptr;
    }
};

// Each of the five contacts must give 66 rows, the sparse ones as well as the full one.
TEST_F(RealArchiveDetailsTest, EveryContactShowsSixtySixRows) {
    for (int ordinal = 1; ordinal <= 5; ++ordinal) {
        const TiXmlElement* contact = ParseAndFind(2, ordinal);
        ASSERT_NE(contact, nullptr);
        // Each contact is read into a zeroed record, so no field can carry over from the contact
        // read before it.
        std::memset(&m_reader.m_ContactRecord, 0, sizeof m_reader.m_ContactRecord);
        m_reader.ReadContactItem(contact);
        std::vector<ContactDetailRow> rows;
        FillContactDetails(m_reader.m_ContactRecord, rows);
        EXPECT_EQ(rows.size(), 66u);
        if (ordinal == 2) {
            // The richest contact of the export.
            std::map<std::u16string, std::u16string> values;
            for (const auto& row : rows)
                values[row.Name] = row.Value;
            EXPECT_EQ(values[u"Company"], u"Burns Nuclear Plant");
            EXPECT_EQ(values[u"Business City"], u"Calgary");
            EXPECT_EQ(values[u"Mobile Phone Number"], u"123-123-1234");
            EXPECT_EQ(values[u"Astrological sign"], u"Pices");
            EXPECT_EQ(values[u"Age"], u""); // "0E0" reads as 0
        }
        // The record and document are freed before the next ordinal. ParseAndFind parses the entry
        // again, so no element from the previous pass is used.
        m_reader.FreeContactRecord(&m_reader.m_ContactRecord);
        m_reader.ClearDocument();
    }
}

// Each member becomes its name and value joined by one blank. The first group has two members, the
// second one.
TEST_F(RealArchiveDetailsTest, GroupsShowTheirMembers) {
    const std::vector<std::vector<std::string>> expected = {
        {"Jane Doe ,jane.doe@acme.com", "Bart Simpson ,bart@simpsonggggg.com"},
        {"Bart Simpson ,bart@simpsonggggg.com"},
    };
    for (int ordinal = 1; ordinal <= 2; ++ordinal) {
        const TiXmlElement* group = ParseAndFind(3, ordinal);
        ASSERT_NE(group, nullptr);
        std::memset(&m_reader.m_ContactRecord, 0, sizeof m_reader.m_ContactRecord);
        m_reader.ReadGroupItem(group);
        std::vector<ContactDetailRow> members;
        FillGroupMembers(m_reader.m_ContactRecord, members);
        std::vector<std::string> rows;
        for (const auto& row : members)
            rows.push_back(Utf16ToUtf8(row.Name) + " " + Utf16ToUtf8(row.Value));
        // Ordinals count from 1, so ordinal 1 is checked against expected[0].
        EXPECT_EQ(rows, expected[ordinal - 1]) << ordinal;
        m_reader.FreeContactRecord(&m_reader.m_ContactRecord);
        m_reader.ClearDocument();
    }
}

} // namespace
