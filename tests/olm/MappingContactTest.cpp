// Contact and contact-group mapping into OlmContactRecord, and FreeContactRecord.
#include "olm/OlmItemReader.h"
#include "platform/TextConv.h"
#include "tests/olm/ItemTestSupport.h"

#include <gtest/gtest.h>

#include <string>

using namespace item_test;

namespace {

// Each test gets a fresh reader of its own; Contact and Group read by position in the parsed
// document and hand back the reader's single m_ContactRecord, so each call overwrites what an
// earlier reference saw.
class MappingContactTest : public ::testing::Test {
  protected:
    // Reads the n-th element of the parsed file the way the folder listing does.
    const OlmContactRecord& Contact(int n) {
        // The order matters: freeing first releases the previous contact's texts, then zeroing
        // clears fields the next contact might not set; zeroing first would lose those pointers
        // unreleased.
        reader.FreeContactRecord(&reader.m_ContactRecord);
        std::memset(&reader.m_ContactRecord, 0, sizeof reader.m_ContactRecord);
        // ReadContactItem returns 1 on each mapped contact; EXPECT rather than ASSERT so the
        // reference is still returned when it fails.
        EXPECT_EQ(reader.ReadContactItem(RootChild(reader, n)), 1);
        return reader.m_ContactRecord;
    }
    // Same as Contact, but through ReadGroupItem, which also refills m_GroupMembers.
    const OlmContactRecord& Group(int n) {
        reader.FreeContactRecord(&reader.m_ContactRecord);
        std::memset(&reader.m_ContactRecord, 0, sizeof reader.m_ContactRecord);
        EXPECT_EQ(reader.ReadGroupItem(RootChild(reader, n)), 1);
        return reader.m_ContactRecord;
    }
    void TearDown() override {
        reader.FreeContactRecord(&reader.m_ContactRecord);
        reader.ClearDocument();
    }
    COlmItemReader reader;
};

// contacts_edge.xml gathers unusual contacts; each block checks the rules one contact shows, by
// position in that file.
TEST_F(MappingContactTest, EmailAddressListRules) {
    ASSERT_TRUE(Parse(reader, ReadDataFile("contacts_edge.xml")));
    {
        const OlmContactRecord& r = Contact(1);
        EXPECT_EQ(r.EmailAddress1, nullptr) << "a first address not marked default is dropped";
        EXPECT_EQ(Str(r.EmailAddress2), "two@example.test");
        EXPECT_EQ(Str(r.EmailAddress3), "three@example.test");
        EXPECT_EQ(r.EmailAddressWork, nullptr);
        EXPECT_EQ(r.DefaultEmailAddress, nullptr) << "only the first child is looked at";
        EXPECT_EQ(Str(r.HomePhone), "555-0100") << "named elements below wrappers are mapped";
        EXPECT_EQ(r.Children, nullptr);
        // Age comes from text in exponent form; "0E0" reads as 0.
        EXPECT_EQ(r.Age, 0) << "0E0";
        EXPECT_EQ(Str(r.FirstName), "Nora");
    }
    {
        const OlmContactRecord& r = Contact(2);
        EXPECT_EQ(Str(r.EmailAddress1), "a1@example.test");
        EXPECT_EQ(Str(r.EmailAddress2), "a2@example.test");
        EXPECT_EQ(Str(r.EmailAddress3), "a3@example.test");
        EXPECT_EQ(Str(r.EmailAddressWork), "a4@example.test");
        EXPECT_EQ(Str(r.EmailAddressHome), "a5@example.test");
        EXPECT_EQ(Str(r.AddPicture), "iVBORw0KGgo=");
        // AddPictureLength is the byte count of the picture text as stored, 12 here, not a decoded
        // size.
        EXPECT_EQ(r.AddPictureLength, 12u);
        EXPECT_EQ(r.Age, 42);
        EXPECT_EQ(Str(r.Children), "Mia") << "the first child element only";
        EXPECT_EQ(Str(r.Categories), "Family");
        EXPECT_EQ(Str(r.DefaultIMAddress), "im@example.test") << "no default test";
    }
    // Only the text "1" marks the default address; other spellings leave EmailAddress1 unset.
    EXPECT_EQ(Contact(3).EmailAddress1, nullptr) << "\"true\" is no default mark";
    EXPECT_EQ(Contact(4).EmailAddress1, nullptr) << "\" 1\" is no default mark";
}

// One contact with two address lists, two last names and two dates, to show which of the repeated
// elements wins.
TEST_F(MappingContactTest, TheFirstDefaultAddressWinsAndLaterTextsReplace) {
    ASSERT_TRUE(Parse(reader, "<contacts><contact>"
                              "<OPFContactCopyEmailAddressList><a OPFContactEmailAddressAddress="
                              "\"first@x\" OPFContactEmailAddressIsDefault=\"1\"/>"
                              "</OPFContactCopyEmailAddressList>"
                              "<OPFContactCopyEmailAddressList><a OPFContactEmailAddressAddress="
                              "\"second@x\" OPFContactEmailAddressIsDefault=\"1\"/>"
                              "<b OPFContactEmailAddressAddress=\"two@x\"/>"
                              "</OPFContactCopyEmailAddressList>"
                              "<OPFContactCopyLastName>Old</OPFContactCopyLastName>"
                              "<OPFContactCopyLastName>New</OPFContactCopyLastName>"
                              "<OPFContactCopyBirthday>2000-02-30T00:00:00</OPFContactCopyBirthday>"
                              "<OPFContactCopyModDate>2018-06-16T18:44:58</OPFContactCopyModDate>"
                              "</contact></contacts>"));
    const OlmContactRecord& r = Contact(1);
    // The first list's default address takes slot 1 and a later default does not replace it, yet
    // the second list's non-default address still fills slot 2; the later LastName replaces the
    // earlier one.
    EXPECT_EQ(Str(r.EmailAddress1), "first@x");
    EXPECT_EQ(Str(r.EmailAddress2), "two@x");
    EXPECT_EQ(Str(r.LastName), "New");
    // An impossible day of the month leaves Birthday null instead of storing a rolled-over date.
    EXPECT_EQ(r.Birthday, nullptr);
    ASSERT_NE(r.ModDate, nullptr);
    EXPECT_EQ(*r.ModDate, FileTimeOf(2018, 6, 16, 18, 44, 58));
}

// groups_edge.xml holds a group with awkward members and a group with none.
TEST_F(MappingContactTest, GroupMembersAndGroupFields) {
    ASSERT_TRUE(Parse(reader, ReadDataFile("groups_edge.xml")));
    const OlmContactRecord& r = Group(1);
    EXPECT_EQ(Str(r.GroupDisplayName), "Team");
    ASSERT_NE(r.ModDate, nullptr);
    EXPECT_EQ(*r.ModDate, FileTimeOf(2014, 5, 1, 10, 0, 0));
    // Group mapping reads only the group element's own children, so a notes element further down
    // is never found, while the plain notes at the top level are.
    EXPECT_EQ(r.Notes, nullptr) << "groups are not descended into";
    EXPECT_EQ(Str(r.NotesPlain), "plain notes");
    EXPECT_EQ(r.NotesPlainLength, 11u);
    // GroupMembers points at the reader's vector rather than a copy, so its contents change with
    // the next group read or free.
    ASSERT_EQ(r.GroupMembers, &reader.m_GroupMembers);
    ASSERT_EQ(reader.m_GroupMembers.size(), 4u);
    struct Expected {
        const char16_t* name;
        const char16_t* type;
        const char16_t* address;
    } expected[] = {
        // The character reference arrives as the single byte E9, decoded through the ANSI page.
        {u"Zo\u00E9", u"SMTP", u"zoe@example.test"},
        {u"Yan", u"", u"yan@example.test"},
        {u"", u"SMTP", u"xi@example.test"}, // letters read as the number 0
        {u"", u"", u""},
    };
    // Member fields are UTF-16 strings converted from the element's attributes; Spare is never
    // filled.
    for (std::size_t i = 0; i < 4; ++i) {
        const OlmGroupMember& m = reader.m_GroupMembers[i];
        EXPECT_EQ(m.Name, expected[i].name) << i;
        EXPECT_EQ(m.AddressType, expected[i].type) << i;
        EXPECT_EQ(m.Address, expected[i].address) << i;
        EXPECT_TRUE(m.Spare.empty());
    }

    // A group with no members still gets the pointer, and reading it empties the previous group's
    // members.
    const OlmContactRecord& empty = Group(2);
    EXPECT_EQ(empty.GroupMembers, &reader.m_GroupMembers);
    EXPECT_TRUE(reader.m_GroupMembers.empty());
}

// A groups file can name millions of members in a few hundred kilobytes of archive: the list keeps
// as many as a real group holds and counts the rest.
TEST_F(MappingContactTest, MemberListKeepsTheFirstMembersAndCountsTheRest) {
    // Three members more than the cap, so exactly three must be counted as left out.
    const std::size_t named = kMaxGroupMembers + 3;
    std::string xml = "<groups><group><OPFGroupCopyDisplayName>All</OPFGroupCopyDisplayName>"
                      "<OPFGroupCopyMemberList>";
    // Each member's address carries its index, so front and back show which members were kept and
    // in what order.
    for (std::size_t i = 0; i < named; ++i)
        xml += "<m OPFContactEmailAddressAddress=\"m" + std::to_string(i) + "@example.test\"/>";
    xml += "</OPFGroupCopyMemberList></group>"
           "<group><OPFGroupCopyMemberList><m/></OPFGroupCopyMemberList></group></groups>";
    ASSERT_TRUE(Parse(reader, xml));

    const OlmContactRecord& big = Group(1);
    EXPECT_EQ(Str(big.GroupDisplayName), "All");
    ASSERT_EQ(big.GroupMembers, &reader.m_GroupMembers);
    // The vector stops at exactly kMaxGroupMembers: with the cap at N, addresses m0 through m(N-1)
    // are kept and the last three are only counted.
    ASSERT_EQ(reader.m_GroupMembers.size(), kMaxGroupMembers);
    EXPECT_EQ(reader.m_GroupMembers.front().Address, u"m0@example.test");
    EXPECT_EQ(reader.m_GroupMembers.back().Address,
              u"m" + Utf8ToUtf16(std::to_string(kMaxGroupMembers - 1)) + u"@example.test");
    EXPECT_EQ(reader.m_nGroupMembersLeftOut, 3u);

    // The next group's list starts its count anew; releasing a group forgets it too.
    const OlmContactRecord& small = Group(2);
    EXPECT_EQ(small.GroupMembers, &reader.m_GroupMembers);
    EXPECT_EQ(reader.m_GroupMembers.size(), 1u);
    EXPECT_EQ(reader.m_nGroupMembersLeftOut, 0u);
    // Reading the big group again sets the count to 3 once more, so the free below is what resets
    // it.
    Group(1);
    EXPECT_EQ(reader.FreeContactRecord(&reader.m_ContactRecord), 1);
    EXPECT_EQ(reader.m_nGroupMembersLeftOut, 0u);
}

// Frees a fully read group and checks which parts FreeContactRecord clears and which it leaves
// alone.
TEST_F(MappingContactTest, FreeReleasesTextsAndEmptiesTheMembers) {
    ASSERT_TRUE(Parse(reader, ReadDataFile("groups_edge.xml")));
    // Group returns a const reference, and FreeContactRecord needs a mutable record.
    OlmContactRecord& r = const_cast<OlmContactRecord&>(Group(1));
    EXPECT_EQ(reader.FreeContactRecord(&r), 1);
    EXPECT_EQ(r.GroupDisplayName, nullptr);
    EXPECT_EQ(r.NotesPlain, nullptr);
    EXPECT_EQ(r.ModDate, nullptr);
    EXPECT_TRUE(reader.m_GroupMembers.empty());
    EXPECT_EQ(r.GroupMembers, &reader.m_GroupMembers) << "the pointer itself is kept";
    // Lengths are plain numbers and survive the free; only the pointers are cleared.
    EXPECT_EQ(r.NotesPlainLength, 11u);
    // A second free of the same record and a free of no record both report 1.
    EXPECT_EQ(reader.FreeContactRecord(&r), 1);
    EXPECT_EQ(reader.FreeContactRecord(nullptr), 1);
}

} // namespace
