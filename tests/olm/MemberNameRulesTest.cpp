// What a member is by its name: each row gives one name and every decision the rules take on it,
// so the rules are seen side by side (a folder to the tree can be passed over by a listing, an
// item file holds mail unless its name says otherwise).
#include "olm/OlmMemberNameRules.h"

#include "platform/TextConv.h"

#include <gtest/gtest.h>

namespace {

struct NameCase {
    const char16_t* name;
    bool folder;              // a folder of the tree
    bool itemFile;            // read as an item file when a row points at it
    ListingEntryClass listed; // to the listing of the folder before it
    ItemFileKind kind;        // what an item file holds (Mail where the name is no item file)
};

constexpr auto kPassedOver = ListingEntryClass::PassedOver;
constexpr auto kItemFile = ListingEntryClass::ItemFile;
constexpr auto kEnd = ListingEntryClass::End;
constexpr auto kMail = ItemFileKind::Mail;

const NameCase kNameCases[] = {
    // Folders, which end the listing of the folder before them.
    {u"Local/", true, false, kEnd, kMail},
    {u"Local/Inbox/", true, false, kEnd, kMail},
    {u"Accounts/a@example.com/Inbox/", true, false, kEnd, kMail},
    {u"xml", true, false, kEnd, kMail},
    // Letter case counts in every test.
    {u"Local/a.XML/", true, false, kEnd, kMail},
    {u"Local/a.XML", true, false, kEnd, kMail},
    {u"Local/notes/", true, false, kEnd, kMail},
    {u"Local/com.microsoft.__attachments/", true, false, kEnd, kMail},
    // The folders of contacts and notes are folders of the tree, but a listing goes past them.
    {u"Local/Address Book/", true, false, kPassedOver, kMail},
    {u"Local/Notes/", true, false, kPassedOver, kMail},
    // Attachments: never a folder, never listed, whatever else the name holds.
    {u"Local/Inbox/com.microsoft.__Attachments/", false, false, kPassedOver, kMail},
    {u"Local/Inbox/com.microsoft.__Attachments/report.pdf", false, false, kPassedOver, kMail},
    {u"Local/Inbox/com.microsoft.__Attachments/a.xml", false, true, kPassedOver, kMail},
    // Package relationships.
    {u"_rels/.rels", false, false, kEnd, kMail},
    {u"x.relsy/", false, false, kEnd, kMail},
    {u"Local/.xml/.rels", false, true, kItemFile, kMail},
    // Item files: ".xml" anywhere in the name, at its end or not.
    {u".xml", false, true, kItemFile, kMail},
    {u"a.xml", false, true, kItemFile, kMail},
    {u"Local/Inbox/message_00000.xml", false, true, kItemFile, kMail},
    {u"Local/a.xmlfolder/", false, true, kItemFile, kMail},
    {u"Local/x.xml.bak", false, true, kItemFile, kMail},
    // Their kind: "Contacts.xml" and "Groups.xml" only after the name's first character,
    // "Notes.xml" anywhere.
    {u"Local/Address Book/Contacts.xml", false, true, kItemFile, ItemFileKind::Contacts},
    {u"Local/Address Book/Groups.xml", false, true, kItemFile, ItemFileKind::Groups},
    {u"Local/Notes/Notes.xml", false, true, kItemFile, ItemFileKind::Notes},
    {u"Notes.xml", false, true, kItemFile, ItemFileKind::Notes},
    {u"xContacts.xml", false, true, kItemFile, ItemFileKind::Contacts},
    {u"Contacts.xml", false, true, kItemFile, kMail},
    {u"Groups.xml", false, true, kItemFile, kMail},
    {u"Local/x/contacts.xml", false, true, kItemFile, kMail},
    {u"Local/Inbox/Contacts.xml.eml", false, true, kItemFile, ItemFileKind::Contacts},
    // The first test that holds decides: a groups file in a folder named like a notes file.
    {u"Local/Notes.xml/Groups.xml", false, true, kItemFile, ItemFileKind::Groups},
};

TEST(MemberNameRulesTest, DecidesWhatEachMemberIs) {
    for (const NameCase& c : kNameCases) {
        SCOPED_TRACE(Utf16ToUtf8(c.name));
        EXPECT_EQ(IsFolderEntryName(c.name), c.folder);
        EXPECT_EQ(IsItemFileName(c.name), c.itemFile);
        EXPECT_EQ(ClassifyListingEntry(c.name), c.listed);
        if (c.itemFile) {
            EXPECT_EQ(ItemFileKindOfName(c.name), c.kind);
        }
    }
}

} // namespace
