// Renders a CFolderTreeList as indented lines, for comparing whole trees in tests.
#pragma once

#include "app/FolderTreeBuilder.h"
#include "tests/app/FolderTreeList.h"

#include <string>
#include <vector>

inline std::string Narrow(const std::u16string& text) {
    std::string out;
    for (char16_t c : text)
        out.push_back(c < 0x80 ? static_cast<char>(c) : '?');
    return out;
}

class CRecordingTreeSink : public CFolderTreeList {
  public:
    // The tree depth first, each item's children in the order they were inserted.
    std::vector<std::string> Lines() const {
        std::vector<std::string> lines;
        AddLines(0, lines);
        return lines;
    }
    // Entries of m_Expanded are taken as one past an index into m_Folders, so position 1 names
    // m_Folders[0].
    std::vector<std::string> ExpandedTexts() const {
        std::vector<std::string> texts;
        for (std::size_t position : m_Expanded)
            texts.push_back(Narrow(m_Folders.at(position - 1).text));
        return texts;
    }

  private:
    // parent is a position one past an index, with 0 for the top level. Each call scans all of
    // m_Folders, so siblings come out in insertion order, and recursing with i + 1 visits the
    // children of folder i. A depth-2 folder prints as four spaces, its text, then its image and
    // data; depth 0 prints only "root" and its text.
    void AddLines(std::size_t parent, std::vector<std::string>& lines) const {
        for (std::size_t i = 0; i < m_Folders.size(); ++i) {
            const Folder& folder = m_Folders[i];
            if (folder.parent != parent)
                continue;
            if (folder.depth == 0)
                lines.push_back("root " + Narrow(folder.text));
            else
                lines.push_back(std::string(2 * folder.depth, ' ') + Narrow(folder.text) +
                                " image=" + std::to_string(folder.image) +
                                " data=" + std::to_string(folder.data));
            AddLines(i + 1, lines);
        }
    }
};
