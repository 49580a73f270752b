// Building the folder tree from an archive's entry list: the members whose names stand for folders
// (IsFolderEntryName), how a folder path becomes tree items, and which image each folder gets. The
// tree itself is reached through IFolderTreeSink, so the window's tree, the tests and the bench
// harness all take the same items.
#pragma once

#include "olm/OlmArchiveEntry.h"
#include "olm/OlmMemberNameRules.h"
#include "olm/OlmNamePool.h"

#include <cstdint>
#include <deque>
#include <functional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

// Where the builder's items go. Item handles are opaque to the builder.
class IFolderTreeSink {
  public:
    using Item = void*;
    virtual ~IFolderTreeSink() = default;
    // A root item after any existing root items; image and selected image the archive's
    // (FolderTreeImages::kImageArchive), item data 0.
    virtual Item InsertRoot(const std::u16string& text) = 0;
    // A new last child of parent with image (also the selected image) and item data.
    virtual Item InsertFolder(Item parent, const std::u16string& text, int image,
                              std::uint32_t data) = 0;
    virtual void Expand(Item parent) = 0;
};

// The image of a folder item (a number of FolderTreeImages), chosen by the folder's name without
// regard to letter case.
int FolderImageForName(const std::u16string& name);

class CFolderTreeBuilder {
  public:
    // Rows the tree shows opened by the builder: a folder is opened to show a new subfolder only
    // while fewer folders than this are shown; past it, new folders go below folders left closed
    // (and shown as they are opened by hand). The tree window lays out and draws every shown row
    // whenever it changes, and a few hundred long member names can nest hundreds of thousands of
    // folders; real folder trees hold a few thousand folders at most, all shown.
    static constexpr std::size_t kMaxShownFolders = 10000;

    explicit CFolderTreeBuilder(IFolderTreeSink& sink);
    ~CFolderTreeBuilder();
    CFolderTreeBuilder(const CFolderTreeBuilder&) = delete;
    CFolderTreeBuilder& operator=(const CFolderTreeBuilder&) = delete;

    // The root item for the archive, text the OLM file path. Folder paths are added below the
    // first root item.
    void AddRoot(const std::u16string& olmPath);

    // Adds the missing items on the way to the last component of name, each created with the low
    // 32 bits of index as its data; items that exist keep theirs. Returns 1.
    // name is an entry's name, its bytes widened; a folder is found by its component's bytes and
    // labelled with the component read as UTF-8 where its bytes are UTF-8 (DecodeWidenedUtf8).
    // Each component is read by itself, so a folder reads the same whichever member's name made
    // it (one with a Latin-1 byte further down as well); labels are where the folder names of the
    // caption and the log come from.
    int AddFolderPath(std::u16string name, std::uint64_t index);

    // Walks entries in archive order and adds every folder path; before each entry it asks
    // isRunning and leaves the walk when that answers false. Returns the number of entries walked.
    std::size_t AddFolderEntries(const std::vector<OlmArchiveEntry>& entries,
                                 const std::function<bool()>& isRunning);

  private:
    static constexpr std::size_t kNoNode = static_cast<std::size_t>(-1);
    // Children a folder may have before they are found through m_WideChildren rather than by
    // going through them.
    static constexpr std::size_t kListedChildren = 8;

    // The builder keeps its own record of the items it made, so finding a child by text needs no
    // trip to the window: only insertions reach the sink. The records are a flat list, each
    // folder's children a chain through it: neither their making nor their release walks the
    // tree, however deep it is.
    struct Node {
        IFolderTreeSink::Item item = nullptr;
        std::u16string_view text; // in m_Texts
        std::size_t firstChild = kNoNode;
        std::size_t nextSibling = kNoNode;
        std::size_t children = 0;
        bool open = false;  // opened by the builder
        bool shown = false; // all its ancestors are open
    };
    struct ChildKey {
        std::size_t parent; // position of the parent in m_Nodes
        std::u16string_view text;
        bool operator==(const ChildKey& other) const {
            return parent == other.parent && text == other.text;
        }
    };
    struct ChildKeyHash {
        std::size_t operator()(const ChildKey& key) const {
            return std::hash<std::u16string_view>()(key.text) ^ (key.parent * 0x9E3779B97F4A7C15u);
        }
    };
    // The child of parent whose text is text, kNoNode when there is none.
    std::size_t FindChildItem(std::u16string_view text, std::size_t parent) const;
    void LinkChild(std::size_t parent, std::size_t child);

    IFolderTreeSink& m_sink;
    std::deque<Node> m_Nodes; // grows without moving what it holds
    std::vector<std::size_t> m_Roots;
    std::size_t m_nShown = 0;
    // The children of folders with more than kListedChildren of them, by parent and text: an
    // archive of thousands of sibling folders would otherwise compare every new name with all of
    // them. Chains of single subfolders, however long, stay out of it.
    std::unordered_map<ChildKey, std::size_t, ChildKeyHash> m_WideChildren;
    COlmNamePool m_Texts;
};
