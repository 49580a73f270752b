/*
 * Builds the archive's folder tree through IFolderTreeSink while keeping its own flat list of
 * nodes, one per item, in a deque whose elements stay in place. Each folder's children form a
 * chain through firstChild and nextSibling, newest first. A folder's ninth child moves all its
 * children into a hash map keyed by parent position and text. AddRoot must come first:
 * AddFolderPath walks each path's components from the first root, reuses found nodes, inserts
 * missing ones and decides whether the builder opens the parent.
 */
#include "app/FolderTreeBuilder.h"

#include "app/FolderTreeImages.h"
#include "app/Token.h"
#include "olm/OlmMemberNameRules.h"
#include "platform/TextConv.h"

#include <string_view>
#include <utility>

namespace {

struct FolderImage {
    const char16_t* name;
    FolderTreeImages::FolderImage image;
};

// First match decides; "Search Folders" stands before "Search", which would also match alone.
const FolderImage kFolderImages[] = {
    {u"Junk E-mail", FolderTreeImages::kImageJunkEmail},
    {u"Inbox", FolderTreeImages::kImageInbox},
    {u"Outbox", FolderTreeImages::kImageOutbox},
    {u"RSS Feeds", FolderTreeImages::kImageRssFeeds},
    {u"Sent Items", FolderTreeImages::kImageSentItems},
    {u"Drafts", FolderTreeImages::kImageDrafts},
    {u"Deleted Items", FolderTreeImages::kImageDeletedItems},
    {u"Large Mail", FolderTreeImages::kImageSearch},
    {u"Unread Mail", FolderTreeImages::kImageSearch},
    {u"Categorized Mail", FolderTreeImages::kImageSearch},
    {u"Search Folders", FolderTreeImages::kImageSearch},
    {u"Search", FolderTreeImages::kImageSearch},
    {u"Calendar", FolderTreeImages::kImageCalendar},
    {u"Tasks", FolderTreeImages::kImageTasks},
    {u"Journal", FolderTreeImages::kImageJournal},
    {u"Notes", FolderTreeImages::kImageNotes},
    {u"Contacts", FolderTreeImages::kImageContacts},
};

} // namespace

int FolderImageForName(const std::u16string& name) {
    // Compared in table order without regard to ASCII case; a name that matches none gets the
    // plain folder image.
    for (const FolderImage& entry : kFolderImages) {
        if (EqualsIgnoringAsciiCase(name, entry.name))
            return entry.image;
    }
    return FolderTreeImages::kImageFolder;
}

CFolderTreeBuilder::CFolderTreeBuilder(IFolderTreeSink& sink) : m_sink(sink) {}

CFolderTreeBuilder::~CFolderTreeBuilder() = default;

void CFolderTreeBuilder::AddRoot(const std::u16string& olmPath) {
    Node root;
    root.item = m_sink.InsertRoot(olmPath);
    // The root counts as shown, so that folders below it can be opened.
    root.shown = true;
    ++m_nShown;
    m_Nodes.push_back(root);
    m_Roots.push_back(m_Nodes.size() - 1);
}

std::size_t CFolderTreeBuilder::FindChildItem(std::u16string_view text, std::size_t parent) const {
    const Node& up = m_Nodes[parent];
    // Past kListedChildren, every child of this parent is in the map, because LinkChild enters
    // them all at the ninth, so the chain is not walked.
    if (up.children > kListedChildren) {
        const auto found = m_WideChildren.find(ChildKey{parent, text});
        return found == m_WideChildren.end() ? kNoNode : found->second;
    }
    for (std::size_t child = up.firstChild; child != kNoNode; child = m_Nodes[child].nextSibling) {
        if (m_Nodes[child].text == text)
            return child;
    }
    return kNoNode;
}

void CFolderTreeBuilder::LinkChild(std::size_t parent, std::size_t child) {
    Node& up = m_Nodes[parent];
    m_Nodes[child].nextSibling = up.firstChild;
    up.firstChild = child;
    ++up.children;
    // At the ninth child the whole chain, the new child included, goes into the map; from the
    // tenth on, only the new one is added.
    if (up.children == kListedChildren + 1) {
        for (std::size_t c = up.firstChild; c != kNoNode; c = m_Nodes[c].nextSibling)
            m_WideChildren.emplace(ChildKey{parent, m_Nodes[c].text}, c);
    } else if (up.children > kListedChildren + 1) {
        m_WideChildren.emplace(ChildKey{parent, m_Nodes[child].text}, child);
    }
}

int CFolderTreeBuilder::AddFolderPath(std::u16string name, std::uint64_t index) {
    // With no root there is nowhere to add, and nothing is added.
    if (m_Roots.empty())
        return 1;
    std::size_t parent = m_Roots.front();
    CToken token(std::move(name));
    token.SetDelimiter(u"/");
    while (token.HasMoreTokens(false)) {
        const std::u16string component = token.NextToken();
        const std::size_t existing = FindChildItem(component, parent);
        // An existing child is taken before the empty check. No node has an empty text, so an
        // empty component from a leading or doubled slash is skipped and the walk stays at the
        // same parent.
        if (existing != kNoNode) {
            parent = existing;
            continue;
        }
        if (component.empty())
            continue;
        Node node;
        // The node is looked up by its raw component bytes; only the label is decoded.
        node.item =
            m_sink.InsertFolder(m_Nodes[parent].item, DecodeWidenedUtf8(component),
                                FolderImageForName(component), static_cast<std::uint32_t>(index));
        node.text = m_Texts.Add(component);
        Node& up = m_Nodes[parent];
        // A parent is opened only once, while it is shown and fewer than kMaxShownFolders are
        // shown. An opened parent keeps taking shown children after the limit.
        if (!up.open && up.shown && m_nShown < kMaxShownFolders)
            up.open = true;
        if (up.open) {
            m_sink.Expand(up.item);
            node.shown = up.shown;
            m_nShown += node.shown ? 1 : 0;
        }
        m_Nodes.push_back(node);
        LinkChild(parent, m_Nodes.size() - 1);
        parent = m_Nodes.size() - 1;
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
    // This is entries.size() when the walk was not stopped.
    return i;
}
