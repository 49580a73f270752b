#include "app/FolderListing.h"

#include "olm/OlmItemReader.h"
#include "platform/MessageBox.h"
#include "tests/app/RecordingListingSink.h"
#include "tests/support/ArchiveWriter.h"
#include "tests/support/ScratchFolder.h"
#include "tests/platform/TimeTestSupport.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdlib>
#include <ctime>
#include <iterator>
#include <string>
#include <vector>

namespace {

std::string Mail(const std::string& inner) {
    return "<emails><email>" + inner + "</email></emails>";
}

std::string Element(const std::string& name, const std::string& text) {
    return "<" + name + ">" + text + "</" + name + ">";
}

std::string Address(const std::string& name, const std::string& address) {
    return "<emailAddress OPFContactEmailAddressName=\"" + name +
           "\" OPFContactEmailAddressAddress=\"" + address +
           "\" OPFContactEmailAddressType=\"0\"/>";
}

// A small archive with the cases the listing must tell apart; indices in the comments.
std::vector<ArchiveMember> SampleMembers() {
    const std::string first =
        Mail(Element("OPFMessageCopySubject", "One") + Element("OPFMessageGetPriority", "4") +
             Element("OPFMessageGetIsRead", "1") +
             Element("OPFMessageCopyToAddresses", Address("Ann", "ann@example.org")) +
             Element("OPFMessageCopyFromAddresses", Address("Bob", "bob@example.org")) +
             Element("OPFMessageCopyModDate", "2014-05-01T10:00:00") +
             "<OPFMessageCopyAttachmentList/>");
    const std::string second =
        Mail(Element("OPFMessageCopySubject", "Two") + Element("OPFMessageGetPriority", "2"));
    const std::string third = Mail(Element("OPFMessageCopySubject", "Caf\xC3\xA9"));
    const std::string contacts =
        "<contacts><other/>"
        "<contact><OPFContactCopyCommonName>Common</OPFContactCopyCommonName>"
        "<OPFContactCopyFirstName>First</OPFContactCopyFirstName>"
        "<OPFContactAddPicture>abcd</OPFContactAddPicture>"
        "<OPFContactCopyModDate>2018-06-16T18:44:58</OPFContactCopyModDate></contact>"
        "<contact><OPFContactCopyFirstName>Ann</OPFContactCopyFirstName>"
        "<OPFContactCopyDisplayName>Disp</OPFContactCopyDisplayName></contact>"
        "<contact><OPFContactCopyDisplayName>OnlyDisp</OPFContactCopyDisplayName></contact>"
        "<contact/></contacts>";
    const std::string groups =
        "<groups><group><OPFGroupCopyDisplayName>list 1</OPFGroupCopyDisplayName>"
        "<OPFGroupCopyDueDateTime>2018-06-21T06:00:00</OPFGroupCopyDueDateTime></group></groups>";
    const std::string notes = "<notes><note><OPFNoteCopyTitle>note 1</OPFNoteCopyTitle>"
                              "<OPFNoteCopyModDate>2018-06-21T00:39:18</OPFNoteCopyModDate>"
                              "</note></notes>";
    return {
        {"Local/", ""},                                          // 0
        {"Local/Inbox/", ""},                                    // 1
        {"Local/Inbox/com.microsoft.__Attachments/a_0000", "x"}, // 2
        {"Local/Inbox/message_00000.xml", first},                // 3
        {"Local/Inbox/com.microsoft.__Attachments/b_0000", "y"}, // 4
        {"Local/Inbox/message_00001.xml", second},               // 5
        {"Local/Inbox/message_00002.xml", "<emails><email>"},    // 6: does not parse
        {"Local/Inbox/message_00003.xml", third},                // 7
        {"Local/Inbox/Sub/", ""},                                // 8: ends Inbox
        {"Local/Inbox/Sub/message_00000.xml", second},           // 9
        {"Local/Address Book/", ""},                             // 10
        {"Local/Address Book/Contacts.xml", contacts},           // 11
        {"Local/Address Book/Groups.xml", groups},               // 12
        {"Local/Empty/", ""},                                    // 13
        {"Local/Notes/", ""},                                    // 14
        {"Local/Notes/Notes.xml", notes},                        // 15
        {"Local/Misc/", ""},                                     // 16
        {"Local/Misc/contacts.xml", contacts},                   // 17: lower case: an e-mail
        {"Top/", ""},                                            // 18
        {"Contacts.xml", contacts},                              // 19: at the start: an e-mail
        {"Local/Last/", ""},                                     // 20: the last entry
    };
}

class FolderListingTest : public ::testing::Test {
  protected:
    void Open(const std::vector<ArchiveMember>& members) {
        ASSERT_TRUE(WriteArchive(m_folder.File("sample.olm"), members));
        ASSERT_EQ(m_reader.m_ZipReader.ScanArchive(Utf8ToUtf16(m_folder.File("sample.olm"))),
                  OlmScanOutcome::Completed);
        ASSERT_EQ(m_reader.m_ZipReader.m_Entries.size(), members.size());
    }
    std::size_t List(const std::u16string& name, std::uint64_t index) {
        CFolderListing listing(m_reader, m_pCurrentMail, m_records, m_sink,
                               [this] { return m_bRunning; });
        return listing.ListFolderItems(name, index);
    }
    void TearDown() override { FreeRowRecords(m_records); }

    CScratchFolder m_folder;
    COlmItemReader m_reader;
    OlmMailRecord* m_pCurrentMail = nullptr;
    std::vector<OlmRowRecord*> m_records;
    CRecordingListingSink m_sink;
    bool m_bRunning = true;
};

TEST(FolderListingRulesTest, ClassifiesEntriesAfterTheFolder) {
    const std::pair<const char16_t*, ListingEntryClass> cases[] = {
        {u"A/com.microsoft.__Attachments/x_0000", ListingEntryClass::PassedOver},
        {u"A/com.microsoft.__Attachments/", ListingEntryClass::PassedOver},
        {u"Local/Address Book/", ListingEntryClass::PassedOver},
        {u"Local/Notes/", ListingEntryClass::PassedOver},
        {u"A/message_1.xml", ListingEntryClass::ItemFile},
        {u"A/x.xml.bak", ListingEntryClass::ItemFile},
        {u"A/m.XML", ListingEntryClass::End},
        {u"A/Sub/", ListingEntryClass::End},
        {u"Local/notes/", ListingEntryClass::End},
    };
    for (const auto& [name, expected] : cases)
        EXPECT_EQ(ClassifyListingEntry(name), expected) << Utf16ToUtf8(name);
}

TEST(FolderListingRulesTest, DecidesTheKindOfItemFileByName) {
    const std::pair<const char16_t*, ItemFileKind> cases[] = {
        {u"Local/Address Book/Contacts.xml", ItemFileKind::Contacts},
        {u"Local/Address Book/Groups.xml", ItemFileKind::Groups},
        {u"Local/Notes/Notes.xml", ItemFileKind::Notes},
        {u"Notes.xml", ItemFileKind::Notes},
        {u"Contacts.xml", ItemFileKind::Mail},
        {u"Groups.xml", ItemFileKind::Mail},
        {u"Local/x/contacts.xml", ItemFileKind::Mail},
        {u"Local/Inbox/message_00000.xml", ItemFileKind::Mail},
    };
    for (const auto& [name, expected] : cases)
        EXPECT_EQ(ItemFileKindOfName(name), expected) << Utf16ToUtf8(name);
}

TEST(FolderListingRulesTest, DateTimeCellInLocalTime) {
    // Dates are shown in local time: the test fixes the zone. "XST-2" is two hours east of UTC
    // all year round, which needs no zone database.
    ScopedTimeZone zone("XST-2");
    const FILETIME may = (FILETIME(1398938400) + kFileTimeEpochToUnixSeconds) *
                         kFileTimeTicksPerSecond; // 2014-05-01 10:00:00 UTC
    EXPECT_EQ(FormatGridDateTime(&may), u"01/05/2014 12:00:00");
    EXPECT_EQ(FormatGridDateTime(nullptr), u"");
    const FILETIME beyond = 0x8000000000000000ull;
    EXPECT_EQ(FormatGridDateTime(&beyond), u"Invalid DateTime");
}

TEST(FolderListingRulesTest, Utf8ToTextDecodesRecordText) {
    EXPECT_EQ(Utf8ToText(nullptr), u"");
    EXPECT_EQ(Utf8ToText("plain"), u"plain");
    EXPECT_EQ(Utf8ToText("Caf\xC3\xA9"), u"Caf\u00E9");
}

TEST(FolderListingRulesTest, FreeRowRecordsEmptiesTheList) {
    std::vector<OlmRowRecord*> records{new OlmRowRecord(), nullptr, new OlmRowRecord()};
    EXPECT_EQ(FreeRowRecords(records), 1);
    EXPECT_TRUE(records.empty());
    EXPECT_EQ(FreeRowRecords(records), 1);
}

TEST_F(FolderListingTest, ListsTheFolderRunPastAttachmentsUntilTheNextFolder) {
    ScopedTimeZone zone("XST-2");
    Open(SampleMembers());
    EXPECT_EQ(List(u"Inbox", 1), 3u);
    EXPECT_EQ(m_sink.events, (std::vector<std::string>{
                                 "clear", "show", "range 0 4", "row", "caption Inbox [1]", "row",
                                 "caption Inbox [2]", "row", "caption Inbox [3]",
                                 "log Inbox [3] Items found. Click on emails items to see preview.",
                                 "pos 4", "hide", "caption Inbox [3] Items found. "}));
    EXPECT_EQ(m_sink.Records(), (std::vector<std::string>{"3 3 0", "5 3 0", "7 3 0"}));
    EXPECT_EQ(m_records.size(), 3u);

    // Row 1: priority 4, read, an (empty) attachment list, both address lists, the date.
    const std::vector<std::string> firstCells = {"1",
                                                 "Email",
                                                 "Yes",
                                                 "Ann<ann@example.org>",
                                                 "Bob<bob@example.org>",
                                                 "One",
                                                 "01/05/2014 12:00:00"};
    for (int column = 0; column < 7; ++column)
        EXPECT_EQ(m_sink.Cell(0, column), firstCells[column]) << column;
    EXPECT_EQ(m_sink.Image(0, 0), 58);
    EXPECT_EQ(m_sink.Image(0, 1), 52);
    EXPECT_EQ(m_sink.Image(0, 2), 56);
    // Row 2: priority 2, unread, no attachments, no date.
    EXPECT_EQ(m_sink.Cell(1, 0), "2");
    EXPECT_EQ(m_sink.Image(1, 0), 53);
    EXPECT_EQ(m_sink.Image(1, 1), 51);
    EXPECT_EQ(m_sink.Cell(1, 2), "");
    EXPECT_EQ(m_sink.Image(1, 2), CItemGridModel::kNoImage);
    EXPECT_EQ(m_sink.Cell(1, 6), "");
    // Row 3: no priority; the subject's UTF-8 decoded.
    EXPECT_EQ(m_sink.Image(2, 0), 54);
    EXPECT_EQ(m_sink.Cell(2, 5), "Caf\xC3\xA9");
}

TEST_F(FolderListingTest, ContactsFileGivesARowPerElementChildWithItsOrdinal) {
    ScopedTimeZone zone("UTC0");
    Open(SampleMembers());
    EXPECT_EQ(List(u"Address Book", 10), 6u);
    EXPECT_EQ(m_sink.Records(), (std::vector<std::string>{"11 0 1", "11 0 2", "11 0 3", "11 0 4",
                                                          "11 0 5", "12 1 1"}));
    // The non-contact element and the empty contact show no name; the others their first choice.
    const std::vector<std::string> subjects = {"", "Common", "Ann", "OnlyDisp", "", "list 1"};
    for (std::size_t row = 0; row < subjects.size(); ++row) {
        EXPECT_EQ(m_sink.Cell(row, 5), subjects[row]) << row;
        EXPECT_EQ(m_sink.Cell(row, 0), std::to_string(row + 1));
        EXPECT_EQ(m_sink.Image(row, 0), CItemGridModel::kNoImage);
    }
    EXPECT_EQ(m_sink.Cell(0, 1), "Contact");
    EXPECT_EQ(m_sink.Image(0, 1), 10);
    EXPECT_EQ(m_sink.Cell(1, 2), "Yes");
    EXPECT_EQ(m_sink.Image(1, 2), 56);
    EXPECT_EQ(m_sink.Cell(1, 6), "16/06/2018 18:44:58");
    EXPECT_EQ(m_sink.Cell(2, 2), "");
    // A group's type reads "Email", with the group image and its due date.
    EXPECT_EQ(m_sink.Cell(5, 1), "Email");
    EXPECT_EQ(m_sink.Image(5, 1), 9);
    EXPECT_EQ(m_sink.Cell(5, 6), "21/06/2018 06:00:00");
    // The caption follows each item file, not each row.
    EXPECT_EQ(m_sink.Only("caption"),
              (std::vector<std::string>{"caption Address Book [5]", "caption Address Book [6]",
                                        "caption Address Book [6] Items found. "}));
}

TEST_F(FolderListingTest, NotesFileGivesNoteRows) {
    Open(SampleMembers());
    EXPECT_EQ(List(u"Notes", 14), 1u);
    EXPECT_EQ(m_sink.Records(), (std::vector<std::string>{"15 2 1"}));
    EXPECT_EQ(m_sink.Cell(0, 1), "Email");
    EXPECT_EQ(m_sink.Image(0, 0), 54);
    EXPECT_EQ(m_sink.Image(0, 1), 51);
    EXPECT_EQ(m_sink.Cell(0, 5), "note 1");
    EXPECT_EQ(m_sink.Cell(0, 3), "");
}

TEST_F(FolderListingTest, ContactsNamesInOtherCaseOrAtTheStartAreEmails) {
    Open(SampleMembers());
    EXPECT_EQ(List(u"Misc", 16), 1u);
    EXPECT_EQ(m_sink.Records(), (std::vector<std::string>{"17 3 0"}));
    m_sink = CRecordingListingSink();
    EXPECT_EQ(List(u"Top", 18), 1u);
    EXPECT_EQ(m_sink.Records(), (std::vector<std::string>{"19 3 0"}));
}

TEST_F(FolderListingTest, FoldersWithoutItemFilesListNothing) {
    Open(SampleMembers());
    // Last/ is the last entry; Local/ is followed by a sub-folder's entry.
    for (const auto& [name, index] :
         {std::pair<const char16_t*, std::uint64_t>{u"Last", 20}, {u"Local", 0}}) {
        m_sink = CRecordingListingSink();
        EXPECT_EQ(List(name, index), 0u);
        EXPECT_EQ(m_sink.events,
                  (std::vector<std::string>{"clear", "show", "range 0 0",
                                            "log Select another folder to recover items.", "pos 0",
                                            "hide", "caption "}))
            << Utf16ToUtf8(name);
    }
    // An index beyond the list (a tree item of a snapshot that no longer matches) lists nothing.
    m_sink = CRecordingListingSink();
    EXPECT_EQ(List(u"Gone", 1000), 0u);
}

TEST_F(FolderListingTest, AFolderEntryNamingNotesDoesNotEndTheRun) {
    Open(SampleMembers());
    // Empty/ is followed by "Local/Notes/", which is passed over like an attachment, so the notes
    // file after it is listed under Empty too.
    EXPECT_EQ(List(u"Empty", 13), 1u);
    EXPECT_EQ(m_sink.Records(), (std::vector<std::string>{"15 2 1"}));
}

TEST_F(FolderListingTest, UnreadableMembersArePassedOverSilently) {
    Open(SampleMembers());
    // Entry 5 now points beyond the end of the file: reading it throws.
    m_reader.m_ZipReader.m_Entries[5].DataOffset = 1ull << 40;
    EXPECT_EQ(List(u"Inbox", 1), 2u);
    EXPECT_EQ(m_sink.Records(), (std::vector<std::string>{"3 3 0", "7 3 0"}));
    // Rows are numbered without a gap; the range still counts every item file.
    EXPECT_EQ(m_sink.Cell(1, 0), "2");
    EXPECT_EQ(m_sink.Only("range"), (std::vector<std::string>{"range 0 4"}));
    EXPECT_EQ(m_sink.Only("caption"),
              (std::vector<std::string>{"caption Inbox [1]", "caption Inbox [2]",
                                        "caption Inbox [2] Items found. "}));
}

// An item file past the reader's limit is passed over like one that is not XML: the others are
// listed and numbered without a gap, and the closing log line counts only them.
TEST_F(FolderListingTest, ItemFilesPastTheLimitArePassedOverLikeDamagedOnes) {
    const std::string atLimit = Mail(Element("OPFMessageCopySubject", std::string(100, 'a')));
    const std::string past = Mail(Element("OPFMessageCopySubject", std::string(101, 'b')));
    Open({{"F/", ""}, {"F/m0.xml", past}, {"F/m1.xml", atLimit}, {"F/m2.xml", "<emails><email>"}});
    m_reader.m_ZipReader.m_nMaxItemFileSize = atLimit.size();
    EXPECT_EQ(List(u"F", 0), 1u);
    EXPECT_EQ(m_sink.Records(), (std::vector<std::string>{"2 3 0"}));
    EXPECT_EQ(m_sink.Cell(0, 0), "1");
    EXPECT_EQ(m_sink.Cell(0, 5), std::string(100, 'a'));
    EXPECT_EQ(
        m_sink.Only("log"),
        (std::vector<std::string>{"log F [1] Items found. Click on emails items to see preview."}));
}

// Item files whose headers claim gigabytes, past the parse's 32-bit length and past 32 bits, are
// refused by the item files' limit before a byte of them is read (their data would lie beyond the
// end of the file, which passes a member over without a word), and counted as too large.
TEST_F(FolderListingTest, ItemFilesClaimingGigabytesAreCountedTooLargeWithoutBeingRead) {
    const std::string mail = Mail(Element("OPFMessageCopySubject", "m"));
    Open({{"F/", ""},
          {"F/m0.xml", mail},
          {"F/m1.xml", mail},
          {"F/m2.xml", mail},
          {"F/m3.xml", mail},
          {"F/m4.xml", mail}});
    const std::uint64_t claims[] = {kMaxItemFileSize + 1, 1ull << 31, 1ull << 32, 5ull << 30};
    for (std::size_t i = 0; i < std::size(claims); ++i) {
        OlmArchiveEntry& entry = m_reader.m_ZipReader.m_Entries[i + 1];
        entry.DataOffset = 1ull << 40;
        entry.CompressedSize = claims[i];
        entry.UncompressedSize = claims[i];
    }
    CFolderListing listing(m_reader, m_pCurrentMail, m_records, m_sink,
                           [this] { return m_bRunning; });
    EXPECT_EQ(listing.ListFolderItems(u"F", 0), 1u);
    EXPECT_EQ(listing.TooLargeCount(), std::size(claims));
    EXPECT_EQ(m_sink.Records(), (std::vector<std::string>{"5 3 0"}));
}

// A contacts file of a few hundred kilobytes can hold a hundred thousand empty elements, and every
// element child of the root is a row: a folder stops making rows from such files at the limit, and
// the log says what it left out. E-mails still list.
TEST_F(FolderListingTest, ElementRowsStopAtTheFolderLimitAndTheLogSaysWhatWasLeftOut) {
    const std::size_t contacts = kMaxElementRowsPerFolder - 2 + 5;
    std::string many = "<contacts>";
    for (std::size_t i = 0; i < contacts; ++i)
        many += "<a/>";
    many += "</contacts>";
    const std::string groups = "<groups><group/><group/></groups>";
    const std::string notes = "<notes><note/></notes>";
    Open({{"F/", ""},
          {"F/Groups.xml", groups}, // 1: two rows
          {"F/Contacts.xml", many}, // 2: the rest of the limit
          {"F/message_0.xml", Mail(Element("OPFMessageCopySubject", "m"))}, // 3: listed
          {"F/Notes.xml", notes},                                           // 4: not read
          {"F/Old Contacts.xml", "<contacts><a/></contacts>"}});            // 5: not read
    EXPECT_EQ(List(u"F", 0), kMaxElementRowsPerFolder + 1);
    const std::vector<std::string> records = m_sink.Records();
    ASSERT_EQ(records.size(), kMaxElementRowsPerFolder + 1);
    EXPECT_EQ(records[0], "1 1 1");
    EXPECT_EQ(records[2], "2 0 1");
    EXPECT_EQ(records[records.size() - 2], "2 0 " + std::to_string(kMaxElementRowsPerFolder - 2));
    EXPECT_EQ(records.back(), "3 3 0");
    EXPECT_EQ(m_sink.Cell(records.size() - 1, 0), std::to_string(kMaxElementRowsPerFolder + 1));
    const std::string limit = std::to_string(kMaxElementRowsPerFolder);
    EXPECT_EQ(m_sink.Only("log"),
              (std::vector<std::string>{
                  "log F: 5 items and 2 item files not listed: a folder lists at most " + limit +
                      " contacts, groups and notes.",
                  "log F [" + std::to_string(kMaxElementRowsPerFolder + 1) +
                      "] Items found. Click on emails items to see preview."}));
    EXPECT_EQ(m_sink.Only("range"), (std::vector<std::string>{"range 0 5"}));
    EXPECT_EQ(m_reader.m_Document.RootElement(), nullptr);
}

TEST(FolderListingRulesTest, TheLeftOutLineNamesWhatWasLeftOut) {
    const std::string limit = std::to_string(kMaxElementRowsPerFolder);
    const struct {
        std::uint64_t elements, files;
        std::string line;
    } cases[] = {
        {7, 0,
         "Book: 7 items not listed: a folder lists at most " + limit +
             " contacts, groups and notes."},
        {0, 1,
         "Book: 1 item files not listed: a folder lists at most " + limit +
             " contacts, groups and notes."},
        {4094302, 2,
         "Book: 4094302 items and 2 item files not listed: a folder lists at most " + limit +
             " contacts, groups and notes."},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Utf16ToUtf8(ElementsLeftOutLine(u"Book", c.elements, c.files)), c.line);
}

// A row's To, From and Subject share the row's bound: the shorter texts are kept whole, the
// longer ones cut to equal lengths, a UTF-8 sequence or a surrogate pair never split.
TEST(FolderListingRulesTest, KeepRowTextsCutsTheLongestTextsToTheBudget) {
    const struct {
        const char* to;
        const char* from;
        const char* subject;
        std::size_t budget;
        std::array<std::string, 3> kept;
        bool cut;
    } cases[] = {
        {"ab", "cd", "ef", 6, {"ab", "cd", "ef"}, false},
        {nullptr, nullptr, "subject", 7, {"", "", "subject"}, false},
        {"ab", "cd", "ssssssssssssssssssss", 10, {"ab", "cd", "ssssss"}, true},
        {"tttttttttt", "f", "ssssssssss", 9, {"tttt", "f", "ssss"}, true},
        {"tttttttttt", "ffffffffff", "ssssssssss", 6, {"tt", "ff", "ss"}, true},
        // Two-byte letters: the cut falls between letters, not within one.
        {"",
         "",
         "\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9",
         3,
         {"", "", "\xC3\xA9\xC3\xA9\xC3\xA9"},
         true},
        // U+1F600 takes two code units: the cut does not keep half of it.
        {"", "", "ab\xF0\x9F\x98\x80", 3, {"", "", "ab"}, true},
        {"", "", "ab\xF0\x9F\x98\x80", 4, {"", "", "ab\xF0\x9F\x98\x80"}, false},
        // Ill-formed bytes decode as they always did.
        {"a\xFF", "", "", 5, {"a\xEF\xBF\xBD", "", ""}, false},
        {"", "", "abc", 0, {"", "", ""}, true},
    };
    for (const auto& c : cases) {
        std::array<std::u16string, 3> kept;
        EXPECT_EQ(KeepRowTexts({c.to, c.from, c.subject}, c.budget, kept), c.cut)
            << c.subject << " " << c.budget;
        for (std::size_t i = 0; i < kept.size(); ++i)
            EXPECT_EQ(Utf16ToUtf8(kept[i]), c.kept[i]) << c.subject << " " << c.budget;
    }
}

// What a folder's rows keep of their texts is bounded per row and per folder; past the folder's
// bound each row keeps a little, and the log says once how many rows were cut.
TEST_F(FolderListingTest, RowTextsStayWithinTheRowAndFolderBoundsAndTheLogSaysHowManyWereCut) {
    const char* subjects[] = {"0123456789AB", "short", "abcdefghijkl", "ABCDEFGHIJKL", "ok"};
    std::vector<ArchiveMember> members{{"F/", ""}};
    for (const char* subject : subjects)
        members.push_back({"F/message_" + std::string(subject) + ".xml",
                           Mail(Element("OPFMessageCopySubject", subject))});
    Open(members);
    RowTextBounds bounds;
    bounds.perRow = 8;
    bounds.perFolder = 20;
    bounds.perRowPastFolder = 3;
    CFolderListing listing(m_reader, m_pCurrentMail, m_records, m_sink, [] { return true; });
    listing.SetRowTextBounds(bounds);
    EXPECT_EQ(listing.ListFolderItems(u"F", 0), 5u);
    const std::vector<std::string> kept = {"01234567", "short", "abcdefg", "ABC", "ok"};
    for (std::size_t row = 0; row < kept.size(); ++row)
        EXPECT_EQ(m_sink.Cell(row, CItemGridModel::kColSubject), kept[row]) << row;
    EXPECT_EQ(m_sink.Only("log"),
              (std::vector<std::string>{
                  "log F: 3 items keep only part of their To, From and Subject: a row keeps at "
                  "most 8 characters of them, and 3 once the folder's rows hold 20. The sort, the "
                  "filter and the report use what is kept.",
                  "log F [5] Items found. Click on emails items to see preview."}));
}

// With the program's own bounds: an e-mail whose subject is longer than a row keeps is listed
// with its subject cut, its To and From whole; the whole subject is never kept.
TEST_F(FolderListingTest, ASubjectLongerThanARowKeepsIsCut) {
    const std::string subject(kMaxRowTextLength + 100, 's');
    Open({{"F/", ""},
          {"F/message_0.xml",
           Mail(Element("OPFMessageCopySubject", subject) +
                Element("OPFMessageCopyToAddresses", Address("Ann", "ann@example.org")))}});
    EXPECT_EQ(List(u"F", 0), 1u);
    ASSERT_EQ(m_sink.rows.size(), 1u);
    const auto& cells = m_sink.rows[0].cells;
    EXPECT_EQ(Utf16ToUtf8(cells[CItemGridModel::kColTo].text), "Ann<ann@example.org>");
    EXPECT_EQ(cells[CItemGridModel::kColTo].text.size() +
                  cells[CItemGridModel::kColSubject].text.size(),
              kMaxRowTextLength);
    EXPECT_LE(cells[CItemGridModel::kColSubject].text.capacity(), kMaxRowTextLength);
    EXPECT_EQ(m_sink.Only("log").size(), 2u);
    EXPECT_EQ(m_sink.Only("log")[0].rfind("log F: 1 items keep only part of", 0), 0u);
}

// The limit is far above what real folders hold: an address book of 50,000 contacts beside a
// group of 5,000 members lists whole, without a word about a limit.
TEST_F(FolderListingTest, ARealSizedAddressBookListsWhole) {
    std::string contacts = "<contacts>";
    for (int i = 0; i < 50000; ++i)
        contacts += "<contact>" + Element("OPFContactCopyFirstName", "P" + std::to_string(i)) +
                    "</contact>";
    contacts += "</contacts>";
    std::string group = "<groups><group><OPFGroupCopyMemberList>";
    for (int i = 0; i < 5000; ++i)
        group += Address("M" + std::to_string(i), "m" + std::to_string(i) + "@example.org");
    group += "</OPFGroupCopyMemberList></group></groups>";
    Open({{"Local/Address Book/", ""},
          {"Local/Address Book/Contacts.xml", contacts},
          {"Local/Address Book/Groups.xml", group}});
    EXPECT_EQ(List(u"Address Book", 0), 50001u);
    EXPECT_EQ(m_sink.Cell(49999, 5), "P49999");
    EXPECT_EQ(m_sink.Records().back(), "2 1 1");
    EXPECT_EQ(m_sink.Only("log"),
              (std::vector<std::string>{
                  "log Address Book [50001] Items found. Click on emails items to see preview."}));
}

TEST_F(FolderListingTest, ProgressEveryTenItemFilesAndTheCountAtTheEnd) {
    std::vector<ArchiveMember> members{{"F/", ""}};
    for (int i = 0; i < 25; ++i)
        members.push_back({"F/message_" + std::to_string(i) + ".xml", Mail("")});
    Open(members);
    EXPECT_EQ(List(u"F", 0), 25u);
    EXPECT_EQ(m_sink.Only("range"), (std::vector<std::string>{"range 0 25"}));
    EXPECT_EQ(m_sink.Only("pos"), (std::vector<std::string>{"pos 10", "pos 20", "pos 25"}));
}

TEST_F(FolderListingTest, ProgressRangeIsNotCutTo16Bits) {
    Open({{"F/", ""}, {"F/a.xml", Mail("")}});
    // 70,000 more item files that cannot be read: each still counts.
    OlmArchiveEntry bogus = m_reader.m_ZipReader.m_Entries[1];
    bogus.DataOffset = 1ull << 40;
    m_reader.m_ZipReader.m_Entries.insert(m_reader.m_ZipReader.m_Entries.end(), 70000, bogus);
    EXPECT_EQ(List(u"F", 0), 1u);
    EXPECT_EQ(m_sink.Only("range"), (std::vector<std::string>{"range 0 70001"}));
    EXPECT_EQ(m_sink.Only("pos").back(), "pos 70001");
}

TEST_F(FolderListingTest, StopEndsTheListingAfterTheCurrentContact) {
    Open(SampleMembers());
    class StoppingSink : public CRecordingListingSink {
      public:
        explicit StoppingSink(bool& running) : m_running(running) {}
        void AddRow(CItemGridModel::Row row) override {
            CRecordingListingSink::AddRow(std::move(row));
            if (rows.size() == 2)
                m_running = false; // Stop pressed while the second contact is shown
        }
        bool& m_running;
    } sink(m_bRunning);
    CFolderListing listing(m_reader, m_pCurrentMail, m_records, sink,
                           [this] { return m_bRunning; });
    EXPECT_EQ(listing.ListFolderItems(u"Address Book", 10), 2u);
    EXPECT_EQ(sink.Records(), (std::vector<std::string>{"11 0 1", "11 0 2"}));
    // The log and the caption say that the listing was stopped, not that these were the items.
    EXPECT_EQ(sink.Only("log"),
              (std::vector<std::string>{"log Address Book [2] Listing stopped: the folder's "
                                        "other items are not listed."}));
    EXPECT_EQ(sink.events.back(), "caption Address Book [2] Listing stopped.");
    // The document is left empty for the next job.
    EXPECT_EQ(m_reader.m_Document.RootElement(), nullptr);
}

// Stop pressed once the last item file is read, with only attachments after it: nothing was
// left out, and the log says what a whole listing says.
TEST_F(FolderListingTest, StopAfterTheLastItemFileLeavesTheListingWhole) {
    Open({{"F/", ""},
          {"F/message_0.xml", Mail(Element("OPFMessageCopySubject", "m"))},
          {"F/com.microsoft.__Attachments/a_0000", "x"},
          {"G/", ""}});
    class StoppingSink : public CRecordingListingSink {
      public:
        explicit StoppingSink(bool& running) : m_running(running) {}
        void AddRow(CItemGridModel::Row row) override {
            CRecordingListingSink::AddRow(std::move(row));
            m_running = false;
        }
        bool& m_running;
    } sink(m_bRunning);
    CFolderListing listing(m_reader, m_pCurrentMail, m_records, sink,
                           [this] { return m_bRunning; });
    EXPECT_EQ(listing.ListFolderItems(u"F", 0), 1u);
    EXPECT_EQ(
        sink.Only("log"),
        (std::vector<std::string>{"log F [1] Items found. Click on emails items to see preview."}));
}

TEST_F(FolderListingTest, StopBeforeTheFirstEntryListsNothing) {
    Open(SampleMembers());
    m_bRunning = false;
    EXPECT_EQ(List(u"Inbox", 1), 0u);
    EXPECT_EQ(m_sink.Only("range"), (std::vector<std::string>{"range 0 0"}));
    EXPECT_EQ(m_sink.Only("log"),
              (std::vector<std::string>{
                  "log Inbox [0] Listing stopped: the folder's other items are not listed."}));
}

TEST_F(FolderListingTest, ANewListingFreesThePreviousRecords) {
    Open(SampleMembers());
    List(u"Inbox", 1);
    ASSERT_EQ(m_records.size(), 3u);
    m_sink = CRecordingListingSink();
    List(u"Notes", 14);
    EXPECT_EQ(m_records.size(), 1u);
    EXPECT_EQ(m_records[0]->EntryIndex, 15u);
}

} // namespace
