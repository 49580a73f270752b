// The real export's items: every e-mail, contact, group and note of outlook_example.olm, read
// through the archive reader and mapped as the folder listing does it.
#include "olm/OlmItemReader.h"
#include "tests/olm/ItemTestSupport.h"

#include <gtest/gtest.h>

#include <string>

using namespace item_test;

namespace {

// Fixture that keeps one COlmItemReader for the whole suite: the archive is scanned once, each
// test parses single members into the reader's document through Load, and TearDown releases
// whatever record and document the test left behind, so tests can run in any order on the shared
// reader.
class ItemRealArchiveTest : public ::testing::Test {
  protected:
    // The path macro is a narrow string; widening it byte by byte turns each byte into one UTF-16
    // code unit, so only an ASCII path comes through unchanged. Scanning fills
    // m_ZipReader.m_Entries, which Load walks by name.
    static void SetUpTestSuite() {
        reader = new COlmItemReader;
        const std::string path = QOLM_REAL_OLM;
        ASSERT_EQ(reader->m_ZipReader.ScanArchive(std::u16string(path.begin(), path.end())),
                  OlmScanOutcome::Completed);
    }
    // The reader is created in SetUpTestSuite and deleted only here, after the last test; the
    // pointer is reset so nothing later can reach the freed object.
    static void TearDownTestSuite() {
        delete reader;
        reader = nullptr;
    }
    // Runs after every test, including one that stopped early at a fatal assertion, so the shared
    // reader never carries a record or document into the next test. Tests that already freed their
    // record get a second free here, which the mapping tests show returns 1 and changes nothing.
    void TearDown() override {
        reader->FreeMailRecord(&reader->m_MailRecord);
        reader->FreeContactRecord(&reader->m_ContactRecord);
        reader->ClearDocument();
    }

    // Reads and parses the member of that name.
    static void Load(const std::string& name) {
        // Entry names are compared after narrowing each UTF-16 code unit to one char, so a match
        // is only reliable for ASCII member names. The first entry whose name matches is the one
        // parsed.
        for (const OlmArchiveEntry& entry : reader->m_ZipReader.m_Entries) {
            if (std::string(entry.Name.begin(), entry.Name.end()) != name)
                continue;
            // The buffer is not released here; it goes straight to ParseBuffer together with the
            // entry's uncompressed size, narrowed to 32 bits.
            char* buffer = reader->m_ZipReader.ReadEntry(entry);
            ASSERT_TRUE(
                reader->ParseBuffer(buffer, static_cast<std::int32_t>(entry.UncompressedSize)))
                << name;
            // Returning at once keeps a second entry with the same name from being parsed over the
            // first.
            return;
        }
        // FAIL and ASSERT_TRUE only return from Load itself, so the calling test carries on and
        // its own expectations then fail on an empty record.
        FAIL() << "no member " << name;
    }

    // Counts the element children of the root, starting from RootChild with n = 1;
    // NextSiblingElement skips comments and text between items. A document must have a root,
    // because RootChild dereferences its FirstChildElement result.
    static int RootChildCount() {
        int count = 0;
        for (const TiXmlElement* child = RootChild(*reader, 1); child;
             child = child->NextSiblingElement())
            ++count;
        return count;
    }

    // Shared by every test of the suite; it is valid only between SetUpTestSuite and
    // TearDownTestSuite.
    static COlmItemReader* reader;
};

COlmItemReader* ItemRealArchiveTest::reader = nullptr;

std::string AttachmentNames(const OlmMailRecord& r) {
    if (!r.Attachments)
        return "<none>";
    std::string names;
    for (const OlmAttachmentRecord& a : *r.Attachments)
        names += Str(a.Name) + "|" + Str(a.ContentType) + "|" + Str(a.URL) + ";";
    return names;
}

// Table-driven check of every e-mail member: each row names the member and the record fields it
// must produce after ReadMailItem.
TEST_F(ItemRealArchiveTest, SevenEmails) {
    const std::string messages = "Local/com.microsoft.__Messages/";
    const std::string drafts = messages + "Outlook PST/Drafts/com.microsoft.__Attachments/";
    // Address and subject columns hold what Str prints, so "<null>" stands for a field the mapping
    // left unset; attachments holds AttachmentNames output.
    struct Case {
        std::string member;
        const char* subject;
        const char* to;
        const char* from;
        const char* cc;
        FILETIME modDate;
        std::int32_t priority;
        std::int32_t isRead;
        std::uint64_t bodyLength;
        std::string attachments;
    } cases[] = {
        {messages + "Outlook PST/Inbox/message_00000.xml",
         "[ubuntu-ko] 우분투 시작 안내서의 10. Tips & Trick 의 번역이 일단락되었습니다.",
         "Korean Ubuntu Users Mailing List<ubuntu-ko@lists.ubuntu.com>",
         "양정석<dasomoli@gmail.com>", "<null>", FileTimeOf(2018, 6, 20, 23, 49, 52), 3, 1, 4548,
         "<none>"},
        {messages + "Outlook PST/Drafts/message_00000.xml", "パーティーは何時ですか？",
         "john.doe@acme.com<john.doe@acme.com>", "<null>", "jane.doe@acme.com<jane.doe@acme.com>",
         FileTimeOf(2018, 6, 20, 23, 49, 52), 3, 1, 38971,
         "017091.docx|application/vnd.openxmlformats-officedocument.wordprocessingml.document|" +
             drafts + "2A09A102-8AE0-4657-AFA2-BB78E0C76D9B@contoso.com_0000;" +
             "037025.docx|application/"
             "vnd.openxmlformats-officedocument.wordprocessingml.document|" +
             drafts + "2A09A102-8AE0-4657-AFA2-BB78E0C76D9B@contoso.com_0001;" +
             "000038.xls|application/octet-stream|" + drafts +
             "2A09A102-8AE0-4657-AFA2-BB78E0C76D9B@contoso.com_0002;"},
        {messages + "Outlook PST/Drafts/message_00001.xml", "What time is party?",
         "john.doe@acme.com<john.doe@acme.com>", "<null>", "jane.doe@acme.com<jane.doe@acme.com>",
         FileTimeOf(2018, 6, 20, 23, 49, 52), 3, 0, 38522,
         "000046.xls|application/octet-stream|" + drafts +
             "14DE7A93-6BB5-43F0-B778-F2086272AA46@contoso.com_0000;" +
             "018375.pptx|application/"
             "vnd.openxmlformats-officedocument.presentationml.presentation|" +
             drafts + "14DE7A93-6BB5-43F0-B778-F2086272AA46@contoso.com_0001;" +
             "000006.doc|application/msword|" + drafts +
             "14DE7A93-6BB5-43F0-B778-F2086272AA46@contoso.com_0002;"},
        {messages + "Outlook PST/Drafts/message_00002.xml", "באיזה שעה המסיבה?",
         "john.doe@acme.com<john.doe@acme.com>", "<null>", "jane.doe@acme.com<jane.doe@acme.com>",
         FileTimeOf(2018, 6, 20, 23, 49, 52), 3, 1, 37647,
         "000100.doc|application/msword|" + drafts +
             "EA59CDEF-3FA3-4FC4-971B-26A7B7E59417@contoso.com_0000;" +
             "005227.pdf|application/pdf|" + drafts +
             "EA59CDEF-3FA3-4FC4-971B-26A7B7E59417@contoso.com_0001;" +
             "008708.pdf|application/pdf|" + drafts +
             "EA59CDEF-3FA3-4FC4-971B-26A7B7E59417@contoso.com_0002;"},
        {messages + "Outlook PST/Archive/message_00000.xml", "Email Test", "<null>", "<null>",
         "<null>", FileTimeOf(2018, 6, 20, 23, 49, 52), 2, 1, 37758, "<none>"},
        {messages + "Drafts/message_00000.xml", "Draft with low priority", "<tom@khubla.com>",
         "<null>", "<null>", FileTimeOf(2018, 6, 21, 3, 40, 46), 4, 1, 36847, "<none>"},
        {messages + "Drafts/message_00001.xml", "Mail with followup", "<tom@khubla.com>", "<null>",
         "<null>", FileTimeOf(2018, 6, 21, 4, 26, 28), 3, 0, 36174, "<none>"},
    };
    // Each row reuses the shared reader, so the record and document have to be released at the end
    // of the iteration before the next Load.
    for (const Case& c : cases) {
        Load(c.member);
        // ReadMailItem returns a pointer to reader->m_MailRecord, so r stays valid only until that
        // record is freed at the bottom of the loop.
        const OlmMailRecord& r = *reader->ReadMailItem();
        EXPECT_EQ(Str(r.Subject), c.subject) << c.member;
        // Every e-mail of this archive carries a thread topic equal to its subject, so both fields
        // are checked against the same column.
        EXPECT_EQ(Str(r.ThreadTopic), c.subject) << c.member;
        EXPECT_EQ(Str(r.ToAddresses), c.to) << c.member;
        EXPECT_EQ(Str(r.FromAddresses), c.from) << c.member;
        EXPECT_EQ(Str(r.CCAddresses), c.cc) << c.member;
        // ASSERT_NE ends the whole test, not just this row, since the dereference on the next line
        // needs the date.
        ASSERT_NE(r.ModDate, nullptr) << c.member;
        EXPECT_EQ(*r.ModDate, c.modDate) << c.member;
        EXPECT_EQ(r.Priority, c.priority) << c.member;
        EXPECT_EQ(r.IsRead, c.isRead) << c.member;
        ASSERT_NE(r.PlainBody, nullptr) << c.member;
        EXPECT_EQ(r.PlainBodyLength, c.bodyLength) << c.member;
        // The stored length must equal the byte count up to the first NUL, so a body with an
        // embedded zero byte, or a length counted in characters, would show up here.
        EXPECT_EQ(r.PlainBodyLength, std::strlen(r.PlainBody)) << c.member;
        EXPECT_EQ(r.HtmlBodyLength, std::strlen(r.HtmlBody)) << c.member;
        EXPECT_EQ(AttachmentNames(r), c.attachments) << c.member;
        // Freed and cleared here rather than left to TearDown, because the next row's Load and
        // ReadMailItem would otherwise map over the previous record.
        reader->FreeMailRecord(&reader->m_MailRecord);
        reader->ClearDocument();
    }
}

// Fields that the table above does not cover, each taken from a different member; each member is
// released before the next Load.
TEST_F(ItemRealArchiveTest, EmailDatesMessageIdsAndFlags) {
    Load("Local/com.microsoft.__Messages/Outlook PST/Inbox/message_00000.xml");
    const OlmMailRecord& r = *reader->ReadMailItem();
    ASSERT_NE(r.SentTime, nullptr);
    EXPECT_EQ(*r.SentTime, FileTimeOf(2006, 1, 11, 5, 17, 59));
    ASSERT_NE(r.ReceivedTime, nullptr);
    EXPECT_EQ(*r.ReceivedTime, FileTimeOf(2006, 1, 11, 5, 18, 4));
    EXPECT_EQ(Str(r.MessageID), "43C49507.8090702@gmail.com");
    reader->FreeMailRecord(&reader->m_MailRecord);
    reader->ClearDocument();

    Load("Local/com.microsoft.__Messages/Drafts/message_00001.xml");
    // The member with a follow-up is the one whose FlagStatus reads 1.
    EXPECT_EQ(reader->ReadMailItem()->FlagStatus, 1);
    reader->FreeMailRecord(&reader->m_MailRecord);
    reader->ClearDocument();

    Load("Local/com.microsoft.__Messages/Outlook PST/Archive/message_00000.xml");
    // This last record is released by TearDown.
    EXPECT_EQ(Str(reader->ReadMailItem()->Categories), "Blue Category");
}

// Contacts.xml holds five contacts as element children of its root; each is mapped in turn by
// position, like the folder listing does.
TEST_F(ItemRealArchiveTest, FiveContacts) {
    Load("Local/Address Book/Contacts.xml");
    ASSERT_EQ(RootChildCount(), 5);
    const char* names[] = {"tom", "Jane Doe", "Bart Simpson", "Test Followup", "privatw contact"};
    for (int n = 1; n <= 5; ++n) {
        // ReadContactItem fills only the fields it finds elements for, so the record is zeroed
        // first; the record is freed at the end of each turn because zeroing alone would drop its
        // pointers without releasing their texts.
        std::memset(&reader->m_ContactRecord, 0, sizeof reader->m_ContactRecord);
        reader->ReadContactItem(RootChild(*reader, n));
        EXPECT_EQ(Str(reader->m_ContactRecord.DisplayName), names[n - 1]);
        EXPECT_NE(reader->m_ContactRecord.ModDate, nullptr);
        reader->FreeContactRecord(&reader->m_ContactRecord);
    }

    std::memset(&reader->m_ContactRecord, 0, sizeof reader->m_ContactRecord);
    // The second contact is read again on its own for a detailed check of every mapped field.
    reader->ReadContactItem(RootChild(*reader, 2));
    const OlmContactRecord& r = reader->m_ContactRecord;
    EXPECT_EQ(Str(r.EmailAddress1), "jane@not.mail");
    EXPECT_EQ(Str(r.EmailAddress2), "other@not.mail");
    EXPECT_EQ(Str(r.EmailAddress3), "home@not.mail");
    EXPECT_EQ(Str(r.DefaultEmailAddress), "jane@not.mail");
    EXPECT_EQ(Str(r.DefaultIMAddress), "jane@nosuch.mail");
    EXPECT_EQ(Str(r.FirstName), "Jane");
    EXPECT_EQ(Str(r.MiddleName), "Clarence");
    EXPECT_EQ(Str(r.LastName), "Doe");
    EXPECT_EQ(Str(r.NameSuffix), "Esq");
    EXPECT_EQ(Str(r.NickName), "Homey");
    EXPECT_EQ(Str(r.BusinessCompany), "Burns Nuclear Plant");
    EXPECT_EQ(Str(r.BusinessTitle), "human bean");
    EXPECT_EQ(Str(r.HomeStreetAddress), "742 Evergreen Terrace");
    EXPECT_EQ(Str(r.CellPhone), "123-123-1234");
    EXPECT_EQ(Str(r.SpousesName), "Marge");
    EXPECT_EQ(Str(r.Children), "3");
    EXPECT_EQ(Str(r.NotesPlain), "This is a note about jane doe");
    // NotesPlainLength counts the 29 bytes of the plain note, while NotesLength counts the other,
    // much longer notes text of the same contact.
    EXPECT_EQ(r.NotesPlainLength, 29u);
    EXPECT_EQ(r.NotesLength, 1375u);
    ASSERT_NE(r.Birthday, nullptr);
    EXPECT_EQ(*r.Birthday, FileTimeOf(2018, 6, 20, 6, 0, 0));
    ASSERT_NE(r.ModDate, nullptr);
    EXPECT_EQ(*r.ModDate, FileTimeOf(2018, 6, 21, 4, 30, 20));
    // The detail fields no element fills stay empty even for this well-filled contact.
    for (char* field :
         {r.AssistantName, r.CallbackPhone, r.CarPhone, r.CompanyMainPhone,
          r.InternetFreeBusyAddress, r.IsdnPhone, r.ManagerName, r.OtherCity, r.OtherCountry,
          r.OtherPhone, r.OtherPostalCode, r.OtherState, r.OtherStreet, r.PrimaryFax, r.Profession,
          r.RadioPhone, r.TelexNumber, r.TtyTddPhone})
        EXPECT_EQ(field, nullptr);
}

// Groups map into the same OlmContactRecord, with their members in the reader's own m_GroupMembers
// vector rather than in the record.
TEST_F(ItemRealArchiveTest, TwoGroups) {
    Load("Local/Address Book/Groups.xml");
    ASSERT_EQ(RootChildCount(), 2);
    std::memset(&reader->m_ContactRecord, 0, sizeof reader->m_ContactRecord);
    reader->ReadGroupItem(RootChild(*reader, 1));
    EXPECT_EQ(Str(reader->m_ContactRecord.GroupDisplayName), "list 1");
    EXPECT_EQ(reader->m_ContactRecord.ModDate, nullptr) << "the group has no due date";
    // Members keep the order of their elements in the member list.
    ASSERT_EQ(reader->m_GroupMembers.size(), 2u);
    EXPECT_EQ(reader->m_GroupMembers[0].Name, u"Jane Doe");
    EXPECT_EQ(reader->m_GroupMembers[0].Address, u"jane.doe@acme.com");
    EXPECT_EQ(reader->m_GroupMembers[0].AddressType, u"") << "type 1 is not SMTP";
    EXPECT_EQ(reader->m_GroupMembers[1].Name, u"Bart Simpson");
    // Freeing here also empties m_GroupMembers, so the second group's member count below reflects
    // that group alone.
    reader->FreeContactRecord(&reader->m_ContactRecord);

    std::memset(&reader->m_ContactRecord, 0, sizeof reader->m_ContactRecord);
    reader->ReadGroupItem(RootChild(*reader, 2));
    // Runs of blanks in the display name are condensed to one and the entity is decoded before the
    // text is stored.
    EXPECT_EQ(Str(reader->m_ContactRecord.GroupDisplayName), "list2 - with category & followup")
        << "condensed blanks, decoded entity";
    ASSERT_NE(reader->m_ContactRecord.ModDate, nullptr);
    EXPECT_EQ(*reader->m_ContactRecord.ModDate, FileTimeOf(2018, 6, 21, 6, 0, 0));
    ASSERT_EQ(reader->m_GroupMembers.size(), 1u);
    EXPECT_EQ(reader->m_GroupMembers[0].Address, u"bart@simpsonggggg.com");
}

// Notes are mapped into an OlmMailRecord by ReadNoteItem; the record is zeroed first because only
// the fields found in the note are set.
TEST_F(ItemRealArchiveTest, OneNote) {
    Load("Local/Notes/Notes.xml");
    ASSERT_EQ(RootChildCount(), 1);
    std::memset(&reader->m_MailRecord, 0, sizeof reader->m_MailRecord);
    reader->ReadNoteItem(RootChild(*reader, 1));
    const OlmMailRecord& r = reader->m_MailRecord;
    EXPECT_EQ(Str(r.Subject), "note 1");
    ASSERT_NE(r.CreationDate, nullptr);
    EXPECT_EQ(*r.CreationDate, FileTimeOf(2018, 6, 21, 0, 39, 8));
    ASSERT_NE(r.ModDate, nullptr);
    EXPECT_EQ(*r.ModDate, FileTimeOf(2018, 6, 21, 0, 39, 18));
    // This note has only HTML content, so PlainBody stays null while HtmlBody holds the whole
    // text.
    EXPECT_EQ(r.PlainBody, nullptr);
    ASSERT_NE(r.HtmlBody, nullptr);
    EXPECT_NE(std::string(r.HtmlBody).find("This is my note"), std::string::npos);
    // The record is left for TearDown to release.
    EXPECT_EQ(r.HtmlBodyLength, std::strlen(r.HtmlBody));
}

} // namespace
