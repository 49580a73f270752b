// Every element name of the four item vocabularies (e-mail, note, contact, contact group) and the
// record fields it fills. Each row is read on its own from a small generated file holding only
// that element, with a value that belongs to that row alone: the named fields must hold it, and
// every other field of the record must stay zero. A name spelt wrong, an element sent to a
// neighbour's field or filling one field too many fails its own row.
#include "olm/OlmItemReader.h"
#include "platform/TextConv.h"
#include "tests/olm/ItemTestSupport.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <iterator>
#include <string>
#include <type_traits>
#include <vector>

using namespace item_test;

namespace {

// How an element's value is written in the generated file and read back from the record.
enum class Kind {
    Text,             // the element's text
    TextWithLength,   // the text and its byte length
    Number,           // a decimal number
    Date,             // a date of the form 2001-02-03T04:05:06
    CategoryList,     // children with "OPFCategoryCopyName"
    AddressList,      // children with a name and an address, joined as name<address>
    AttachmentList,   // children with "OPFAttachmentURL"
    FirstChildText,   // the text of the first child element
    DefaultAddress,   // the first child's address, marked default
    FirstAddress,     // the first child's address, with no default mark
    EmailAddressList, // five addresses, the first marked default
    MemberList,       // group members
};

// A row names one element, how its value is written, and member pointers to the record fields it
// must fill; pointers left null mean that field is not checked and must stay zero like any other.
template <class R, class Length> struct Row {
    const char* element;
    Kind kind;
    std::vector<char * R::*> texts; // filled in this order (five for the e-mail address list)
    // Set only by TextWithLength rows; its type follows the record (64-bit lengths for the mail
    // record, 32-bit for the contact record, as MailRow and ContactRow pick).
    Length R::*length = nullptr;
    std::int32_t R::*number = nullptr;
    // The record holds a pointer to its date, so this points at that pointer; CheckRows asserts it
    // is non-null before comparing what it points to.
    FILETIME* R::*date = nullptr;
};

using M = OlmMailRecord;
using C = OlmContactRecord;
using MailRow = Row<M, std::uint64_t>;
using ContactRow = Row<C, std::uint32_t>;

// Aggregate initialisation leaves length, number and date null, so CheckRows checks only the one
// text field.
template <class R, class L> Row<R, L> Text(const char* element, char* R::*field) {
    return {element, Kind::Text, {field}};
}
template <class R, class L>
Row<R, L> TextWithLength(const char* element, char* R::*field, L R::*length) {
    return {element, Kind::TextWithLength, {field}, length};
}
// An empty text list and a null length, so only the number field is compared.
template <class R, class L> Row<R, L> Number(const char* element, std::int32_t R::*field) {
    return {element, Kind::Number, {}, nullptr, field};
}
template <class R, class L> Row<R, L> Date(const char* element, FILETIME* R::*field) {
    return {element, Kind::Date, {}, nullptr, nullptr, field};
}
// Fields default to none for attachment and member lists, whose results CheckRows checks on the
// reader's own vectors instead of on text fields.
template <class R, class L>
Row<R, L> List(const char* element, Kind kind, std::vector<char * R::*> fields = {}) {
    return {element, kind, std::move(fields)};
}

// The e-mail vocabulary: any element at any depth of an e-mail file.
const MailRow kEmailRows[] = {
    List<M, std::uint64_t>("OPFMessageCopyAttachmentList", Kind::AttachmentList),
    TextWithLength<M, std::uint64_t>("OPFMessageCopyBody", &M::PlainBody, &M::PlainBodyLength),
    TextWithLength<M, std::uint64_t>("OPFMessageCopyHTMLBody", &M::HtmlBody, &M::HtmlBodyLength),
    Number<M, std::uint64_t>("OPFMessageCopyGetFlagStatus", &M::FlagStatus),
    List<M, std::uint64_t>("OPFMessageCopyCategoryList", Kind::CategoryList, {&M::Categories}),
    List<M, std::uint64_t>("OPFMessageCopyFromAddresses", Kind::AddressList, {&M::FromAddresses}),
    List<M, std::uint64_t>("OPFMessageCopyBCCAddresses", Kind::AddressList, {&M::BCCAddresses}),
    List<M, std::uint64_t>("OPFMessageCopyCCAddresses", Kind::AddressList, {&M::CCAddresses}),
    List<M, std::uint64_t>("OPFMessageCopyToAddresses", Kind::AddressList, {&M::ToAddresses}),
    Text<M, std::uint64_t>("OPFMessageCopyMessageID", &M::MessageID),
    Text<M, std::uint64_t>("OPFMessageCopySubject", &M::Subject),
    Text<M, std::uint64_t>("OPFMessageCopyThreadTopic", &M::ThreadTopic),
    Number<M, std::uint64_t>("OPFMessageGetPriority", &M::Priority),
    Date<M, std::uint64_t>("OPFMessageCopyModDate", &M::ModDate),
    Date<M, std::uint64_t>("OPFMessageCopyReceivedTime", &M::ReceivedTime),
    Date<M, std::uint64_t>("OPFMessageCopySentTime", &M::SentTime),
    Date<M, std::uint64_t>("OPFMessageCopyReminderDateTime", &M::ReminderDateTime),
    Text<M, std::uint64_t>("OPFMessageCopyInReplyTo", &M::InReplyTo),
    Number<M, std::uint64_t>("OPFMessageGetIsRead", &M::IsRead),
};

// The note vocabulary: the children of one note element.
const MailRow kNoteRows[] = {
    Date<M, std::uint64_t>("OPFNoteCopyCreationDate", &M::CreationDate),
    Date<M, std::uint64_t>("OPFNoteCopyModDate", &M::ModDate),
    TextWithLength<M, std::uint64_t>("OPFNoteCopyNonHTMLText", &M::PlainBody, &M::PlainBodyLength),
    TextWithLength<M, std::uint64_t>("OPFNoteCopyText", &M::HtmlBody, &M::HtmlBodyLength),
    Text<M, std::uint64_t>("OPFNoteCopyTitle", &M::Subject),
};

using L = std::uint32_t;

// The contact vocabulary: 57 contact names and the category list name e-mails use too.
const ContactRow kContactRows[] = {
    TextWithLength<C, L>("OPFContactAddPicture", &C::AddPicture, &C::AddPictureLength),
    Number<C, L>("OPFContactCopyAge", &C::Age),
    Date<C, L>("OPFContactCopyAnniversary", &C::Anniversary),
    Date<C, L>("OPFContactCopyModDate", &C::ModDate),
    Text<C, L>("OPFContactCopyAssistantPhone", &C::AssistantPhone),
    Text<C, L>("OPFContactCopyAstrologySign", &C::AstrologySign),
    Date<C, L>("OPFContactCopyBirthday", &C::Birthday),
    Text<C, L>("OPFContactCopyBloodType", &C::BloodType),
    Text<C, L>("OPFContactCopyBusinessCity", &C::BusinessCity),
    Text<C, L>("OPFContactCopyBusinessCompany", &C::BusinessCompany),
    Text<C, L>("OPFContactCopyBusinessCountry", &C::BusinessCountry),
    Text<C, L>("OPFContactCopyBusinessDepartment", &C::BusinessDepartment),
    Text<C, L>("OPFContactCopyBusinessFax", &C::BusinessFax),
    Text<C, L>("OPFContactCopyBusinessHomePage", &C::BusinessHomePage),
    Text<C, L>("OPFContactCopyBusinessOffice", &C::BusinessOffice),
    Text<C, L>("OPFContactCopyBusinessPhone", &C::BusinessPhone),
    Text<C, L>("OPFContactCopyBusinessPhone2", &C::BusinessPhone2),
    Text<C, L>("OPFContactCopyBusinessState", &C::BusinessState),
    Text<C, L>("OPFContactCopyBusinessStreetAddress", &C::BusinessStreetAddress),
    Text<C, L>("OPFContactCopyBusinessTitle", &C::BusinessTitle),
    Text<C, L>("OPFContactCopyBusinessZip", &C::BusinessZip),
    List<C, L>("OPFMessageCopyCategoryList", Kind::CategoryList, {&C::Categories}),
    Text<C, L>("OPFContactCopyCellPhone", &C::CellPhone),
    List<C, L>("OPFContactCopyChildren", Kind::FirstChildText, {&C::Children}),
    Text<C, L>("OPFContactCopyCommonName", &C::CommonName),
    Number<C, L>("OPFContactCopyContactImage", &C::ContactImage),
    Text<C, L>("OPFContactCopyCustom1Data", &C::Custom1Data),
    Text<C, L>("OPFContactCopyCustom2Data", &C::Custom2Data),
    Text<C, L>("OPFContactCopyCustom3Data", &C::Custom3Data),
    Text<C, L>("OPFContactCopyCustom4Data", &C::Custom4Data),
    Text<C, L>("OPFContactCopyCustomPhone1", &C::CustomPhone1),
    Text<C, L>("OPFContactCopyCustomPhone2", &C::CustomPhone2),
    Text<C, L>("OPFContactCopyCustomPhone3", &C::CustomPhone3),
    Text<C, L>("OPFContactCopyCustomPhone4", &C::CustomPhone4),
    List<C, L>("OPFContactCopyDefaultEmailAddress", Kind::DefaultAddress,
               {&C::DefaultEmailAddress}),
    List<C, L>("OPFContactCopyDefaultIMAddress", Kind::FirstAddress, {&C::DefaultIMAddress}),
    Text<C, L>("OPFContactCopyDisplayName", &C::DisplayName),
    List<C, L>("OPFContactCopyEmailAddressList", Kind::EmailAddressList,
               {&C::EmailAddress1, &C::EmailAddress2, &C::EmailAddress3, &C::EmailAddressWork,
                &C::EmailAddressHome}),
    Text<C, L>("OPFContactCopyFirstName", &C::FirstName),
    Text<C, L>("OPFContactCopyHomeCity", &C::HomeCity),
    Text<C, L>("OPFContactCopyHomeCountry", &C::HomeCountry),
    Text<C, L>("OPFContactCopyHomeFax", &C::HomeFax),
    Text<C, L>("OPFContactCopyHomePhone", &C::HomePhone),
    Text<C, L>("OPFContactCopyHomePhone2", &C::HomePhone2),
    Text<C, L>("OPFContactCopyHomeState", &C::HomeState),
    Text<C, L>("OPFContactCopyHomeStreetAddress", &C::HomeStreetAddress),
    Text<C, L>("OPFContactCopyHomeWebPage", &C::HomeWebPage),
    Text<C, L>("OPFContactCopyHomeZip", &C::HomeZip),
    Text<C, L>("OPFContactCopyInterests", &C::Interests),
    Text<C, L>("OPFContactCopyLastName", &C::LastName),
    Text<C, L>("OPFContactCopyMiddleName", &C::MiddleName),
    Text<C, L>("OPFContactCopyNickName", &C::NickName),
    TextWithLength<C, L>("OPFContactCopyNotes", &C::Notes, &C::NotesLength),
    TextWithLength<C, L>("OPFContactCopyNotesPlain", &C::NotesPlain, &C::NotesPlainLength),
    Text<C, L>("OPFContactCopyPager", &C::Pager),
    Text<C, L>("OPFContactCopySetNameSuffix", &C::NameSuffix),
    Text<C, L>("OPFContactCopySpousesName", &C::SpousesName),
    Text<C, L>("OPFContactMainPhone", &C::MainPhone),
};

// The group vocabulary: the children of one group element.
const ContactRow kGroupRows[] = {
    Text<C, L>("OPFGroupCopyDisplayName", &C::GroupDisplayName),
    Date<C, L>("OPFGroupCopyDueDateTime", &C::ModDate),
    List<C, L>("OPFGroupCopyMemberList", Kind::MemberList),
    TextWithLength<C, L>("OPFGroupCopyNotes", &C::Notes, &C::NotesLength),
    TextWithLength<C, L>("OPFGroupCopyNotesPlain", &C::NotesPlain, &C::NotesPlainLength),
};

// The row's own values: a text made of its element name, a number and a date made of its index.
std::string TextOf(const char* element, int part = 0) {
    // Unique per row because element names differ within a vocabulary: TextOf("OPFNoteCopyTitle")
    // is "OPFNoteCopyTitle@row", and with part 2 it is "OPFNoteCopyTitle-2@row".
    return std::string(element) + (part ? "-" + std::to_string(part) : "") + "@row";
}
std::int32_t NumberOf(int index) {
    // Offset by 1000 so even row 0 writes a non-zero number that differs from the zeroed record,
    // e.g. row 3 gives 1003.
    return 1000 + index;
}
std::string DateTextOf(int index) {
    char text[32];
    // Minutes take index % 60 and seconds index / 60, so every index below 3600 gives its own
    // date: index 57 is "2001-02-03T04:57:00", index 61 is "2001-02-03T04:01:01".
    std::snprintf(text, sizeof text, "2001-02-03T04:%02d:%02d", index % 60, index / 60);
    return text;
}
FILETIME DateOf(int index) {
    // Must split the index exactly as DateTextOf does, or every date row fails.
    return FileTimeOf(2001, 2, 3, 4, index % 60, index / 60);
}

std::string Attribute(const char* name, const std::string& value) {
    // Gives ` name="value"` with its leading space, so attributes can be appended one after
    // another to a tag name.
    return std::string(" ") + name + "=\"" + value + "\"";
}

// What the generated file holds between the element's tags.
std::string ContentOf(Kind kind, const char* element, int index) {
    const std::string text = TextOf(element);
    switch (kind) {
    case Kind::Text:
    case Kind::TextWithLength:
        return text;
    case Kind::Number:
        return std::to_string(NumberOf(index));
    case Kind::Date:
        return DateTextOf(index);
    case Kind::CategoryList:
        // A second category "second" is added so the expected text shows the list joined with a
        // comma rather than only its first entry.
        return "<c" + Attribute("OPFCategoryCopyName", text) + "/><c" +
               Attribute("OPFCategoryCopyName", "second") + "/>";
    case Kind::AddressList:
        // Name and address are expected back joined as "Name<address>" by ExpectedText.
        return "<a" + Attribute("OPFContactEmailAddressName", "Name") +
               Attribute("OPFContactEmailAddressAddress", text) + "/>";
    case Kind::AttachmentList:
        return "<a" + Attribute("OPFAttachmentURL", text) + "/>";
    case Kind::FirstChildText:
        // The second child must not reach the field: only the first child's text is expected.
        return "<c>" + text + "</c><c>second</c>";
    case Kind::DefaultAddress:
        return "<a" + Attribute("OPFContactEmailAddressIsDefault", "1") +
               Attribute("OPFContactEmailAddressAddress", text) + "/>";
    case Kind::FirstAddress:
        return "<a" + Attribute("OPFContactEmailAddressAddress", text) + "/>";
    // Field f expects part f + 1, so EmailAddress1 gets "-1", then EmailAddress2, EmailAddress3,
    // EmailAddressWork and EmailAddressHome get "-2" to "-5" in the row's field order; only the
    // first address carries the default mark.
    case Kind::EmailAddressList: {
        std::string list = "<a" + Attribute("OPFContactEmailAddressIsDefault", "1") +
                           Attribute("OPFContactEmailAddressAddress", TextOf(element, 1)) + "/>";
        for (int part = 2; part <= 5; ++part)
            list += "<a" + Attribute("OPFContactEmailAddressAddress", TextOf(element, part)) + "/>";
        return list;
    }
    case Kind::MemberList:
        // Type "0" is expected back as the address type u"SMTP".
        return "<m" + Attribute("OPFContactEmailAddressAddress", text) +
               Attribute("OPFContactEmailAddressName", "Name") +
               Attribute("OPFContactEmailAddressType", "0") + "/>";
    }
    // Not reached for any Kind listed in the switch; it keeps the function from ending without a
    // return value.
    return {};
}

// The text a text field must hold after the row's element was read.
std::string ExpectedText(Kind kind, const char* element, std::size_t field) {
    switch (kind) {
    case Kind::CategoryList:
        // For example "OPFMessageCopyCategoryList@row,second".
        return TextOf(element) + ",second";
    case Kind::AddressList:
        // For example "Name<OPFMessageCopyToAddresses@row>".
        return "Name<" + TextOf(element) + ">";
    case Kind::EmailAddressList:
        return TextOf(element, static_cast<int>(field) + 1);
    default:
        // Covers Text, TextWithLength, FirstChildText, DefaultAddress and FirstAddress, which all
        // expect the row's plain text.
        return TextOf(element);
    }
}

class MappingVocabularyTest : public ::testing::Test {
  protected:
    // A failing ASSERT inside CheckRows returns before that row frees its record, so both records
    // and the parsed document are released here as well.
    void TearDown() override {
        reader.FreeMailRecord(&reader.m_MailRecord);
        reader.FreeContactRecord(&reader.m_ContactRecord);
        reader.ClearDocument();
    }

    // Reads each row's element from a file of its own, checks the fields it names and that it
    // fills nothing else. read maps the first item of the parsed file into the record.
    template <class R, class Len, std::size_t N, class Read>
    void CheckRows(const Row<R, Len> (&rows)[N], const char* root, const char* item, R& record,
                   Read read) {
        for (std::size_t i = 0; i < N; ++i) {
            const Row<R, Len>& row = rows[i];
            const int index = static_cast<int>(i);
            // Labels every failure of this iteration with the element name, so the failing row is
            // named in the output.
            SCOPED_TRACE(row.element);
            // For example
            // "<notes><note><OPFNoteCopyTitle>OPFNoteCopyTitle@row</OPFNoteCopyTitle></note></notes>":
            // only this element inside one item.
            const std::string xml = std::string("<") + root + "><" + item + "><" + row.element +
                                    ">" + ContentOf(row.kind, row.element, index) + "</" +
                                    row.element + "></" + item + "></" + root + ">";
            // Drops the previous row's document, so each row is read on its own.
            reader.ClearDocument();
            ASSERT_TRUE(Parse(reader, xml)) << xml;
            // Zeroing before the read is what lets the final memcmp spot any field the element
            // wrongly fills.
            std::memset(&record, 0, sizeof record);
            read();

            R rest;
            // A byte copy in which each checked field is then zeroed, leaving only fields that
            // were filled without being named by the row.
            std::memcpy(&rest, &record, sizeof rest);
            for (std::size_t f = 0; f < row.texts.size(); ++f) {
                EXPECT_EQ(Str(record.*row.texts[f]), ExpectedText(row.kind, row.element, f))
                    << "text field " << f;
                // Only the copy is cleared; the record keeps its pointers so it can be freed at
                // the end of the row.
                rest.*row.texts[f] = nullptr;
            }
            if (row.length) {
                // The byte length of the row's text, e.g. "OPFNoteCopyText@row" is 19 bytes.
                EXPECT_EQ(record.*row.length, TextOf(row.element).size());
                rest.*row.length = 0;
            }
            if (row.number) {
                EXPECT_EQ(record.*row.number, NumberOf(index));
                rest.*row.number = 0;
            }
            if (row.date) {
                // ASSERT ends the row before a null date would be dereferenced.
                ASSERT_NE(record.*row.date, nullptr);
                EXPECT_EQ(*(record.*row.date), DateOf(index));
                rest.*row.date = nullptr;
            }
            // if constexpr keeps the discarded branch uninstantiated, since Attachments is looked
            // up only for the mail record and GroupMembers only for the contact record.
            if constexpr (std::is_same_v<R, OlmMailRecord>) {
                if (row.kind == Kind::AttachmentList) {
                    // The record points at the reader's attachment vector rather than holding a
                    // copy, so the single attachment is read from the reader.
                    EXPECT_EQ(record.Attachments, &reader.m_Attachments);
                    ASSERT_EQ(reader.m_Attachments.size(), 1u);
                    EXPECT_EQ(Str(reader.m_Attachments[0].URL), TextOf(row.element));
                    rest.Attachments = nullptr;
                }
            } else {
                if (row.kind == Kind::MemberList) {
                    EXPECT_EQ(record.GroupMembers, &reader.m_GroupMembers);
                    ASSERT_EQ(reader.m_GroupMembers.size(), 1u);
                    // Members hold UTF-16, so the expected address is converted from the UTF-8
                    // text first.
                    EXPECT_EQ(reader.m_GroupMembers[0].Address, Utf8ToUtf16(TextOf(row.element)));
                    EXPECT_EQ(reader.m_GroupMembers[0].Name, u"Name");
                    EXPECT_EQ(reader.m_GroupMembers[0].AddressType, u"SMTP");
                    rest.GroupMembers = nullptr;
                }
            }
            R zero;
            std::memset(&zero, 0, sizeof zero);
            // Compares the whole byte image, padding included; memset and memcpy both cover it, so
            // only a filled field can make this differ.
            EXPECT_EQ(std::memcmp(&rest, &zero, sizeof rest), 0)
                << "the element fills a field beyond its own";
            // Freed per row so strings from one row do not outlive it into the next.
            if constexpr (std::is_same_v<R, OlmMailRecord>)
                reader.FreeMailRecord(&record);
            else
                reader.FreeContactRecord(&record);
        }
    }

    // Shared by every row of a test; each test fills m_MailRecord or m_ContactRecord, which
    // CheckRows resets per row.
    COlmItemReader reader;
};

TEST_F(MappingVocabularyTest, EveryEMailElementFillsItsOwnFields) {
    // Pinning the row count makes the build fail when a row is added or dropped without updating
    // the count.
    static_assert(std::size(kEmailRows) == 19);
    // ReadMailItem must return the reader's own mail record.
    CheckRows(kEmailRows, "emails", "email", reader.m_MailRecord,
              [&] { EXPECT_EQ(reader.ReadMailItem(), &reader.m_MailRecord); });
}

TEST_F(MappingVocabularyTest, EveryNoteElementFillsItsOwnFields) {
    static_assert(std::size(kNoteRows) == 5);
    CheckRows(kNoteRows, "notes", "note", reader.m_MailRecord,
              [&] { EXPECT_EQ(reader.ReadNoteItem(RootChild(reader, 1)), 1); });
}

TEST_F(MappingVocabularyTest, EveryContactElementFillsItsOwnFields) {
    // 58 rows: 57 contact element names plus the category list name shared with e-mails.
    static_assert(std::size(kContactRows) == 58);
    CheckRows(kContactRows, "contacts", "contact", reader.m_ContactRecord,
              [&] { EXPECT_EQ(reader.ReadContactItem(RootChild(reader, 1)), 1); });
}

TEST_F(MappingVocabularyTest, EveryGroupElementFillsItsOwnFields) {
    static_assert(std::size(kGroupRows) == 5);
    CheckRows(kGroupRows, "groups", "group", reader.m_ContactRecord,
              [&] { EXPECT_EQ(reader.ReadGroupItem(RootChild(reader, 1)), 1); });
}

} // namespace
