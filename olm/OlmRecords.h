// The item records that carry one e-mail, note, contact or contact group from the item XML to the
// rest of the program. They are plain data: the item reader keeps one scratch instance of each,
// zero-fills it before every item, fills it from the XML and releases what it owns after use
// (COlmItemReader::FreeMailRecord / FreeContactRecord). No record is allocated per item.
//
// Field conventions:
// - text: a separately allocated (malloc family), NUL-terminated byte string owned by the record,
//   or null. It holds the XML's UTF-8 bytes exactly (address and category lists pass through the
//   ANSI code page and back, which keeps every byte).
// - date: a separately allocated FILETIME owned by the record, or null. It carries the clock values
//   written in the XML (no zone shift). A date the XML gives but that cannot be read stays null.
// - number: signed 32-bit; lengths: byte length of the text beside them, without terminator.
// - borrowed: points into the parsed XML document; valid until the document is cleared.
#pragma once

#include "platform/DateTime.h"

#include <cstdint>
#include <string>
#include <type_traits>
#include <vector>

// One attachment of an e-mail. Copies in COlmItemReader::m_Attachments share the borrowed
// pointers and the URL allocation with the scratch record; FreeMailRecord releases each URL once.
struct OlmAttachmentRecord {
    const char* Name;        // borrowed: attribute "OPFAttachmentName"
    const char* ContentType; // borrowed: attribute "OPFAttachmentContentType"
    const char* ContentID;   // borrowed: attribute "OPFAttachmentContentID"
    char* URL;               // owned: attribute "OPFAttachmentURL", the archive member's path
};

// One e-mail (ReadMailItem) or one note (ReadNoteItem).
struct OlmMailRecord {
    FILETIME* CreationDate;     // note: OPFNoteCopyCreationDate
    FILETIME* ModDate;          // e-mail: OPFMessageCopyModDate; note: OPFNoteCopyModDate
    FILETIME* ReceivedTime;     // e-mail: OPFMessageCopyReceivedTime
    FILETIME* ReminderDateTime; // e-mail: OPFMessageCopyReminderDateTime
    char* PlainBody;            // e-mail: OPFMessageCopyBody; note: OPFNoteCopyNonHTMLText
    std::uint64_t PlainBodyLength;
    char* CCAddresses;         // address list: name<address>,name<address>
    char* BCCAddresses;        // address list
    std::int32_t HtmlCodePage; // filled by nothing here; the message writer stores 1252 for 0
    char* HtmlBody;            // e-mail: OPFMessageCopyHTMLBody; note: OPFNoteCopyText
    std::uint64_t HtmlBodyLength;
    char* InReplyTo;       // e-mail: OPFMessageCopyInReplyTo
    char* MessageID;       // e-mail: OPFMessageCopyMessageID
    char* SpareText;       // filled by nothing; released like the others
    std::int32_t Priority; // e-mail: OPFMessageGetPriority (4 low, 2 high)
    char* ThreadTopic;     // e-mail: OPFMessageCopyThreadTopic
    char* Subject;         // e-mail: OPFMessageCopySubject; note: OPFNoteCopyTitle
    std::int32_t IsRead;   // e-mail: OPFMessageGetIsRead
    char* FromAddresses;   // address list
    FILETIME* SentTime;    // e-mail: OPFMessageCopySentTime
    char* ToAddresses;     // address list
    // Points to COlmItemReader::m_Attachments when the e-mail has an attachment list element (also
    // an empty one), else null.
    std::vector<OlmAttachmentRecord>* Attachments;
    std::int32_t FlagStatus; // e-mail: OPFMessageCopyGetFlagStatus
    char* Categories;        // category list: name,name
};

// One member of a contact group. Unlike the other records it owns its strings by value.
struct OlmGroupMember {
    std::u16string Name;        // attribute "OPFContactEmailAddressName", decoded
    std::u16string AddressType; // "SMTP" when "OPFContactEmailAddressType" reads as 0, else empty
    std::u16string Address;     // attribute "OPFContactEmailAddressAddress", decoded
    std::u16string Spare;       // always empty
};

// One contact (ReadContactItem) or one contact group (ReadGroupItem). Fields the contact details
// show but that no element fills (AssistantName, CallbackPhone, ...) stay null; they are kept so
// the details list can name them.
struct OlmContactRecord {
    char* EmailAddress1; // first address of the list, only when marked default
    char* EmailAddress2;
    char* EmailAddress3;
    char* EmailAddressHome; // fifth address of the list
    char* EmailAddressWork; // fourth address of the list
    char* AssistantName;    // filled by nothing
    char* AssistantPhone;
    FILETIME* Birthday;
    char* BusinessCity;
    char* BusinessCountry;
    char* BusinessFax;
    char* BusinessHomePage;
    char* BusinessPhone;
    char* BusinessPhone2;
    char* BusinessZip;
    char* BusinessState;
    char* BusinessStreetAddress;
    char* CallbackPhone;    // filled by nothing
    char* CarPhone;         // filled by nothing
    char* CompanyMainPhone; // filled by nothing
    char* BusinessCompany;
    char* BusinessDepartment;
    char* DisplayName;
    char* FirstName;
    char* InternetFreeBusyAddress; // filled by nothing
    char* CommonName;
    std::int32_t ContactImage;
    std::int32_t Age;
    char* Interests;
    char* HomeCity;
    char* HomeCountry;
    char* HomeFax;
    char* HomePhone;
    char* HomePhone2;
    char* HomeZip;
    char* HomeState;
    char* HomeStreetAddress;
    char* IsdnPhone; // filled by nothing
    char* BusinessTitle;
    char* ManagerName; // filled by nothing
    char* MiddleName;
    char* CellPhone;
    char* NickName;
    char* BusinessOffice;
    char* OtherCity;       // filled by nothing
    char* OtherCountry;    // filled by nothing
    char* OtherPhone;      // filled by nothing
    char* OtherPostalCode; // filled by nothing
    char* OtherState;      // filled by nothing
    char* OtherStreet;     // filled by nothing
    char* Pager;
    char* HomeWebPage;
    char* PrimaryFax; // filled by nothing
    char* MainPhone;
    char* Profession; // filled by nothing
    char* RadioPhone; // filled by nothing
    char* SpousesName;
    char* NameSuffix;
    char* LastName;
    char* TelexNumber; // filled by nothing
    char* DefaultEmailAddress;
    char* TtyTddPhone; // filled by nothing
    char* DefaultIMAddress;
    FILETIME* Anniversary;
    FILETIME* ModDate; // contact: OPFContactCopyModDate; group: OPFGroupCopyDueDateTime
    char* Children;
    char* Custom1Data;
    char* Custom2Data;
    char* Custom3Data;
    char* Custom4Data;
    char* AddPicture; // the picture's text as the XML holds it, not decoded
    std::uint32_t AddPictureLength;
    char* AstrologySign;
    char* BloodType;
    char* Categories; // category list
    char* CustomPhone1;
    char* CustomPhone2;
    char* CustomPhone3;
    char* CustomPhone4;
    char* Notes; // contact: OPFContactCopyNotes; group: OPFGroupCopyNotes
    std::uint32_t NotesLength;
    char* NotesPlain; // contact: OPFContactCopyNotesPlain; group: OPFGroupCopyNotesPlain
    std::uint32_t NotesPlainLength;
    // Points to COlmItemReader::m_GroupMembers when the group has a member list element, else null.
    std::vector<OlmGroupMember>* GroupMembers;
    char* GroupDisplayName; // group: OPFGroupCopyDisplayName
};

// The records are zero-filled with memset and copied bytewise; keep them plain.
static_assert(std::is_trivial_v<OlmAttachmentRecord> &&
              std::is_standard_layout_v<OlmAttachmentRecord>);
static_assert(std::is_trivial_v<OlmMailRecord> && std::is_standard_layout_v<OlmMailRecord>);
static_assert(std::is_trivial_v<OlmContactRecord> && std::is_standard_layout_v<OlmContactRecord>);
