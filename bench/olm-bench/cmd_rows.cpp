// olm-bench rows ARCHIVE: the folders as the scan's tree building finds them, each followed by the
// rows the folder listing builds for it (the same code the window's jobs run). Lines:
//   folder <TAB> entry index (the tree item's data) <TAB> folder path below the root
//   folder entry index <TAB> the seven cell texts <TAB> record entry index <TAB> kind <TAB> ordinal
// Cell texts are UTF-8 with backslash, tab, CR and LF written as \\, \t, \r and \n. Dates are in
// local time: run under TZ=UTC for output that does not depend on the machine.
#include "bench/olm-bench/BenchArchive.h"
#include "bench/olm-bench/BenchCommand.h"

#include "app/FolderListing.h"
#include "app/FolderTreeBuilder.h"
#include "olm/OlmItemReader.h"
#include "platform/TextConv.h"
#include "tests/app/FolderTreeList.h"

#include <cstdio>
#include <string>
#include <vector>

namespace {

std::string Escaped(const std::u16string& text) {
    std::string out;
    for (char c : Utf16ToUtf8(text)) {
        switch (c) {
        case '\\':
            out += "\\\\";
            break;
        case '\t':
            out += "\\t";
            break;
        case '\r':
            out += "\\r";
            break;
        case '\n':
            out += "\\n";
            break;
        default:
            out += c;
        }
    }
    return out;
}

// Keeps the rows of one listing; progress, caption and log are not part of the output.
class CRowPrinter : public IListingSink {
  public:
    explicit CRowPrinter(std::uint32_t folderIndex) : m_nFolderIndex(folderIndex) {}
    void ClearRows() override {}
    void AddRow(CItemGridModel::Row row) override {
        std::string line = std::to_string(m_nFolderIndex);
        for (const CItemGridModel::Cell& cell : row.cells) {
            line += '\t';
            line += Escaped(cell.text);
        }
        const auto* record = static_cast<const OlmRowRecord*>(row.data);
        line += '\t' + std::to_string(record->EntryIndex);
        line += '\t' + std::to_string(int(record->Kind));
        line += '\t' + std::to_string(record->Ordinal);
        line += '\n';
        std::fwrite(line.data(), 1, line.size(), stdout);
    }
    void ShowProgress(bool) override {}
    void SetProgressRange(std::uint64_t, std::uint64_t) override {}
    void SetProgressPos(std::uint64_t) override {}
    void SetCaption(const std::u16string&) override {}
    void AppendLog(const std::u16string&) override {}

  private:
    std::uint32_t m_nFolderIndex;
};

int Rows(int argc, char** args) {
    if (argc != 1) {
        std::fprintf(stderr, "usage: olm-bench rows ARCHIVE\n");
        return 2;
    }
    COlmItemReader reader;
    if (!OpenBenchArchive(reader.m_ZipReader, args[0]))
        return 1;
    reader.SetEncodeHeaders(1);
    const auto always = [] { return true; };

    CFolderTreeList tree;
    CFolderTreeBuilder builder(tree);
    builder.AddRoot(Utf8ToUtf16(args[0]));
    builder.AddFolderEntries(reader.m_ZipReader.m_Entries, always);

    std::vector<OlmRowRecord*> records;
    OlmMailRecord* currentMail = nullptr;
    for (std::size_t i = 0; i < tree.m_Folders.size(); ++i) {
        const CFolderTreeList::Folder& folder = tree.m_Folders[i];
        if (folder.depth == 0)
            continue;
        const std::string head = "folder\t" + std::to_string(folder.data) + '\t' +
                                 NarrowEntryName(tree.PathOf(i + 1)) + '\n';
        std::fwrite(head.data(), 1, head.size(), stdout);
        CRowPrinter printer(folder.data);
        CFolderListing listing(reader, currentMail, records, printer, always);
        listing.ListFolderItems(folder.text, folder.data);
    }
    FreeRowRecords(records);
    return 0;
}

} // namespace

OLM_BENCH_COMMAND(rows, "rows", "ARCHIVE", Rows);
