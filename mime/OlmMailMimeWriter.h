// The message writer's limits, its entry points besides COlmItemReader::WriteMailAsMime (with an
// attachment budget of the caller's, into a file already open) and the finder of the members
// that attachments name.
#pragma once

#include "olm/OlmArchiveEntry.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

class CFile;
class COlmItemReader;
struct OlmMailRecord;

// The attachment content that one message holds at most, all its attachments together (40 MB;
// each attachment also stays below the 30 MB of SetContent). The attachments are taken in their
// order: one whose content no longer fits in what is left is listed without it, like one of
// 30 MB or more, and is not read. Without such a bound a small archive can name one member
// hundreds of times and make a message of gigabytes. 40 MB in base64 lines take 57.4 MB, so a
// message within the budget stays readable by the preview pane (64 MB) with room for its body.
constexpr std::uint64_t kMimeMaxAttachmentTotal = 40u << 20;

// The longest message file that is written: the most the preview pane reads (64 MB). A longer
// message could not be shown, so it is not written at all rather than left behind, up to
// gigabytes, for the pane to refuse.
constexpr std::uint64_t kMimeMaxMessageFileSize = 64u << 20;

// The attachments one message lists at most; those after them are left out. Each listed one is a
// part of its own, and an item file of a few million empty attachment elements (a 50 KB member
// inflates to that) made a message of gigabytes in memory. Real messages carry a few dozen. The
// e-mail's record keeps no more than these.
constexpr std::size_t kMimeMaxAttachmentParts = 10000;

// COlmItemReader::WriteMailAsMime with attachmentBudget in place of kMimeMaxAttachmentTotal.
int WriteMailAsMimeWithinBudget(COlmItemReader& reader, OlmMailRecord* record,
                                const std::u16string& path, std::uint64_t searchStart,
                                const std::u16string& olmPath, std::uint64_t attachmentBudget,
                                bool mboxMode = false, CFile* mboxFile = nullptr);

// COlmItemReader::WriteMailAsMime into `file`, already open for writing, at its position: for a
// file that was made with care (the preview's message file, new in a folder checked to be ours),
// which opening its path again could not promise to reach. 1 when composed, 0 for a null record
// (nothing written); exceptions as WriteMailAsMime's. A message longer than
// kMimeMaxMessageFileSize is not written. The file stays open. unread, when given, receives the
// position in record->Attachments of each attachment whose member could not be read, in order.
int WriteMailAsMimeToFile(COlmItemReader& reader, OlmMailRecord* record, CFile& file,
                          std::uint64_t searchStart, const std::u16string& olmPath,
                          std::uint64_t attachmentBudget = kMimeMaxAttachmentTotal,
                          std::vector<std::size_t>* unread = nullptr);

// Finds the member an attachment names: the nearest entry at or before the e-mail's own entry
// (searchStart) whose name is the URL's bytes, each byte taken as one unit. Few references to a
// short list are looked for one by one. For more, the names up to searchStart go into a table
// first, so that the work grows as references plus entries rather than as their product: an
// e-mail of a hundred thousand references in an archive of as many members would otherwise keep
// the preview busy for hours.
class CAttachmentFinder {
  public:
    // The table is made once references × (searchStart + 1) comes to this many comparisons.
    static constexpr std::uint64_t kTableFrom = 1u << 20;

    // entries and the names they point to must stay as they are while the finder is used.
    CAttachmentFinder(const std::vector<OlmArchiveEntry>& entries, std::uint64_t searchStart,
                      std::size_t references, std::uint64_t tableFrom = kTableFrom);
    // Null for a null URL and when nothing matches.
    const OlmArchiveEntry* Find(const char* url) const;

  private:
    const std::vector<OlmArchiveEntry>& m_Entries;
    std::uint64_t m_nSearchStart;
    bool m_bTable = false;
    std::unordered_map<std::u16string_view, std::size_t> m_Table; // name, its last index
};
