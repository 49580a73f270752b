// How reading one member of the archive went: the reader says what happened and keeps what is
// needed to say it; the job that asked chooses the words, as the scan's outcome is told.
#pragma once

#include <cstdint>
#include <memory>

enum class OlmReadOutcome {
    // The member's whole content was read.
    Read,
    // The deflated data stops making sense part way: what came before the damage is kept, the
    // rest of the content is zero.
    Damaged,
    // The archive is not open, or a seek or read of it failed.
    ReadFailed,
    // A stored member whose data runs past the end of the file.
    DataPastEnd,
    // A deflated member that claims more content than its data can give.
    SizesCannotBeTrue,
    // The content (with its terminating zero) is larger than a buffer can be: 4 GB or more.
    TooLargeToHold,
    // The content's buffer, or the reader's own, could not be had.
    OutOfMemory,
    // An item file past the item files' limit: its header states more, or its data inflates to
    // more. Nothing past the limit was read.
    ItemTooLarge,
};

// True for the outcomes of a read that ran out of memory, or of one whose content no buffer could
// hold, rather than of a member that cannot be read: a caller stops for them.
constexpr bool ReadRanOutOfMemory(OlmReadOutcome outcome) {
    switch (outcome) {
    case OlmReadOutcome::OutOfMemory:
    case OlmReadOutcome::TooLargeToHold:
        return true;
    case OlmReadOutcome::Read:
    case OlmReadOutcome::Damaged:
    case OlmReadOutcome::ReadFailed:
    case OlmReadOutcome::DataPastEnd:
    case OlmReadOutcome::SizesCannotBeTrue:
    case OlmReadOutcome::ItemTooLarge:
        break;
    }
    return false;
}

// One read of a member, as the reader gives it back.
struct OlmMemberRead {
    OlmReadOutcome outcome = OlmReadOutcome::Read;
    // Read and Damaged: the content, the member's stated size + 1 bytes, NUL-terminated, zero
    // where no data reached (allocated with new[]). Null for the others, and for a read handed
    // out in pieces.
    std::unique_ptr<char[]> content;
    // The member's content size as its header states it.
    std::uint64_t size = 0;
    // ItemTooLarge: the limit it is past.
    std::uint64_t limit = 0;

    bool Whole() const { return outcome == OlmReadOutcome::Read; }
};
