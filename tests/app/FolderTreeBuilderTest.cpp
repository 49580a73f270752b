#include "app/FolderTreeBuilder.h"

#include "tests/app/RecordingTreeSink.h"
#include "tests/support/ArchiveWriter.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <iterator>
#include <string>
#include <vector>

namespace {

std::vector<OlmArchiveEntry> Entries(std::initializer_list<OlmEntryName> names) {
    std::vector<OlmArchiveEntry> entries;
    for (const OlmEntryName& name : names) {
        OlmArchiveEntry entry;
        entry.Name = name;
        entries.push_back(entry);
    }
    return entries;
}

std::vector<std::string> Build(const std::vector<OlmArchiveEntry>& entries) {
    CRecordingTreeSink sink;
    CFolderTreeBuilder builder(sink);
    builder.AddRoot(u"/data/mail.olm");
    builder.AddFolderEntries(entries, [] { return true; });
    return sink.Lines();
}

TEST(FolderTreeBuilderTest, FolderImagesByWholeNameIgnoringCase) {
    const std::pair<const char16_t*, int> cases[] = {
        {u"Junk E-mail", 14},
        {u"Inbox", 3},
        {u"INBOX", 3},
        {u"inbox", 3},
        {u"Inbox2", 10},
        {u"Outbox", 6},
        {u"RSS Feeds", 17},
        {u"Sent Items", 7},
        {u"Drafts", 2},
        {u"Deleted Items", 16},
        {u"Large Mail", 15},
        {u"Unread Mail", 15},
        {u"Categorized Mail", 15},
        {u"Search Folders", 15},
        {u"search", 15},
        {u"Calendar", 1},
        {u"Tasks", 8},
        {u"Journal", 4},
        {u"Notes", 5},
        {u"Contacts", 11},
        {u"Junk Email", 10},
        {u"Local", 10},
        {u"", 10},
    };
    for (const auto& [name, image] : cases)
        EXPECT_EQ(FolderImageForName(name), image) << std::string(name, name + 3);
}

TEST(FolderTreeBuilderTest, WhichNamesAreFolders) {
    EXPECT_TRUE(IsFolderEntryName(u"Local/Inbox/"));
    EXPECT_TRUE(IsFolderEntryName(u"Local/a.XML/"));
    EXPECT_TRUE(IsFolderEntryName(u"Local/com.microsoft.__attachments/"));
    EXPECT_FALSE(IsFolderEntryName(u"_rels/.rels"));
    EXPECT_FALSE(IsFolderEntryName(u"x.relsy/"));
    EXPECT_FALSE(IsFolderEntryName(u"Local/Inbox/message_1.xml"));
    EXPECT_FALSE(IsFolderEntryName(u"Local/a.xmlfolder/"));
    EXPECT_FALSE(IsFolderEntryName(u"Local/Inbox/com.microsoft.__Attachments/"));
    // The ending looked at first, and names around its length.
    EXPECT_FALSE(IsFolderEntryName(u".xml"));
    EXPECT_FALSE(IsFolderEntryName(u"a.xml"));
    EXPECT_TRUE(IsFolderEntryName(u"xml"));
    EXPECT_TRUE(IsFolderEntryName(u"Local/a.XML"));
    EXPECT_FALSE(IsFolderEntryName(u"Local/.xml/.rels"));
}

TEST(FolderTreeBuilderTest, EachFolderCarriesTheIndexOfItsOwnEntry) {
    EXPECT_EQ(Build(Entries({u"Local/", u"Local/Inbox/", u"Local/Inbox/message_1.xml"})),
              (std::vector<std::string>{"root /data/mail.olm", "  Local image=10 data=0",
                                        "    Inbox image=3 data=1"}));
}

TEST(FolderTreeBuilderTest, MissingParentsTakeTheIndexOfTheDeeperEntry) {
    EXPECT_EQ(
        Build(Entries({u"Local/Sub/", u"Local/", u"Other/Deep/Deeper/"})),
        (std::vector<std::string>{"root /data/mail.olm", "  Local image=10 data=0",
                                  "    Sub image=10 data=0", "  Other image=10 data=2",
                                  "    Deep image=10 data=2", "      Deeper image=10 data=2"}));
}

TEST(FolderTreeBuilderTest, SkippedNamesAndEmptyComponentsAddNothing) {
    EXPECT_EQ(Build(Entries({u"NoSlash", u"_rels/.rels", u"A/com.microsoft.__Attachments/",
                             u"A/x.xml", u"//", u"/Lead//Gap/"})),
              (std::vector<std::string>{"root /data/mail.olm", "  Lead image=10 data=5",
                                        "    Gap image=10 data=5"}));
}

TEST(FolderTreeBuilderTest, FoldersDifferingInCaseAreSeparateItems) {
    EXPECT_EQ(Build(Entries({u"Inbox/", u"inbox/", u"Inbox/"})),
              (std::vector<std::string>{"root /data/mail.olm", "  Inbox image=3 data=0",
                                        "  inbox image=3 data=1"}));
}

// Names as the Mac's export stores them: UTF-8 bytes, each kept as one code unit. A folder's label
// reads its name as UTF-8 where its bytes are UTF-8, and shows the bytes one by one where they are
// not (a Latin-1 zipper's "Caf\xE9"), each path component by itself, so a folder reads the same
// whichever member made it. Folders are still told apart by their bytes: a Latin-1 and a UTF-8
// name that read alike stay two folders, each with its own entry.
TEST(FolderTreeBuilderTest, LabelsReadNamesAsUtf8WhereTheirBytesAreUtf8) {
    const std::string german = "Entw\xC3\xBC"
                               "rfe";
    const std::string japanese = "\xE5\x8F\x97\xE4\xBF\xA1\xE3\x83\x88\xE3\x83\xAC\xE3\x82\xA4";
    const std::string hebrew = "\xD7\xAA\xD7\x99\xD7\xA7\xD7\x99\xD7\x99\xD7\x94 "
                               "\xD7\x91\xD7\xA2\xD7\x91\xD7\xA8\xD7\x99\xD7\xAA";
    CRecordingTreeSink sink;
    CFolderTreeBuilder builder(sink);
    builder.AddRoot(u"r");
    const std::string names[] = {
        "Local/" + german + "/Caf\xE9/", "Local/" + german + "/", "Local/" + japanese + "/",
        "Local/" + hebrew + "/",         "Local/\xC3\xA9/",       "Local/\xE9/"};
    for (std::size_t i = 0; i < std::size(names); ++i)
        builder.AddFolderPath(WidenedName(names[i]), i);

    std::vector<std::u16string> paths;
    std::vector<std::uint32_t> data;
    for (std::size_t i = 1; i < sink.m_Folders.size(); ++i) {
        paths.push_back(sink.PathOf(i + 1));
        data.push_back(sink.m_Folders[i].data);
    }
    EXPECT_EQ(paths, (std::vector<std::u16string>{u"Local", u"Local/Entw\u00FCrfe",
                                                  u"Local/Entw\u00FCrfe/Caf\u00E9",
                                                  u"Local/\u53D7\u4FE1\u30C8\u30EC\u30A4",
                                                  u"Local/\u05EA\u05D9\u05E7\u05D9\u05D9\u05D4 "
                                                  u"\u05D1\u05E2\u05D1\u05E8\u05D9\u05EA",
                                                  u"Local/\u00E9", u"Local/\u00E9"}));
    EXPECT_EQ(data, (std::vector<std::uint32_t>{0, 0, 0, 2, 3, 4, 5}));
}

TEST(FolderTreeBuilderTest, ParentIsExpandedAfterEachInsert) {
    CRecordingTreeSink sink;
    CFolderTreeBuilder builder(sink);
    builder.AddRoot(u"r");
    builder.AddFolderPath(u"A/B/", 7);
    EXPECT_EQ(sink.ExpandedTexts(), (std::vector<std::string>{"r", "A"}));
}

std::u16string Repeated(const std::u16string& part, std::size_t times) {
    std::u16string text;
    text.reserve(part.size() * times);
    for (std::size_t i = 0; i < times; ++i)
        text += part;
    return text;
}

// Takes items without keeping them: only how many came.
class CCountingSink : public IFolderTreeSink {
  public:
    Item InsertRoot(const std::u16string&) override { return Next(); }
    Item InsertFolder(Item, const std::u16string&, int, std::uint32_t) override { return Next(); }
    void Expand(Item) override { ++expands; }
    std::size_t items = 0;
    std::size_t expands = 0;

  private:
    Item Next() { return reinterpret_cast<Item>(++items); }
};

TEST(FolderTreeBuilderTest, AMillionNestedFoldersAreMadeAndReleasedWithoutRecursion) {
    CCountingSink sink;
    {
        CFolderTreeBuilder builder(sink);
        builder.AddRoot(u"r");
        builder.AddFolderPath(Repeated(u"a/", 1000000), 1);
        // Released here: a record per folder holding its children would go a million calls deep.
    }
    EXPECT_EQ(sink.items, 1000001u);
    EXPECT_LT(sink.expands, CFolderTreeBuilder::kMaxShownFolders);
}

TEST(FolderTreeBuilderTest, FoldersPastTheShownLimitGoBelowClosedFolders) {
    CRecordingTreeSink sink;
    CFolderTreeBuilder builder(sink);
    builder.AddRoot(u"r");
    const std::size_t levels = CFolderTreeBuilder::kMaxShownFolders + 50;
    builder.AddFolderPath(Repeated(u"a/", levels), 1);
    ASSERT_EQ(sink.m_Folders.size(), levels + 1);
    // The root and the folders below it are opened while fewer than the limit are shown.
    EXPECT_EQ(sink.m_Expanded.size(), CFolderTreeBuilder::kMaxShownFolders - 1);
    EXPECT_EQ(sink.m_Expanded.back(), CFolderTreeBuilder::kMaxShownFolders - 1);
    // Siblings below an open folder are all shown, past the limit too.
    for (int i = 0; i < 20; ++i)
        builder.AddFolderPath(u"b" + Repeated(u"x", i) + u"/", 2);
    EXPECT_EQ(sink.m_Expanded.size(), CFolderTreeBuilder::kMaxShownFolders - 1 + 20);
    EXPECT_EQ(sink.m_Expanded.back(), 1u);
}

TEST(FolderTreeBuilderTest, ManySiblingsAreFoundByText) {
    CRecordingTreeSink sink;
    CFolderTreeBuilder builder(sink);
    builder.AddRoot(u"r");
    for (int round = 0; round < 2; ++round) {
        for (int i = 0; i < 40; ++i)
            builder.AddFolderPath(u"L/F" + Repeated(u"x", i) + u"/S/", round * 100 + i);
    }
    ASSERT_EQ(sink.m_Folders.size(), 2u + 2 * 40);
    // The second round found every folder of the first: each keeps the index it was made with.
    EXPECT_EQ(sink.m_Folders.back().data, 39u);
}

TEST(FolderTreeBuilderTest, WithoutARootNothingIsAdded) {
    CRecordingTreeSink sink;
    CFolderTreeBuilder builder(sink);
    EXPECT_EQ(builder.AddFolderPath(u"A/B/", 7), 1);
    EXPECT_TRUE(sink.Lines().empty());
}

TEST(FolderTreeBuilderTest, StopsWhenTheRunningFlagReadsZero) {
    CRecordingTreeSink sink;
    CFolderTreeBuilder builder(sink);
    builder.AddRoot(u"r");
    int polls = 0;
    const auto entries = Entries({u"A/", u"B/", u"C/", u"D/"});
    // The flag is cleared while the second entry is being added.
    const std::size_t walked = builder.AddFolderEntries(entries, [&] { return ++polls <= 2; });
    EXPECT_EQ(walked, 2u);
    EXPECT_EQ(sink.Lines(),
              (std::vector<std::string>{"root r", "  A image=10 data=0", "  B image=10 data=1"}));
}

} // namespace
