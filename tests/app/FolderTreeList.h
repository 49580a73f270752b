// A folder tree kept as a flat list in insertion order, for the tests and the bench harness, which
// build trees without a window. Item handles are 1-based positions in the list.
#pragma once

#include "app/FolderTreeBuilder.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

class CFolderTreeList : public IFolderTreeSink {
  public:
    struct Folder {
        std::u16string text;
        int image = 0;
        std::uint32_t data = 0;
        std::size_t parent = 0; // 1-based position of the parent, 0 for a root item
        int depth = 0;          // 0 for a root item
    };

    Item InsertRoot(const std::u16string& text) override {
        Folder root;
        root.text = text;
        m_Folders.push_back(std::move(root));
        return ItemAt(m_Folders.size());
    }

    Item InsertFolder(Item parent, const std::u16string& text, int image,
                      std::uint32_t data) override {
        const std::size_t parentPosition = PositionOf(parent);
        Folder folder;
        folder.text = text;
        folder.image = image;
        folder.data = data;
        folder.parent = parentPosition;
        if (parentPosition > 0 && parentPosition <= m_Folders.size())
            folder.depth = m_Folders[parentPosition - 1].depth + 1;
        m_Folders.push_back(std::move(folder));
        return ItemAt(m_Folders.size());
    }

    void Expand(Item parent) override { m_Expanded.push_back(PositionOf(parent)); }

    // The texts from below the root down to the folder at this 1-based position, joined by "/";
    // made when asked for, as a tree of deep folders would hold every path prefix over again.
    std::u16string PathOf(std::size_t position) const {
        std::vector<const std::u16string*> texts;
        for (std::size_t at = position;
             at > 0 && at <= m_Folders.size() && m_Folders[at - 1].depth > 0;
             at = m_Folders[at - 1].parent)
            texts.push_back(&m_Folders[at - 1].text);
        std::u16string path;
        for (auto it = texts.rbegin(); it != texts.rend(); ++it) {
            if (it != texts.rbegin())
                path += u'/';
            path += **it;
        }
        return path;
    }

    std::vector<Folder> m_Folders;
    std::vector<std::size_t> m_Expanded; // 1-based positions, one per Expand call

  private:
    static Item ItemAt(std::size_t position) { return reinterpret_cast<Item>(position); }
    static std::size_t PositionOf(Item item) { return reinterpret_cast<std::size_t>(item); }
};
