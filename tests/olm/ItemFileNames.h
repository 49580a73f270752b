// The folder listing's tests on a member name (case-sensitive substrings), for the tests and the
// bench, which run without the application's library: which member is an item file, and which
// kind of items it holds. "Contacts.xml" and "Groups.xml" count only after the name's first byte.
#pragma once

#include <string>
#include <string_view>

enum class ItemFile { Email, Notes, Contacts, Groups, Skip };

inline ItemFile ClassifyItemFile(std::string_view name) {
    constexpr auto npos = std::string_view::npos;
    if (name.find(".xml") == npos || name.find("com.microsoft.__Attachments") != npos)
        return ItemFile::Skip;
    const std::size_t contacts = name.find("Contacts.xml");
    if (contacts != npos && contacts > 0)
        return ItemFile::Contacts;
    const std::size_t groups = name.find("Groups.xml");
    if (groups != npos && groups > 0)
        return ItemFile::Groups;
    if (name.find("Notes.xml") != npos)
        return ItemFile::Notes;
    return ItemFile::Email;
}

// An entry name holds one stored byte per code unit.
inline ItemFile ClassifyItemFile(std::u16string_view name) {
    return ClassifyItemFile(std::string(name.begin(), name.end()));
}
