// The user texts with more than one name or number inside, as small functions: the words stay in
// one place with the fixed texts of app/FrameTexts.h, and the callers pass what goes between them
// (a limit they bind among it). Numbers are written as DecimalText writes them.
#pragma once

#include "app/FrameTexts.h"
#include "platform/TextConv.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

// The line under a cut text: "[59738112 characters of this text are not shown]".
inline std::u16string ShownTextLeftOutLine(std::size_t leftOut) {
    return u"[" + DecimalText(leftOut) +
           (leftOut == 1 ? u" character of this text is not shown]"
                         : u" characters of this text are not shown]");
}

// The line after the attachment names a list shows: "[9700 more attachments are not listed]".
inline std::u16string AttachmentsLeftOutLine(std::size_t leftOut) {
    return u"[" + DecimalText(leftOut) +
           (leftOut == 1 ? u" more attachment is not listed]"
                         : u" more attachments are not listed]");
}

namespace qolm {

// A log line and the caption are kept, saved and carried between threads as text; what they
// compose from outside (a folder, item, attachment, group or member name, a path) can be of any
// length: a group named with 40 million characters once made every click on it keep 80 MB more
// in the log. Each such text is cut when the line is made to at most kLoggedTextLength
// characters (what the log list and the caption show of a line), and every line, however made,
// to kMaxLogLineLength where it reaches the log or the caption: room for two cut texts and the
// words around them, so that no composed line loses its words.
inline constexpr std::size_t kLoggedTextLength = 1000;
inline constexpr std::size_t kMaxLogLineLength = 2500;

// `text` whole when it has at most maxChars characters (code points: a surrogate pair counts
// one and is never split), else its first maxChars and "…". Reads at most 2 * maxChars + 2 code
// units of it. Nothing else of the text changes: a saved log keeps what was logged.
inline std::u16string CutText(std::u16string_view text, std::size_t maxChars) {
    std::size_t at = 0;
    for (std::size_t chars = 0; at < text.size(); ++chars) {
        if (chars == maxChars)
            return std::u16string(text.substr(0, at)) + u'\u2026';
        const bool pair = at + 1 < text.size() && text[at] >= 0xD800 && text[at] <= 0xDBFF &&
                          text[at + 1] >= 0xDC00 && text[at + 1] <= 0xDFFF;
        at += pair ? 2 : 1;
    }
    return std::u16string(text);
}

// An outside text as a log line or the caption holds it.
inline std::u16string LoggedText(std::u16string_view text) {
    return CutText(text, kLoggedTextLength);
}

// A whole line as the log or the caption takes it.
inline std::u16string BoundedLogLine(std::u16string_view line) {
    return CutText(line, kMaxLogLineLength);
}

// The log's first line once it has let its oldest lines go: "[12 earlier lines are not kept]".
inline std::u16string LogLinesDroppedLine(std::uint64_t dropped) {
    return u"[" + DecimalText(dropped) +
           (dropped == 1 ? u" earlier line is not kept]" : u" earlier lines are not kept]");
}

// The log line of a folder click, before its listing starts.
inline std::u16string ListingWaitLine(const std::u16string& folderName) {
    return kLogListingWaitBefore + LoggedText(folderName) + kLogListingWaitAfter;
}

// A folder's name and the number of its rows, "Inbox [12]", as the listing's caption and log
// lines begin.
inline std::u16string FolderRowsText(const std::u16string& folderName, std::uint64_t rows) {
    return LoggedText(folderName) + u" [" + DecimalText(rows) + u"]";
}

// The log line of a listing that passed over item files too large to be read.
inline std::u16string ItemsTooLargeLine(const std::u16string& folderName, std::uint64_t count) {
    return FolderRowsText(folderName, count) + kLogItemsTooLarge;
}

// The log line of Open: the archive's path and the words after it.
inline std::u16string FileSelectedForScanLine(const std::u16string& path) {
    return LoggedText(path) + kLogFileSelectedForScan;
}

// The log line of a preview whose item file is too large to be read.
inline std::u16string ItemNotShownTooLargeLine(const std::u16string& member) {
    return kLogItemNotShownBefore + LoggedText(member) + kLogItemNotShownTooLarge;
}

// The log line of an attachment whose member could not be read.
inline std::u16string UnreadAttachmentLine(const std::u16string& name,
                                           const std::u16string& member) {
    return u"Attachment \"" + LoggedText(name) + u"\" not read: its member " + LoggedText(member) +
           u" is cut short or damaged; the preview lists it without its content.";
}

// The log line of the unread attachments past those that got a line each.
inline std::u16string UnreadAttachmentsMoreLine(std::uint64_t count) {
    return DecimalText(count) +
           u" more attachments not read: their members are cut short or damaged; the preview "
           u"lists them without their content.";
}

// The log line of a snapshot load that left out the entries its archive does not hold.
inline std::u16string SnapshotEntriesLeftOutLine(std::uint64_t leftOut) {
    return DecimalText(leftOut) +
           (leftOut == 1 ? u" entry of the snapshot does not match its archive and was left out."
                         : u" entries of the snapshot do not match its archive and were left out.");
}

// The log line of a group preview that shows only the first `most` of its members.
inline std::u16string GroupMembersLeftOutLine(const std::u16string& groupName,
                                              std::uint64_t leftOut, std::uint64_t most) {
    return LoggedText(groupName) + u": " + DecimalText(leftOut) +
           u" members not shown: a group shows at most " + DecimalText(most) + u" members.";
}

// The log line of a listing that stopped at `most` contacts, groups and notes: how many elements
// of the last file read, and how many files after it, were not listed (either may be zero).
inline std::u16string FolderElementsLeftOutLine(const std::u16string& folderName,
                                                std::uint64_t elements, std::uint64_t files,
                                                std::uint64_t most) {
    std::u16string what;
    if (elements > 0)
        what = DecimalText(elements) + u" items";
    if (files > 0)
        what += (what.empty() ? u"" : u" and ") + DecimalText(files) + u" item files";
    return LoggedText(folderName) + u": " + what + u" not listed: a folder lists at most " +
           DecimalText(most) + u" contacts, groups and notes.";
}

// The log line of a listing that kept the To, From and Subject of `rows` rows cut: at most perRow
// characters of a row, and perRowPastFolder once the folder's rows hold perFolder.
inline std::u16string FolderRowTextsCutLine(const std::u16string& folderName, std::uint64_t rows,
                                            std::uint64_t perRow, std::uint64_t perRowPastFolder,
                                            std::uint64_t perFolder) {
    return LoggedText(folderName) + u": " + DecimalText(rows) +
           u" items keep only part of their To, From and Subject: a row keeps at most " +
           DecimalText(perRow) + u" characters of them, and " + DecimalText(perRowPastFolder) +
           u" once the folder's rows hold " + DecimalText(perFolder) +
           u". The sort, the filter and the report use what is kept.";
}

// What a box says of a file that could not be read or written, by what went wrong; name is the
// file's path (or kUnnamedFile).
inline constexpr char16_t kUnnamedFile[] = u"an unnamed file";
inline std::u16string FileNotFoundText(const std::u16string& name) {
    return name + u" was not found.";
}
inline std::u16string FileBadPathText(const std::u16string& name) {
    return name + u" contains an incorrect path.";
}
inline std::u16string FileAccessDeniedText(const std::u16string& name) {
    return u"Access to " + name + u" was denied.";
}
inline std::u16string FileDiskFullText(const std::u16string& name) {
    return u"There is not enough room on the disk to write " + name + u".";
}
inline std::u16string FileHardIoText(const std::u16string& name) {
    return u"A hardware I/O error was reported while accessing " + name + u".";
}
inline std::u16string FileOtherErrorText(const std::u16string& name) {
    return u"An unexpected error occurred while accessing " + name + u".";
}

} // namespace qolm
