// E-mail and note mapping into OlmMailRecord, and FreeMailRecord.
#include "olm/OlmItemReader.h"
#include "tests/olm/ItemTestSupport.h"

#include <gtest/gtest.h>

#include <string>

using namespace item_test;

namespace {

// Wraps the given elements in one e-mail under a root, with xml:space="preserve" on both, the way
// e-mail members arrive; ReadMailItem maps that single e-mail.
std::string Email(const std::string& inner) {
    return "<emails xml:space=\"preserve\"><email xml:space=\"preserve\">" + inner +
           "</email></emails>";
}

// ReadEmail clears the previous document but not the previous record, so a test that reads more
// than once frees m_MailRecord between reads; TearDown frees the last.
class MappingMailTest : public ::testing::Test {
  protected:
    // Returns ReadMailItem's pointer, which is the reader's own m_MailRecord, not a new record.
    OlmMailRecord* ReadEmail(const std::string& xml) {
        reader.ClearDocument();
        EXPECT_TRUE(Parse(reader, xml)) << xml;
        return reader.ReadMailItem();
    }
    void TearDown() override {
        reader.FreeMailRecord(&reader.m_MailRecord);
        reader.ClearDocument();
    }
    COlmItemReader reader;
};

TEST_F(MappingMailTest, MapsAnEMailWhoseElementsSitBelowWrappers) {
    // email_nested.xml places the e-mail's elements below wrapper elements; the mapping searches
    // the whole e-mail subtree.
    const OlmMailRecord& r = *ReadEmail(ReadDataFile("email_nested.xml"));
    EXPECT_EQ(Str(r.Subject), "Two levels down");
    // Addresses are written as name<address>, joined by commas with no blank between them.
    EXPECT_EQ(Str(r.ToAddresses), "Ann Example<ann@example.test>,Bob<bob@example.test>");
    EXPECT_EQ(Str(r.FromAddresses), "<carl@example.test>");
    EXPECT_EQ(Str(r.CCAddresses), "") << "an empty list is an empty text, not null";
    EXPECT_EQ(Str(r.BCCAddresses), "No Address<>");
    // An empty category in the middle of the list stays, as the empty text between two commas.
    EXPECT_EQ(Str(r.Categories), "Red,,Blue");
    EXPECT_EQ(r.Priority, 4);
    EXPECT_EQ(r.IsRead, 1) << "1E0 reads as 1";
    EXPECT_EQ(r.FlagStatus, 0) << "a word reads as 0";
    ASSERT_NE(r.SentTime, nullptr);
    EXPECT_EQ(*r.SentTime, FileTimeOf(2011, 3, 4, 8, 15, 0));
    EXPECT_EQ(r.ModDate, nullptr) << "an unreadable date stays unset";
    EXPECT_EQ(r.ReceivedTime, nullptr);
    // Body text is condensed to single blanks: the stored text has 22 bytes.
    EXPECT_EQ(Str(r.PlainBody), "Plain text body & more") << "white space condensed";
    EXPECT_EQ(r.PlainBodyLength, 22u);
    // HtmlBody keeps its blanks as written, 15 bytes, unlike the plain body.
    EXPECT_EQ(Str(r.HtmlBody), "<p>  kept  </p>");
    EXPECT_EQ(r.HtmlBodyLength, 15u);
    EXPECT_EQ(r.MessageID, nullptr) << "self-closing element";
    EXPECT_EQ(r.ThreadTopic, nullptr) << "start and end tag with nothing between";
    EXPECT_EQ(r.InReplyTo, nullptr) << "first child is a comment";
    EXPECT_EQ(r.HtmlCodePage, 0);

    // Attachments points at the reader's m_Attachments vector, filled in list order.
    ASSERT_EQ(r.Attachments, &reader.m_Attachments);
    ASSERT_EQ(reader.m_Attachments.size(), 2u);
    const OlmAttachmentRecord& a = reader.m_Attachments[0];
    EXPECT_EQ(Str(a.Name), "a.txt");
    EXPECT_EQ(Str(a.ContentType), "text/plain");
    EXPECT_EQ(Str(a.ContentID), "cid-1");
    EXPECT_EQ(Str(a.URL), "Local/com.microsoft.__Attachments/id_0000");
    const OlmAttachmentRecord& b = reader.m_Attachments[1];
    EXPECT_EQ(Str(b.Name), "no-url.bin");
    // An attachment element without a URL or content type leaves those fields null.
    EXPECT_EQ(b.URL, nullptr);
    EXPECT_EQ(b.ContentType, nullptr);
}

// Each row holds one e-mail built from a single snippet, checking how Subject and Priority are
// read.
TEST_F(MappingMailTest, SingleElementCases) {
    struct Case {
        const char* inner;
        const char* subject; // expected Subject
        std::int32_t priority;
    } cases[] = {
        {"<OPFMessageCopySubject/>", "<null>", 0},
        {"<OPFMessageCopySubject></OPFMessageCopySubject>", "<null>", 0},
        {"<OPFMessageCopySubject>  a \n\t b  </OPFMessageCopySubject>", "a b", 0},
        {"<OPFMessageCopySubject>&lt;&#65;&#x42;&gt;</OPFMessageCopySubject>", "<AB>", 0},
        {"<OPFMessageCopySubject>one</OPFMessageCopySubject>"
         "<OPFMessageCopySubject>two</OPFMessageCopySubject>"
         "<OPFMessageCopySubject/>",
         "two", 0},
        {"<OPFMessageCopySubjectX>no</OPFMessageCopySubjectX>", "<null>", 0},
        {"<opfmessagecopysubject><OPFMessageCopySubject>inner</OPFMessageCopySubject>"
         "</opfmessagecopysubject>",
         "inner", 0},
        {"<OPFMessageCopySubject>Zo\xC3\xAB \xE9</OPFMessageCopySubject>", "Zo\xC3\xAB \xE9", 0},
        {"<OPFMessageGetPriority>4</OPFMessageGetPriority>", "<null>", 4},
        {"<OPFMessageGetPriority>High</OPFMessageGetPriority>", "<null>", 0},
        {"<OPFMessageGetPriority> -7x</OPFMessageGetPriority>", "<null>", -7},
        {"<OPFMessageGetPriority>4294967298</OPFMessageGetPriority>", "<null>", 2},
        {"<OPFMessageGetPriority>99999999999999999999</OPFMessageGetPriority>", "<null>", -1},
        {"<OPFMessageGetPriority>2</OPFMessageGetPriority>"
         "<OPFMessageGetPriority></OPFMessageGetPriority>",
         "<null>", 2},
    };
    // Each row's record is freed before the next ReadEmail, which clears only the document.
    for (const Case& c : cases) {
        const OlmMailRecord& r = *ReadEmail(Email(c.inner));
        EXPECT_EQ(Str(r.Subject), c.subject) << c.inner;
        EXPECT_EQ(r.Priority, c.priority) << c.inner;
        reader.FreeMailRecord(&reader.m_MailRecord);
    }
}

// Address names and category names are copied byte for byte, with no quoting of commas and no
// check of the encoding.
TEST_F(MappingMailTest, AddressAndCategoryListsKeepTheirBytes) {
    const OlmMailRecord& r =
        *ReadEmail(Email("<OPFMessageCopyToAddresses>"
                         "<a OPFContactEmailAddressName=\"J\xC3\xBCrgen, M.\" "
                         "OPFContactEmailAddressAddress=\"j@x\"/>"
                         "<a OPFContactEmailAddressName=\"\x81\x8D\x8F\x90\x9D\" "
                         "OPFContactEmailAddressAddress=\"\"/>"
                         "</OPFMessageCopyToAddresses>"
                         "<OPFMessageCopyCategoryList><c "
                         "OPFCategoryCopyName=\"A\"/><c/><c/></OPFMessageCopyCategoryList>"));
    // An empty address still prints its brackets: name<>.
    EXPECT_EQ(Str(r.ToAddresses), "J\xC3\xBCrgen, M.<j@x>,\x81\x8D\x8F\x90\x9D<>");
    // Empty categories at the end of the list are dropped along with their commas, unlike an empty
    // one between named categories.
    EXPECT_EQ(Str(r.Categories), "A") << "every trailing comma goes";
}

// When a list element occurs twice, the later one replaces the earlier entirely, even when it sits
// inside a wrapper or is empty.
TEST_F(MappingMailTest, LaterListsReplaceEarlierOnes) {
    const OlmMailRecord& r = *ReadEmail(Email(
        "<OPFMessageCopyAttachmentList><a OPFAttachmentURL=\"first\"/><a OPFAttachmentURL=\"f2\"/>"
        "</OPFMessageCopyAttachmentList>"
        "<OPFMessageCopyToAddresses><a OPFContactEmailAddressAddress=\"one\"/>"
        "</OPFMessageCopyToAddresses>"
        "<x><OPFMessageCopyAttachmentList><a OPFAttachmentURL=\"second\"/>"
        "</OPFMessageCopyAttachmentList></x>"
        "<OPFMessageCopyToAddresses></OPFMessageCopyToAddresses>"));
    // Only the later attachment list's single entry is left; the first list's two are gone, not
    // appended to.
    ASSERT_EQ(reader.m_Attachments.size(), 1u);
    EXPECT_EQ(Str(reader.m_Attachments[0].URL), "second");
    EXPECT_EQ(Str(r.ToAddresses), "");
}

// A self-closing attachment list still sets Attachments, which tells "a list with no attachments"
// apart from "no list".
TEST_F(MappingMailTest, AnEmptyAttachmentListStillSetsAttachments) {
    const OlmMailRecord& r = *ReadEmail(Email("<OPFMessageCopyAttachmentList/>"));
    EXPECT_EQ(r.Attachments, &reader.m_Attachments);
    EXPECT_TRUE(reader.m_Attachments.empty());
    reader.FreeMailRecord(&reader.m_MailRecord);
    // FreeMailRecord sets the Attachments pointer back to null.
    EXPECT_EQ(reader.m_MailRecord.Attachments, nullptr);
}

// A document with only a comment parses and has no root, and ReadMailItem still returns the
// record, zeroed.
TEST_F(MappingMailTest, ADocumentWithoutRootGivesAZeroRecord) {
    // A value set beforehand shows that ReadMailItem clears the whole record before mapping, since
    // it reads 0 afterwards.
    reader.m_MailRecord.Priority = 9;
    ASSERT_TRUE(Parse(reader, "<!-- nothing -->"));
    const OlmMailRecord* r = reader.ReadMailItem();
    EXPECT_EQ(r, &reader.m_MailRecord);
    EXPECT_EQ(r->Priority, 0);
    EXPECT_EQ(r->Subject, nullptr);
}

// FreeMailRecord releases every pointer field and empties m_Attachments, but keeps numbers and
// lengths as they were.
TEST_F(MappingMailTest, FreeReleasesOwnedFieldsAndKeepsNumbers) {
    OlmMailRecord& r = *ReadEmail(ReadDataFile("email_nested.xml"));
    EXPECT_EQ(reader.FreeMailRecord(&r), 1);
    EXPECT_EQ(r.Subject, nullptr);
    EXPECT_EQ(r.ToAddresses, nullptr);
    EXPECT_EQ(r.Categories, nullptr);
    EXPECT_EQ(r.PlainBody, nullptr);
    EXPECT_EQ(r.HtmlBody, nullptr);
    EXPECT_EQ(r.SentTime, nullptr);
    EXPECT_EQ(r.Attachments, nullptr);
    EXPECT_TRUE(reader.m_Attachments.empty());
    EXPECT_EQ(r.Priority, 4);
    EXPECT_EQ(r.IsRead, 1);
    EXPECT_EQ(r.PlainBodyLength, 22u);
    EXPECT_EQ(r.HtmlBodyLength, 15u);
    // Twice, and on no record at all.
    EXPECT_EQ(reader.FreeMailRecord(&r), 1);
    EXPECT_EQ(reader.FreeMailRecord(nullptr), 1);
}

// notes_edge.xml holds two notes; ReadNoteItem reads only a note's direct children and only the
// elements a note uses.
TEST_F(MappingMailTest, NotesMapOnlyTheirOwnChildren) {
    ASSERT_TRUE(Parse(reader, ReadDataFile("notes_edge.xml")));
    OlmMailRecord& r = reader.m_MailRecord;
    // The record is zeroed by hand because ReadNoteItem sets only what it finds.
    std::memset(&r, 0, sizeof r);
    EXPECT_EQ(reader.ReadNoteItem(RootChild(reader, 1)), 1);
    ASSERT_NE(r.CreationDate, nullptr);
    EXPECT_EQ(*r.CreationDate, FileTimeOf(2020, 2, 29, 23, 59, 59));
    ASSERT_NE(r.ModDate, nullptr);
    EXPECT_EQ(*r.ModDate, FileTimeOf(2020, 3, 1, 0, 0, 0));
    EXPECT_EQ(Str(r.PlainBody), "note text");
    EXPECT_EQ(r.PlainBodyLength, 9u);
    EXPECT_EQ(Str(r.HtmlBody), "<b>note</b>");
    EXPECT_EQ(r.HtmlBodyLength, 11u);
    EXPECT_EQ(Str(r.Subject), "First note");
    // E-mail elements inside a note are ignored: no addresses, no priority, no attachment list.
    EXPECT_EQ(r.ToAddresses, nullptr) << "e-mail elements mean nothing in a note";
    EXPECT_EQ(r.Priority, 0);
    EXPECT_EQ(r.Attachments, nullptr);
    reader.FreeMailRecord(&r);

    std::memset(&r, 0, sizeof r);
    // The second note's subject sits below a wrapper, so it stays null.
    reader.ReadNoteItem(RootChild(reader, 2));
    EXPECT_EQ(r.Subject, nullptr) << "notes are not descended into";
}

} // namespace

// A character reference the parser cannot store as the character it names (no character at all,
// half of a surrogate pair, or, in a file of one-byte characters, a character past ASCII) reads
// as that character's UTF-8, U+FFFD when it names none, and the text goes on after it: the
// record's copy is taken up to the first NUL, so a reference stored as a zero byte lost the rest.
// Both kinds of file: without a declaration (the real export's) and declared UTF-8.
TEST_F(MappingMailTest, CharacterReferencesThatCannotBeStoredKeepTheRestOfTheText) {
    // A long run of text ahead of the reference, and "b&#0;c" after it, so the check covers the
    // text on both sides of each reference.
    const std::string before(999, 'a');
    const std::string fffd = "\xEF\xBF\xBD";
    const std::string grin = "\xF0\x9F\x98\x80"; // U+1F600
    struct Case {
        const char* reference;
        std::string expected; // what the reference reads as
    } cases[] = {
        {"&#0;", fffd},
        {"&#x0;", fffd},
        {"&#;", fffd},
        {"&#x;", fffd},
        {"&#xD800;", fffd},
        {"&#xDFFF;", fffd},
        {"&#x110000;", fffd},
        {"&#4294967361;", fffd},           // 2^32 + 'A'
        {"&#x10000000000000041;", fffd},   // 2^64 + 'A'
        {"&#xD83D;&#xDE00;", grin},        // a pair written as two references
        {"&#55357;&#56832;", grin},        // the same in decimal
        {"&#xD83D;&#x0DE00;", grin},       // leading zeros are no other number
        {"&#xDE00;&#xD83D;", fffd + fffd}, // low before high: no pair
        {"&#xD83D;x&#xDE00;", fffd + "x" + fffd},
        {"&#xD83D;&#x41;", fffd + "A"},
        {"&#x1F600;", grin},
        {"&#x100;", "\xC4\x80"},
        {"&#65;&#x42;", "AB"},
        {"&amp;&#0;&lt;", "&" + fffd + "<"},
    };
    // Each case runs once in a file without a declaration and once in a file declared UTF-8.
    for (const char* prolog : {"", "<?xml version=\"1.0\" encoding=\"UTF-8\"?>"}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(prolog) + c.reference);
            // The same reference is placed in element text and in an attribute value, since the
            // two are read by different paths.
            const std::string xml =
                std::string(prolog) + Email("<OPFMessageCopySubject>" + before + c.reference +
                                            "b&#0;c</OPFMessageCopySubject>"
                                            "<OPFMessageCopyToAddresses><a "
                                            "OPFContactEmailAddressName=\"n" +
                                            c.reference +
                                            "m\" OPFContactEmailAddressAddress=\"x\"/>"
                                            "</OPFMessageCopyToAddresses>");
            const OlmMailRecord& r = *ReadEmail(xml);
            // The text after the reference must survive, and so must the text after the second,
            // zero reference.
            EXPECT_EQ(Str(r.Subject), before + c.expected + "b" + fffd + "c");
            EXPECT_EQ(Str(r.ToAddresses), "n" + c.expected + "m<x>");
            reader.FreeMailRecord(&reader.m_MailRecord);
        }
    }
}

// The record holds its texts as UTF-8 whatever the file's encoding: a character reference names
// its Unicode character, and a byte of a file declared in Windows-1252 (or a code page it
// contains, or another single-byte code page, whose bytes are read as the ANSI code page's when
// they are not UTF-8) is that code page's character.
TEST_F(MappingMailTest, TextsReadAsTheirCharactersWhateverTheFileEncoding) {
    // Each case gives a declaration, a subject and an address name, and the UTF-8 texts the record
    // must hold for them.
    const std::string cafe = "caf\xC3\xA9";
    const std::string euro = "\xE2\x82\xAC";
    const struct {
        const char* what;
        std::string prolog, subject, name;
        std::string expectedSubject, expectedName;
    } cases[] = {
        {"windows-1252, references", "<?xml version=\"1.0\" encoding=\"windows-1252\"?>",
         "caf&#233; &#x80;&#x20AC;", "Ren&#xE9;", cafe + " \xC2\x80" + euro, "Ren\xC3\xA9"},
        {"windows-1252, raw bytes", "<?xml version='1.0' encoding='Windows-1252'?>\r\n",
         "caf\xE9 \x80\x9F", "Ren\xE9", cafe + " " + euro + "\xC5\xB8", "Ren\xC3\xA9"},
        {"ISO-8859-1, raw bytes", "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>", "caf\xE9",
         "\xC9mile", cafe, "\xC3\x89mile"},
        {"another code page, not UTF-8", "<?xml version=\"1.0\" encoding=\"x-mac-roman\"?>",
         "caf\xE9", "a", cafe, "a"},
        {"another code page, UTF-8 bytes", "<?xml version=\"1.0\" encoding=\"UTF-16\"?>", cafe, "a",
         cafe, "a"},
        {"no declaration, references", "", "caf&#233; &#8364;", "Ren&#233;", cafe + " " + euro,
         "Ren\xC3\xA9"},
        {"UTF-8, references and bytes", "<?xml version=\"1.0\" encoding=\"UTF-8\"?>",
         "caf&#233; " + cafe, "Ren&#233;", cafe + " " + cafe, "Ren\xC3\xA9"},
    };
    // Each case's record is freed before the next one is read.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const OlmMailRecord& r =
            *ReadEmail(c.prolog + Email("<OPFMessageCopySubject>" + c.subject +
                                        "</OPFMessageCopySubject><OPFMessageCopyFromAddresses><a "
                                        "OPFContactEmailAddressName=\"" +
                                        c.name +
                                        "\" OPFContactEmailAddressAddress=\"x@example.test\"/>"
                                        "</OPFMessageCopyFromAddresses>"));
        EXPECT_EQ(Str(r.Subject), c.expectedSubject);
        // The address name goes through the same conversion as the subject.
        EXPECT_EQ(Str(r.FromAddresses), c.expectedName + "<x@example.test>");
        reader.FreeMailRecord(&reader.m_MailRecord);
    }
}

// Where the parser reads no references, none is rewritten: comments and character data keep
// them as written.
TEST_F(MappingMailTest, ReferencesInCharacterDataAndCommentsStayAsWritten) {
    // The comment ahead of the subject and the character data inside it both hold references the
    // parser must not rewrite.
    const OlmMailRecord& r =
        *ReadEmail(Email("<!-- &#0; --><OPFMessageCopySubject><![CDATA[a&#0;&#xD800;b]]>"
                         "</OPFMessageCopySubject>"));
    EXPECT_EQ(Str(r.Subject), "a&#0;&#xD800;b");
}
