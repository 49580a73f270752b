// The message writer's limits, its entry points besides COlmItemReader::WriteMailAsMime (with an
// attachment budget of the caller's, into a file already open) and the finder of the members
// that attachments name.
#pragma once

#include "olm/OlmArchiveEntry.h"
#include "olm/OlmMemberRead.h"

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

// How writing one e-mail's message went: the writer says it and tells the user nothing; the
// preview chooses the words, as it does for a member read.
enum class MimeWriteOutcome {
    // The message is in its file (in mbox mode: appended to the box).
    Written,
    // No record was given: nothing is written.
    NoRecord,
    // The message would be longer than kMimeMaxMessageFileSize: nothing is written, and a file
    // that a path names is not made.
    TooLong,
    // The message file could not be made (its folder is missing or cannot be written to).
    NotCreated,
    // A write of the message file failed.
    WriteFailed,
    // Memory ran out while the message was composed, or an attachment's content could not be had.
    OutOfMemory,
};

// An attachment listed without its content because its member could not be read: its position in
// the record's attachments and how the read went.
struct UnreadAttachment {
    std::size_t position = 0;
    OlmReadOutcome outcome = OlmReadOutcome::Read;

    bool operator==(const UnreadAttachment& other) const {
        return position == other.position && outcome == other.outcome;
    }
};

// COlmItemReader::WriteMailAsMime with attachmentBudget in place of kMimeMaxAttachmentTotal, saying
// how it went: Written (also in mbox mode), NoRecord, TooLong or NotCreated. A write that fails
// or memory that runs out throws, as from WriteMailAsMime, so that a tool can say why.
MimeWriteOutcome WriteMailAsMimeWithinBudget(COlmItemReader& reader, OlmMailRecord* record,
                                             const std::u16string& path, std::uint64_t searchStart,
                                             const std::u16string& olmPath,
                                             std::uint64_t attachmentBudget, bool mboxMode = false,
                                             CFile* mboxFile = nullptr);

// COlmItemReader::WriteMailAsMime into `file`, already open for writing, at its position: for a
// file that was made with care (the preview's message file, new in a folder checked to be ours),
// which opening its path again could not promise to reach. Says how it went and throws nothing
// of its own: Written, NoRecord, TooLong (the file stays empty), WriteFailed or OutOfMemory (the
// file may hold part of the message). The file stays open. unread, when given, receives each
// attachment whose member could not be read, in order.
MimeWriteOutcome WriteMailAsMimeToFile(COlmItemReader& reader, OlmMailRecord* record, CFile& file,
                                       std::uint64_t searchStart, const std::u16string& olmPath,
                                       std::uint64_t attachmentBudget = kMimeMaxAttachmentTotal,
                                       std::vector<UnreadAttachment>* unread = nullptr);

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
