#include "app/FolderTreeBuilder.h"

#include "app/Token.h"

#include <string_view>
#include <utility>

namespace {

struct FolderImage {
    const char16_t* name;
    int image;
};

// First match decides; "Search Folders" stands before "Search", which would also match alone.
const FolderImage kFolderImages[] = {
    {u"Junk E-mail", 14},    {u"Inbox", 3},
    {u"Outbox", 6},          {u"RSS Feeds", 17},
    {u"Sent Items", 7},      {u"Drafts", 2},
    {u"Deleted Items", 16},  {u"Large Mail", 15},
    {u"Unread Mail", 15},    {u"Categorized Mail", 15},
    {u"Search Folders", 15}, {u"Search", 15},
    {u"Calendar", 1},        {u"Tasks", 8},
    {u"Journal", 4},         {u"Notes", 5},
    {u"Contacts", 11},
};
constexpr int kOtherFolderImage = 10;

char16_t FoldCase(char16_t c) {
    return (c >= u'A' && c <= u'Z') ? char16_t(c - u'A' + u'a') : c;
}

bool EqualsIgnoringCase(const std::u16string& text, const char16_t* name) {
    std::size_t i = 0;
    for (; name[i] != 0; ++i) {
        if (i >= text.size() || FoldCase(text[i]) != FoldCase(name[i]))
            return false;
    }
    return i == text.size();
}

bool Contains(std::u16string_view text, const char16_t* part) {
    return text.find(part) != std::u16string_view::npos;
}

} // namespace

int FolderImageForName(const std::u16string& name) {
    for (const FolderImage& entry : kFolderImages) {
        if (EqualsIgnoringCase(name, entry.name))
            return entry.image;
    }
    return kOtherFolderImage;
}

bool IsFolderEntryName(std::u16string_view name) {
    // Item files are by far the most names of an archive, and nearly all of them end in ".xml":
    // that costs one comparison instead of a search through the name (an archive of 200,000
    // members is walked before its last folder reaches the tree).
    static constexpr std::u16string_view kItemSuffix = u".xml";
    if (name.size() >= kItemSuffix.size() &&
        name.substr(name.size() - kItemSuffix.size()) == kItemSuffix)
        return false;
    return !Contains(name, u".xml") && !Contains(name, u"com.microsoft.__Attachments") &&
           !Contains(name, u".rels");
}

CFolderTreeBuilder::CFolderTreeBuilder(IFolderTreeSink& sink) : m_sink(sink) {}

CFolderTreeBuilder::~CFolderTreeBuilder() = default;

void CFolderTreeBuilder::AddRoot(const std::u16string& olmPath) {
    auto root = std::make_unique<Node>();
    root->text = olmPath;
    root->item = m_sink.InsertRoot(olmPath);
    m_roots.push_back(std::move(root));
}

CFolderTreeBuilder::Node* CFolderTreeBuilder::FindChildItem(const std::u16string& text,
                                                            Node* parent) {
    const auto found = parent->byText.find(text);
    return found == parent->byText.end() ? nullptr : found->second;
}

int CFolderTreeBuilder::AddFolderPath(std::u16string name, std::uint64_t index) {
    if (m_roots.empty())
        return 1;
    Node* parent = m_roots.front().get();
    CToken token(std::move(name));
    token.SetDelimiter(u"/");
    while (token.HasMoreTokens(false)) {
        std::u16string component = token.NextToken();
        if (Node* existing = FindChildItem(component, parent)) {
            parent = existing;
            continue;
        }
        if (component.empty())
            continue;
        auto node = std::make_unique<Node>();
        node->item = m_sink.InsertFolder(parent->item, component, FolderImageForName(component),
                                         static_cast<std::uint32_t>(index));
        node->text = std::move(component);
        m_sink.Expand(parent->item);
        Node* child = node.get();
        parent->byText.emplace(child->text, child);
        parent->children.push_back(std::move(node));
        parent = child;
    }
    return 1;
}

std::size_t CFolderTreeBuilder::AddFolderEntries(const std::vector<OlmArchiveEntry>& entries,
                                                 const std::function<bool()>& isRunning) {
    std::size_t i = 0;
    for (; i < entries.size(); ++i) {
        if (!isRunning())
            break;
        if (IsFolderEntryName(entries[i].Name))
            AddFolderPath(entries[i].Name.str(), i);
    }
    return i;
}

namespace {

IFolderTreeSink::Item ItemAt(std::size_t position) {
    return reinterpret_cast<IFolderTreeSink::Item>(position);
}

std::size_t PositionOf(IFolderTreeSink::Item item) {
    return reinterpret_cast<std::size_t>(item);
}

} // namespace

IFolderTreeSink::Item CFolderTreeList::InsertRoot(const std::u16string& text) {
    Folder root;
    root.text = text;
    m_Folders.push_back(std::move(root));
    return ItemAt(m_Folders.size());
}

IFolderTreeSink::Item CFolderTreeList::InsertFolder(Item parent, const std::u16string& text,
                                                    int image, std::uint32_t data) {
    const std::size_t parentPosition = PositionOf(parent);
    Folder folder;
    folder.text = text;
    folder.image = image;
    folder.data = data;
    folder.parent = parentPosition;
    if (parentPosition > 0 && parentPosition <= m_Folders.size()) {
        const Folder& up = m_Folders[parentPosition - 1];
        folder.depth = up.depth + 1;
        folder.path = up.depth == 0 ? text : up.path + u"/" + text;
    }
    m_Folders.push_back(std::move(folder));
    return ItemAt(m_Folders.size());
}

void CFolderTreeList::Expand(Item parent) {
    m_Expanded.push_back(PositionOf(parent));
}
