// Building the folder tree from an archive's entry list: which member names are folders, how a
// folder path becomes tree items, and which image each folder gets. The tree itself is reached
// through IFolderTreeSink, so the window's tree and the bench harness both take the same items.
#pragma once

#include "olm/OlmArchiveEntry.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

// Where the builder's items go. Item handles are opaque to the builder.
class IFolderTreeSink {
  public:
    using Item = void*;
    virtual ~IFolderTreeSink() = default;
    // A root item after any existing root items; image and selected image 0, item data 0.
    virtual Item InsertRoot(const std::u16string& text) = 0;
    // A new last child of parent with image (also the selected image) and item data.
    virtual Item InsertFolder(Item parent, const std::u16string& text, int image,
                              std::uint32_t data) = 0;
    virtual void Expand(Item parent) = 0;
};

// The image of a folder item, chosen by the folder's name without regard to letter case.
int FolderImageForName(const std::u16string& name);

// Whether the archive member of this name stands for a folder: no ".rels", and neither ".xml" nor
// "com.microsoft.__Attachments" anywhere in the name (case-sensitive tests).
bool IsFolderEntryName(std::u16string_view name);

// A tree kept as a flat list in insertion order, for consumers without a window (the bench harness,
// tests). Item handles are 1-based positions in the list.
class CFolderTreeList : public IFolderTreeSink {
  public:
    struct Folder {
        std::u16string text;
        int image = 0;
        std::uint32_t data = 0;
        std::size_t parent = 0; // 1-based position of the parent, 0 for a root item
        int depth = 0;          // 0 for a root item
        std::u16string path;    // the texts from below the root down to this item, joined by "/"
    };
    Item InsertRoot(const std::u16string& text) override;
    Item InsertFolder(Item parent, const std::u16string& text, int image,
                      std::uint32_t data) override;
    void Expand(Item parent) override;

    std::vector<Folder> m_Folders;
    std::vector<std::size_t> m_Expanded; // 1-based positions, one per Expand call
};

class CFolderTreeBuilder {
  public:
    explicit CFolderTreeBuilder(IFolderTreeSink& sink);
    ~CFolderTreeBuilder();
    CFolderTreeBuilder(const CFolderTreeBuilder&) = delete;
    CFolderTreeBuilder& operator=(const CFolderTreeBuilder&) = delete;

    // The root item for the archive, text the OLM file path. Folder paths are added below the
    // first root item.
    void AddRoot(const std::u16string& olmPath);

    // Adds the missing items on the way to the last component of name, each created with the low
    // 32 bits of index as its data; items that exist keep theirs. Returns 1.
    int AddFolderPath(std::u16string name, std::uint64_t index);

    // Walks entries in archive order and adds every folder path; before each entry it asks
    // isRunning and leaves the walk when that answers false. Returns the number of entries walked.
    std::size_t AddFolderEntries(const std::vector<OlmArchiveEntry>& entries,
                                 const std::function<bool()>& isRunning);

  private:
    // The builder keeps its own copy of the items it made, so finding a child by text needs no
    // trip to the window: only insertions reach the sink.
    struct Node {
        std::u16string text;
        IFolderTreeSink::Item item = nullptr;
        std::vector<std::unique_ptr<Node>> children;
        // The first child with each text: an archive of thousands of sibling folders would
        // otherwise compare every new name with all of them.
        std::unordered_map<std::u16string, Node*> byText;
    };
    static Node* FindChildItem(const std::u16string& text, Node* parent);

    IFolderTreeSink& m_sink;
    std::vector<std::unique_ptr<Node>> m_roots;
};
