// The listing's decision on a member name, in one answer for the tests and the bench: whether the
// member is an item file the listing reads, and which kind of items it holds. The rules are the
// program's own (olm/OlmMemberNameRules.h).
#pragma once

#include "olm/OlmMemberNameRules.h"

#include <string>
#include <string_view>

enum class ItemFile { Email, Notes, Contacts, Groups, Skip };

inline ItemFile ClassifyItemFile(std::u16string_view name) {
    if (ClassifyListingEntry(name) != ListingEntryClass::ItemFile)
        return ItemFile::Skip;
    switch (ItemFileKindOfName(name)) {
    case ItemFileKind::Contacts:
        return ItemFile::Contacts;
    case ItemFileKind::Groups:
        return ItemFile::Groups;
    case ItemFileKind::Notes:
        return ItemFile::Notes;
    case ItemFileKind::Mail:
        break;
    }
    return ItemFile::Email;
}

// An entry name holds one stored byte per code unit.
inline ItemFile ClassifyItemFile(std::string_view name) {
    std::u16string units(name.size(), u'\0');
    for (std::size_t i = 0; i < name.size(); ++i)
        units[i] = static_cast<unsigned char>(name[i]);
    return ClassifyItemFile(units);
}
