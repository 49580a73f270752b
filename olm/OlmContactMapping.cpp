// Contacts and contact groups: the vocabulary of a "Contacts.xml" contact element and of a
// "Groups.xml" group element, mapped into OlmContactRecord and the reader's member vector.
#include "olm/OlmItemReader.h"
#include "olm/OlmItemValues.h"

#include <cstdlib>
#include <cstring>
#include <new>

using namespace olm_item;

namespace {

// How an element's content reaches the record; the kind picks which member pointer of its row
// ApplyContactElement uses and whether the element's own text, its first child or its children are
// read.
enum class ContactValue {
    Text,
    TextWithLength,
    Number,
    Date,
    CategoryList,
    FirstChildText,   // OPFContactCopyChildren
    DefaultAddress,   // first child's address when marked default
    FirstAddress,     // first child's address
    EmailAddressList, // up to five addresses into five fields
    MemberList,       // group members
};

// One row of a lookup table: the element's name, its kind and pointers to members of
// OlmContactRecord. Only the pointers its kind uses are set; TextWithLength rows use text and
// length, Special rows none, the others the one pointer that matches their kind.
struct ContactElement {
    const char* name;
    ContactValue value;
    char* OlmContactRecord::*text;
    std::uint32_t OlmContactRecord::*length;
    std::int32_t OlmContactRecord::*number;
    FILETIME* OlmContactRecord::*date;
};

// The text rows with another kind (CategoryList, FirstChildText, DefaultAddress, FirstAddress) are
// made here too, with their kind passed in; they still name a single text field.
constexpr ContactElement Text(const char* name, char* OlmContactRecord::*field,
                              ContactValue value = ContactValue::Text) {
    return {name, value, field, nullptr, nullptr, nullptr};
}
constexpr ContactElement TextWithLength(const char* name, char* OlmContactRecord::*field,
                                        std::uint32_t OlmContactRecord::*length) {
    return {name, ContactValue::TextWithLength, field, length, nullptr, nullptr};
}
constexpr ContactElement Number(const char* name, std::int32_t OlmContactRecord::*field) {
    return {name, ContactValue::Number, nullptr, nullptr, field, nullptr};
}
constexpr ContactElement Date(const char* name, FILETIME* OlmContactRecord::*field) {
    return {name, ContactValue::Date, nullptr, nullptr, nullptr, field};
}
// Special rows name no field, because their kinds write to fixed places: EmailAddressList to five
// address fields, MemberList to the reader's member vector.
constexpr ContactElement Special(const char* name, ContactValue value) {
    return {name, value, nullptr, nullptr, nullptr, nullptr};
}

using R = OlmContactRecord;

// Contact elements in the order their names are tested; every other element is descended into.
constexpr ContactElement kContactElements[] = {
    TextWithLength("OPFContactAddPicture", &R::AddPicture, &R::AddPictureLength),
    Number("OPFContactCopyAge", &R::Age),
    Date("OPFContactCopyAnniversary", &R::Anniversary),
    Date("OPFContactCopyModDate", &R::ModDate),
    Text("OPFContactCopyAssistantPhone", &R::AssistantPhone),
    Text("OPFContactCopyAstrologySign", &R::AstrologySign),
    Date("OPFContactCopyBirthday", &R::Birthday),
    Text("OPFContactCopyBloodType", &R::BloodType),
    Text("OPFContactCopyBusinessCity", &R::BusinessCity),
    Text("OPFContactCopyBusinessCompany", &R::BusinessCompany),
    Text("OPFContactCopyBusinessCountry", &R::BusinessCountry),
    Text("OPFContactCopyBusinessDepartment", &R::BusinessDepartment),
    Text("OPFContactCopyBusinessFax", &R::BusinessFax),
    Text("OPFContactCopyBusinessHomePage", &R::BusinessHomePage),
    Text("OPFContactCopyBusinessOffice", &R::BusinessOffice),
    Text("OPFContactCopyBusinessPhone", &R::BusinessPhone),
    Text("OPFContactCopyBusinessPhone2", &R::BusinessPhone2),
    Text("OPFContactCopyBusinessState", &R::BusinessState),
    Text("OPFContactCopyBusinessStreetAddress", &R::BusinessStreetAddress),
    Text("OPFContactCopyBusinessTitle", &R::BusinessTitle),
    Text("OPFContactCopyBusinessZip", &R::BusinessZip),
    Text("OPFMessageCopyCategoryList", &R::Categories, ContactValue::CategoryList),
    Text("OPFContactCopyCellPhone", &R::CellPhone),
    Text("OPFContactCopyChildren", &R::Children, ContactValue::FirstChildText),
    Text("OPFContactCopyCommonName", &R::CommonName),
    Number("OPFContactCopyContactImage", &R::ContactImage),
    Text("OPFContactCopyCustom1Data", &R::Custom1Data),
    Text("OPFContactCopyCustom2Data", &R::Custom2Data),
    Text("OPFContactCopyCustom3Data", &R::Custom3Data),
    Text("OPFContactCopyCustom4Data", &R::Custom4Data),
    Text("OPFContactCopyCustomPhone1", &R::CustomPhone1),
    Text("OPFContactCopyCustomPhone2", &R::CustomPhone2),
    Text("OPFContactCopyCustomPhone3", &R::CustomPhone3),
    Text("OPFContactCopyCustomPhone4", &R::CustomPhone4),
    Text("OPFContactCopyDefaultEmailAddress", &R::DefaultEmailAddress,
         ContactValue::DefaultAddress),
    Text("OPFContactCopyDefaultIMAddress", &R::DefaultIMAddress, ContactValue::FirstAddress),
    Text("OPFContactCopyDisplayName", &R::DisplayName),
    Special("OPFContactCopyEmailAddressList", ContactValue::EmailAddressList),
    Text("OPFContactCopyFirstName", &R::FirstName),
    Text("OPFContactCopyHomeCity", &R::HomeCity),
    Text("OPFContactCopyHomeCountry", &R::HomeCountry),
    Text("OPFContactCopyHomeFax", &R::HomeFax),
    Text("OPFContactCopyHomePhone", &R::HomePhone),
    Text("OPFContactCopyHomePhone2", &R::HomePhone2),
    Text("OPFContactCopyHomeState", &R::HomeState),
    Text("OPFContactCopyHomeStreetAddress", &R::HomeStreetAddress),
    Text("OPFContactCopyHomeWebPage", &R::HomeWebPage),
    Text("OPFContactCopyHomeZip", &R::HomeZip),
    Text("OPFContactCopyInterests", &R::Interests),
    Text("OPFContactCopyLastName", &R::LastName),
    Text("OPFContactCopyMiddleName", &R::MiddleName),
    Text("OPFContactCopyNickName", &R::NickName),
    TextWithLength("OPFContactCopyNotes", &R::Notes, &R::NotesLength),
    TextWithLength("OPFContactCopyNotesPlain", &R::NotesPlain, &R::NotesPlainLength),
    Text("OPFContactCopyPager", &R::Pager),
    Text("OPFContactCopySetNameSuffix", &R::NameSuffix),
    Text("OPFContactCopySpousesName", &R::SpousesName),
    Text("OPFContactMainPhone", &R::MainPhone),
};
// Pins the contact table at 58 rows, so adding or removing a row means changing this count as
// well.
static_assert(sizeof kContactElements / sizeof kContactElements[0] == 58);

// Group elements; every other element is skipped without descending.
constexpr ContactElement kGroupElements[] = {
    Text("OPFGroupCopyDisplayName", &R::GroupDisplayName),
    Date("OPFGroupCopyDueDateTime", &R::ModDate),
    Special("OPFGroupCopyMemberList", ContactValue::MemberList),
    TextWithLength("OPFGroupCopyNotes", &R::Notes, &R::NotesLength),
    TextWithLength("OPFGroupCopyNotesPlain", &R::NotesPlain, &R::NotesPlainLength),
};

// The default mark is the exact text "1"; an absent attribute counts as empty.
bool IsDefaultAddress(const TiXmlElement* address) {
    // Attribute gives null when the attribute is absent, so strcmp is reached only for a present
    // mark; "01" or "1 " are not the default.
    const char* mark = address->Attribute("OPFContactEmailAddressIsDefault");
    return mark && std::strcmp(mark, "1") == 0;
}

// Addresses are copied byte for byte, without a code-page round trip.
void StoreAddress(const TiXmlElement* address, char** field) {
    // The address attribute's value goes into the field through StoreText as it stands.
    StoreText(field, address->Attribute("OPFContactEmailAddressAddress"));
}

// Children go into slots by their place in the list, five places at most. Place 0 fills
// EmailAddress1 only when marked default and still empty; places 1 to 4 go to EmailAddress2,
// EmailAddress3, EmailAddressWork and EmailAddressHome. With seven children and an unmarked first,
// the first is dropped, the second to fifth fill the four other slots, and the sixth and seventh
// are ignored.
void ReadEmailAddressList(OlmContactRecord& record, const TiXmlElement* list) {
    // kSlots[0] is never read through the array, because place 0 is handled apart from the others.
    char* OlmContactRecord::*const kSlots[] = {&R::EmailAddress1, &R::EmailAddress2,
                                               &R::EmailAddress3, &R::EmailAddressWork,
                                               &R::EmailAddressHome};
    int position = 0;
    // The place advances for a skipped first child too, so a slot always follows the child's place
    // and not the count of stored addresses.
    for (const TiXmlElement* child = list->FirstChildElement(); child && position < 5;
         child = child->NextSiblingElement(), ++position) {
        if (position == 0) {
            // Only a first address marked default counts, and only the first one that reaches
            // the field.
            if (IsDefaultAddress(child) && !record.EmailAddress1)
                StoreAddress(child, &record.EmailAddress1);
        } else {
            StoreAddress(child, &(record.*kSlots[position]));
        }
    }
}

// Clears the list and the left-out count on each call, so a second member-list element replaces
// the first. The one scratch member is reused for every child, and push_back stores a copy of it.
void ReadMemberList(COlmItemReader& reader, const TiXmlElement* list) {
    reader.m_GroupMembers.clear();
    reader.m_nGroupMembersLeftOut = 0;
    OlmGroupMember& member = reader.m_ScratchMember;
    for (const TiXmlElement* child = list->FirstChildElement(); child;
         child = child->NextSiblingElement()) {
        // Once kMaxGroupMembers are stored, the loop keeps going only to count the rest, which are
        // not stored.
        if (reader.m_GroupMembers.size() == kMaxGroupMembers) {
            ++reader.m_nGroupMembersLeftOut;
            continue;
        }
        // Every field is cleared first, so a child without an attribute does not inherit the
        // previous child's value.
        member.Address.clear();
        member.AddressType.clear();
        member.Spare.clear();
        member.Name.clear();
        if (const char* address = child->Attribute("OPFContactEmailAddressAddress"))
            member.Address = COlmItemReader::Utf8ToCString(address);
        if (const char* name = child->Attribute("OPFContactEmailAddressName"))
            member.Name = COlmItemReader::Utf8ToCString(name);
        const char* type = child->Attribute("OPFContactEmailAddressType");
        // Only a type whose number reads as 0 is marked SMTP; any other type, or none, leaves
        // AddressType empty.
        if (type && ReadNumber(type) == 0)
            member.AddressType = u"SMTP";
        reader.m_GroupMembers.push_back(member);
    }
    // The record points at the reader's own vector, so the list is good only while the reader
    // holds it and until the next member list clears it.
    reader.m_ContactRecord.GroupMembers = &reader.m_GroupMembers;
}

// Writes one matched element into the reader's contact record by its row's kind, through the row's
// member pointers.
void ApplyContactElement(COlmItemReader& reader, const ContactElement& entry,
                         const TiXmlElement* element) {
    OlmContactRecord& record = reader.m_ContactRecord;
    switch (entry.value) {
    case ContactValue::Text:
        CopyElementText(element, &(record.*entry.text));
        break;
    case ContactValue::TextWithLength:
        CopyElementText(element, &(record.*entry.text), &(record.*entry.length));
        break;
    case ContactValue::Number:
        CopyElementNumber(element, &(record.*entry.number));
        break;
    case ContactValue::Date:
        CopyElementDate(element, &(record.*entry.date));
        break;
    case ContactValue::CategoryList:
        StoreCategoryList(element, &(record.*entry.text));
        break;
    // Only the first child's text is kept; any later children are ignored.
    case ContactValue::FirstChildText:
        if (const TiXmlElement* first = element->FirstChildElement())
            CopyElementText(first, &(record.*entry.text));
        break;
    // Only the first child is looked at: a default mark on a later child leaves the field
    // untouched.
    case ContactValue::DefaultAddress:
        if (const TiXmlElement* first = element->FirstChildElement())
            if (IsDefaultAddress(first))
                StoreAddress(first, &(record.*entry.text));
        break;
    case ContactValue::FirstAddress:
        if (const TiXmlElement* first = element->FirstChildElement())
            StoreAddress(first, &(record.*entry.text));
        break;
    case ContactValue::EmailAddressList:
        ReadEmailAddressList(record, element);
        break;
    // When memory runs out partway, the members pushed before the failure stay and the record
    // still points at the vector, so the group keeps a shorter list rather than none.
    case ContactValue::MemberList:
        try {
            ReadMemberList(reader, element);
        } catch (const std::bad_alloc&) {
            // The members read so far stay; the list is still set.
            reader.m_ContactRecord.GroupMembers = &reader.m_GroupMembers;
        }
        break;
    }
}

} // namespace

// Walks the direct children: an element with a row is applied and not entered, and any other
// element is searched in turn, so known fields are found inside wrapper elements at any depth.
// Always returns 1.
int COlmItemReader::ReadContactItem(const TiXmlElement* contact) {
    // Recursion depth is bounded by the document's nesting (kMaxXmlElementDepth).
    for (const TiXmlElement* element = contact->FirstChildElement(); element;
         element = element->NextSiblingElement()) {
        // FindElementRow is given the table and the element's name; a row it returns is applied by
        // its kind.
        if (const ContactElement* entry = FindElementRow(kContactElements, element->Value()))
            ApplyContactElement(*this, *entry, element);
        else
            ReadContactItem(element);
    }
    return 1;
}

// Looks only at the group's direct children and skips unknown ones without entering them. The due
// date goes into ModDate, and group notes use the same Notes fields as a contact. Always returns
// 1.
int COlmItemReader::ReadGroupItem(const TiXmlElement* group) {
    for (const TiXmlElement* element = group->FirstChildElement(); element;
         element = element->NextSiblingElement()) {
        if (const ContactElement* entry = FindElementRow(kGroupElements, element->Value()))
            ApplyContactElement(*this, *entry, element);
    }
    return 1;
}
