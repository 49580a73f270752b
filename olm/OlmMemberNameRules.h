// What an archive member is, decided from its name alone: the archive has no other word on it.
// Outlook for Mac names each folder by a member of its own ("Local/Inbox/"), an item file (an
// e-mail, or a folder's contacts, groups or notes) by a name holding ".xml", and files an e-mail's
// attachments under a "com.microsoft.__Attachments" folder. Every rule here is a case-sensitive
// search for a part of the name, wherever it stands: the exporter writes each part in one spelling.
// The folder tree, the listing and the preview take their decisions here, and nowhere else.
#pragma once

#include <string_view>

// The parts of a name that the rules look for.
// An item file's name holds this, mostly at its end.
inline constexpr std::u16string_view kItemFileMark = u".xml";
// The folder of an e-mail's attachment files; neither the folder nor its files are items.
inline constexpr std::u16string_view kAttachmentsMark = u"com.microsoft.__Attachments";
// The package's relationship parts ("_rels/.rels"): not folders.
inline constexpr std::u16string_view kRelationshipsMark = u".rels";
// The folders of contacts and notes: a listing goes past their entries to their item files.
inline constexpr std::u16string_view kAddressBookMark = u"Address Book";
inline constexpr std::u16string_view kNotesMark = u"Notes";
// The item files of contacts, groups and notes. The first two count only where they do not
// start the name: a name starting with one of them holds an e-mail.
inline constexpr std::u16string_view kContactsFileMark = u"Contacts.xml";
inline constexpr std::u16string_view kGroupsFileMark = u"Groups.xml";
inline constexpr std::u16string_view kNotesFileMark = u"Notes.xml";

// Whether the member is an item file: kItemFileMark anywhere in its name.
bool IsItemFileName(std::u16string_view name);

// Whether the member stands for a folder: no kItemFileMark, kAttachmentsMark nor
// kRelationshipsMark anywhere in its name.
bool IsFolderEntryName(std::u16string_view name);

// What an entry after a folder's entry is to that folder's listing.
enum class ListingEntryClass {
    PassedOver, // attachments, and the address book's or notes' entries that are no item file
    ItemFile,   // an item file of the folder
    End,        // any other name: the entry of another folder
};
ListingEntryClass ClassifyListingEntry(std::u16string_view name);

// What an item file holds. The first mark found decides, in the order contacts, groups, notes;
// a name with none holds one e-mail.
enum class ItemFileKind { Contacts, Groups, Notes, Mail };
ItemFileKind ItemFileKindOfName(std::u16string_view name);
