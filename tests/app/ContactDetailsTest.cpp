/*
 * Tests the contact preview's text: FillContactDetails and FillGroupMembers fill a Name/Value row
 * list from an OlmContactRecord, and FormatContactDate turns a FILETIME into a local calendar date
 * or "Invalid DateTime". Helpers build zeroed records, fill a fresh list while expecting each fill
 * to answer 1, and look a row up by its name. The date cases run under ScopedTimeZone, so the
 * local day follows a fixed offset rather than the machine's zone.
 */
#include "app/ContactDetails.h"

#include "platform/TextConv.h"
#include "tests/platform/TimeTestSupport.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>

namespace {

// The instant is at the given hour in UTC: two hours east, 23:00 on June 20 already shows June 21.
FILETIME At(int year, int month, int day, int hour = 0) {
    return FileTimeOf(year, month, day, hour, 0, 0);
}

// Gives the first row of that name in UTF-8, to compare with byte literals; a missing row records
// a failure and gives an empty string.
std::string Value(const std::vector<ContactDetailRow>& rows, const char16_t* name) {
    for (const ContactDetailRow& row : rows) {
        if (row.Name == name)
            return Utf16ToUtf8(row.Value);
    }
    ADD_FAILURE() << "no row " << Utf16ToUtf8(name);
    return std::string();
}

// What the preview's Name/Value list holds after filling it from an empty list.
std::vector<ContactDetailRow> Details(const OlmContactRecord& contact) {
    std::vector<ContactDetailRow> list;
    EXPECT_EQ(FillContactDetails(contact, list), 1);
    return list;
}

std::vector<ContactDetailRow> Members(const OlmContactRecord& group) {
    std::vector<ContactDetailRow> list;
    EXPECT_EQ(FillGroupMembers(group, list), 1);
    return list;
}

OlmContactRecord Empty() {
    OlmContactRecord record;
    // Zeroes every field: each pointer is null and each number 0, such as Age, whose row then
    // stays empty.
    std::memset(&record, 0, sizeof record);
    return record;
}

// The list holds all 66 rows even with two fields set; Full Name joins first and last name with a
// trailing space.
TEST(ContactDetailsTest, SixtySixRowsInTheirOrderWhateverIsSet) {
    OlmContactRecord contact = Empty();
    char first[] = "Ann";
    char last[] = "Lee";
    contact.FirstName = first;
    contact.LastName = last;
    const auto rows = Details(contact);
    ASSERT_EQ(rows.size(), 66u);
    EXPECT_EQ(rows.front().Name, u"Full Name");
    EXPECT_EQ(rows.front().Value, u"Ann Lee ");
    EXPECT_EQ(rows[18].Name, u"Pager phone Number");
    EXPECT_EQ(rows[49].Name, u"Display Name prefix");
    EXPECT_EQ(rows[49].Value, u"");
    EXPECT_EQ(rows.back().Name, u"Customphone4");
    EXPECT_EQ(Value(rows, u"Age"), "");
    EXPECT_EQ(Value(rows, u"Birthday"), "");
}

// Full Name here is DisplayName, MiddleName and NameSuffix joined by spaces with a trailing one;
// the UTF-8 middle name comes back as the same bytes. Notes wins over NotesPlain, which shows only
// once Notes is null, and a negative age is written with its sign.
TEST(ContactDetailsTest, FieldsChosenAndDecoded) {
    OlmContactRecord contact = Empty();
    char display[] = "Dr";
    char middle[] = "J\xC3\xB6rg";
    char suffix[] = "Jr";
    char notes[] = "rich";
    char plain[] = "plain";
    char phone[] = "555";
    contact.DisplayName = display;
    contact.MiddleName = middle;
    contact.NameSuffix = suffix;
    contact.Notes = notes;
    contact.NotesPlain = plain;
    contact.MainPhone = phone;
    contact.Age = 42;
    const auto rows = Details(contact);
    EXPECT_EQ(Value(rows, u"Full Name"), "Dr J\xC3\xB6rg Jr ");
    EXPECT_EQ(Value(rows, u"Note"), "rich");
    EXPECT_EQ(Value(rows, u"Primary Phone Number"), "555");
    EXPECT_EQ(Value(rows, u"Display Name prefix"), "Dr");
    EXPECT_EQ(Value(rows, u"Display Name Suffix"), "Jr");
    EXPECT_EQ(Value(rows, u"Age"), "42");
    contact.Notes = nullptr;
    contact.Age = -3;
    const auto again = Details(contact);
    EXPECT_EQ(Value(again, u"Note"), "plain");
    EXPECT_EQ(Value(again, u"Age"), "-3");
}

TEST(ContactDetailsTest, DatesAsLocalCalendarDates) {
    // In POSIX TZ notation the sign is inverted: this zone is two hours east of UTC.
    ScopedTimeZone zone("XST-2");
    struct Case {
        FILETIME value;
        const char* text;
    };
    // Dates from 1970 through 3000 show; one from 1900 to 1969 in local time, or past 3000, gives
    // "Invalid DateTime". An instant before 1900 is replaced by the start of the time scale, shown
    // as its local date.
    const Case cases[] = {
        {At(1984, 7, 5), "1984,07,05"},
        {At(2018, 6, 20, 23), "2018,06,21"}, // two hours east: already the next day
        {At(1950, 3, 1), "Invalid DateTime"},
        {At(1969, 12, 31, 21), "Invalid DateTime"}, // 23:00 local, still 1969
        {At(3000, 12, 31), "3000,12,31"},
        {At(3001, 1, 1, 12), "Invalid DateTime"},
        {At(1601, 1, 1), "1970,01,01"}, // before 1900: the start of the time scale
        {0x8000000000000000ull, "Invalid DateTime"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Utf16ToUtf8(FormatContactDate(&c.value)), c.text) << c.text;
    }
    EXPECT_EQ(FormatContactDate(nullptr), u"");
}

TEST(ContactDetailsTest, DateWestOfGreenwichCanShowTheDayBefore) {
    // Five hours west of UTC: midnight UTC on July 5 is still July 4 locally, and the replaced
    // pre-1900 date shows as December 31, 1969.
    ScopedTimeZone zone("YST5");
    const FILETIME birthday = At(1984, 7, 5);
    EXPECT_EQ(FormatContactDate(&birthday), u"1984,07,04");
    const FILETIME early = At(1700, 1, 1);
    EXPECT_EQ(FormatContactDate(&early), u"1969,12,31");
}

// Each member gives one row: its name, then type and address joined by a comma, the comma kept
// when the type is empty. A null GroupMembers and an empty vector both give no rows.
TEST(ContactDetailsTest, GroupMembersOnePerRow) {
    OlmContactRecord group = Empty();
    EXPECT_TRUE(Members(group).empty());
    std::vector<OlmGroupMember> members(3);
    members[0] = {u"Jane Doe", u"SMTP", u"jane@example.org", u""};
    members[1] = {u"Bart", u"SMTP", u"bart@example.org", u""};
    members[2] = {u"No Type", u"", u"nt@example.org", u""};
    group.GroupMembers = &members;
    const auto rows = Members(group);
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(rows[0].Name, u"Jane Doe");
    EXPECT_EQ(rows[0].Value, u"SMTP,jane@example.org");
    EXPECT_EQ(rows[2].Value, u",nt@example.org");
    members.clear();
    EXPECT_TRUE(Members(group).empty());
}

} // namespace
