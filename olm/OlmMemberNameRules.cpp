#include "olm/OlmMemberNameRules.h"

#include "platform/TextConv.h"

namespace {

// The first occurrence lies after the name's first character.
bool OccursAfterFirst(std::u16string_view name, std::u16string_view part) {
    const auto position = name.find(part);
    return position != std::u16string_view::npos && position > 0;
}

} // namespace

bool IsItemFileName(std::u16string_view name) {
    return Contains(name, kItemFileMark);
}

bool IsFolderEntryName(std::u16string_view name) {
    // Item files are by far the most names of an archive, and nearly all of them end in ".xml":
    // that costs one comparison instead of a search through the name (an archive of 200,000
    // members is walked before its last folder reaches the tree).
    if (name.size() >= kItemFileMark.size() &&
        name.substr(name.size() - kItemFileMark.size()) == kItemFileMark)
        return false;
    return !IsItemFileName(name) && !Contains(name, kAttachmentsMark) &&
           !Contains(name, kRelationshipsMark);
}

ListingEntryClass ClassifyListingEntry(std::u16string_view name) {
    if (Contains(name, kAttachmentsMark))
        return ListingEntryClass::PassedOver;
    const bool itemFile = IsItemFileName(name);
    if (!itemFile && (Contains(name, kAddressBookMark) || Contains(name, kNotesMark)))
        return ListingEntryClass::PassedOver;
    return itemFile ? ListingEntryClass::ItemFile : ListingEntryClass::End;
}

ItemFileKind ItemFileKindOfName(std::u16string_view name) {
    if (OccursAfterFirst(name, kContactsFileMark))
        return ItemFileKind::Contacts;
    if (OccursAfterFirst(name, kGroupsFileMark))
        return ItemFileKind::Groups;
    if (Contains(name, kNotesFileMark))
        return ItemFileKind::Notes;
    return ItemFileKind::Mail;
}
