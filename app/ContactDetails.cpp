/*
 * Builds the Name/Value rows of a contact or group preview from the item reader's contact record.
 * FillContactDetails turns each UTF-8 field into text with Utf8ToText and each of the two dates
 * with FormatContactDate, builds the whole table first, then appends it to the caller's list,
 * keeping any rows already there. FillGroupMembers appends one row per member as the record lists
 * them. MembersLeftOutLine passes the group's name and count to the shared line builder along with
 * the limit kMaxGroupMembers. Both fill functions return 1 whatever they add.
 */
#include "app/ContactDetails.h"

#include "app/FolderListing.h"
#include "app/FrameTextLines.h"
#include "app/FrameTexts.h"
#include "olm/OlmItemReader.h"
#include "platform/TextConv.h"

#include <iterator>
#include <string>

namespace {

// Each byte becomes one code unit, so only ASCII text comes out right; its callers pass only the
// digits of std::to_string and the digits and commas of the date format.
std::u16string Ascii(const std::string& text) {
    return std::u16string(text.begin(), text.end());
}

// The years the calendar type behind these rows accepts.
constexpr int kFirstDateYear = 1970;
constexpr int kLastDateYear = 3000;

// Both conversions must succeed. The && stops at the first failure, and the fields are then not to
// be used.
bool LocalFields(FILETIME utc, SYSTEMTIME* fields) {
    FILETIME local = 0;
    return FileTimeToLocalFileTime(utc, &local) && FileTimeToSystemTime(local, fields);
}

} // namespace

// The range is checked on the local calendar year. A year from 1900 to 1969 or after 3000 gives
// the invalid text. For example, a local year of 1950 fails the else branch, while 2001 passes on
// to the format.
std::u16string FormatContactDate(const FILETIME* date) {
    if (date == nullptr)
        return std::u16string();
    SYSTEMTIME fields{};
    if (!LocalFields(*date, &fields))
        return qolm::kInvalidDateTime;
    // A year before 1900 is not refused. Its fields are replaced by those of the fixed epoch
    // value, and these skip the range check, so the local date printed is whatever that instant
    // falls on in the user's zone.
    if (fields.wYear < 1900) {
        const FILETIME epoch = FILETIME(kFileTimeEpochToUnixSeconds) * kFileTimeTicksPerSecond;
        if (!LocalFields(epoch, &fields))
            return qolm::kInvalidDateTime;
    } else if (fields.wYear < kFirstDateYear || fields.wYear > kLastDateYear) {
        return qolm::kInvalidDateTime;
    }
    // An empty result from FormatSystemTime counts as a failed conversion.
    const std::string text = FormatSystemTime(fields, "%Y,%m,%d");
    return text.empty() ? std::u16string(qolm::kInvalidDateTime) : Ascii(text);
}

int FillContactDetails(const OlmContactRecord& c, std::vector<ContactDetailRow>& list) {
    std::u16string fullName;
    // Every part that is set is followed by a space, and unset parts are skipped. So first name
    // "Ann" and last name "Lee" give "Ann Lee " with a trailing space. The display name is
    // included too, so it may repeat the other parts.
    for (const char* part : {c.DisplayName, c.FirstName, c.MiddleName, c.LastName, c.NameSuffix}) {
        if (part != nullptr)
            fullName += Utf8ToText(part) + u" ";
    }
    // An age of 0 counts as unset and shows an empty value rather than "0".
    const std::u16string age = c.Age != 0 ? Ascii(std::to_string(c.Age)) : std::u16string();
    // The order of this table is the order of the rows on screen. The note uses Notes when it is
    // set and NotesPlain only when Notes is null.
    const ContactDetailRow rows[] = {
        {u"Full Name", fullName},
        {u"Company", Utf8ToText(c.BusinessCompany)},
        {u"Job Title", Utf8ToText(c.BusinessTitle)},
        {u"Email Address1", Utf8ToText(c.EmailAddress1)},
        {u"Email Address2", Utf8ToText(c.EmailAddress2)},
        {u"Email Address3", Utf8ToText(c.EmailAddress3)},
        {u"Home Page", Utf8ToText(c.BusinessHomePage)},
        {u"Note", Utf8ToText(c.Notes ? c.Notes : c.NotesPlain)},
        {u"Business Fax Number", Utf8ToText(c.BusinessFax)},
        {u"Business Phone Number", Utf8ToText(c.BusinessPhone)},
        {u"Business Phone Number 2", Utf8ToText(c.BusinessPhone2)},
        {u"Car Phone Number", Utf8ToText(c.CarPhone)},
        {u"Home Fax Number", Utf8ToText(c.HomeFax)},
        {u"Home Phone Number", Utf8ToText(c.HomePhone)},
        {u"Home Phone Number 2", Utf8ToText(c.HomePhone2)},
        {u"ISDN Phone Number", Utf8ToText(c.IsdnPhone)},
        {u"Mobile Phone Number", Utf8ToText(c.CellPhone)},
        {u"Other Phone Number", Utf8ToText(c.OtherPhone)},
        {u"Pager phone Number", Utf8ToText(c.Pager)},
        {u"Primary Fax Number", Utf8ToText(c.PrimaryFax)},
        {u"Primary Phone Number", Utf8ToText(c.MainPhone)},
        {u"Radio Phone Number", Utf8ToText(c.RadioPhone)},
        {u"Telex Number", Utf8ToText(c.TelexNumber)},
        {u"TTY/TDD Number", Utf8ToText(c.TtyTddPhone)},
        {u"Callback Number", Utf8ToText(c.CallbackPhone)},
        {u"Company Main Phone Number", Utf8ToText(c.CompanyMainPhone)},
        {u"Assistant Phone Number", Utf8ToText(c.AssistantPhone)},
        {u"Home Street", Utf8ToText(c.HomeStreetAddress)},
        {u"Home City", Utf8ToText(c.HomeCity)},
        {u"Home State", Utf8ToText(c.HomeState)},
        {u"Home Postal Code", Utf8ToText(c.HomeZip)},
        {u"Home Country", Utf8ToText(c.HomeCountry)},
        {u"Business Street", Utf8ToText(c.BusinessStreetAddress)},
        {u"Business City", Utf8ToText(c.BusinessCity)},
        {u"Business State", Utf8ToText(c.BusinessState)},
        {u"Business Postal Code", Utf8ToText(c.BusinessZip)},
        {u"Business Country", Utf8ToText(c.BusinessCountry)},
        {u"Other Street", Utf8ToText(c.OtherStreet)},
        {u"Other City", Utf8ToText(c.OtherCity)},
        {u"Other State", Utf8ToText(c.OtherState)},
        {u"Other Postal Code", Utf8ToText(c.OtherPostalCode)},
        {u"Other Country", Utf8ToText(c.OtherCountry)},
        {u"Department", Utf8ToText(c.BusinessDepartment)},
        {u"Manager Name", Utf8ToText(c.ManagerName)},
        {u"Assistant Name", Utf8ToText(c.AssistantName)},
        {u"Office Location", Utf8ToText(c.BusinessOffice)},
        {u"Profession", Utf8ToText(c.Profession)},
        {u"NickName", Utf8ToText(c.NickName)},
        {u"Spouse/Partner Name", Utf8ToText(c.SpousesName)},
        {u"Display Name prefix", Utf8ToText(c.DisplayName)},
        {u"Display Name Suffix", Utf8ToText(c.NameSuffix)},
        {u"Birthday", FormatContactDate(c.Birthday)},
        {u"Wedding Anniversary", FormatContactDate(c.Anniversary)},
        {u"Internet Free Busy Address", Utf8ToText(c.InternetFreeBusyAddress)},
        {u"IM Address", Utf8ToText(c.DefaultIMAddress)},
        {u"Group Name", Utf8ToText(c.GroupDisplayName)},
        {u"Email Address home", Utf8ToText(c.EmailAddressHome)},
        {u"Email Address work", Utf8ToText(c.EmailAddressWork)},
        {u"Age", age},
        {u"Astrological sign", Utf8ToText(c.AstrologySign)},
        {u"Blood Group", Utf8ToText(c.BloodType)},
        {u"Categories", Utf8ToText(c.Categories)},
        {u"Customphone1", Utf8ToText(c.CustomPhone1)},
        {u"Customphone2", Utf8ToText(c.CustomPhone2)},
        {u"Customphone3", Utf8ToText(c.CustomPhone3)},
        {u"Customphone4", Utf8ToText(c.CustomPhone4)},
    };
    // The rows are added after whatever the list already holds.
    list.insert(list.end(), std::begin(rows), std::end(rows));
    return 1;
}

std::u16string MembersLeftOutLine(const std::u16string& groupName, std::uint64_t leftOut) {
    return qolm::GroupMembersLeftOutLine(groupName, leftOut, kMaxGroupMembers);
}

// No member limit is applied here; every member in the record gets a row. A group of type "SMTP"
// with address "a@b" gives the value "SMTP,a@b".
int FillGroupMembers(const OlmContactRecord& group, std::vector<ContactDetailRow>& list) {
    if (group.GroupMembers == nullptr)
        return 1;
    for (const OlmGroupMember& member : *group.GroupMembers)
        list.push_back({member.Name, member.AddressType + u"," + member.Address});
    return 1;
}
