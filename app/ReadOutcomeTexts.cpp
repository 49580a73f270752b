#include "app/ReadOutcomeTexts.h"

#include "app/FrameTextLines.h"
#include "app/FrameTexts.h"

namespace qolm {

namespace {

// Why a read gave no content, as the user hears it.
enum class Unread {
    // It gave the content.
    No,
    // An item file past the item files' limit.
    TooLarge,
    // Cut short, damaged, with sizes that cannot be true, or a read of the archive failed.
    CutShortOrDamaged,
    // Memory ran out, or the content is larger than a buffer can be.
    NoMemory,
};

Unread UnreadOf(OlmReadOutcome outcome) {
    if (outcome == OlmReadOutcome::Read)
        return Unread::No;
    if (outcome == OlmReadOutcome::ItemTooLarge)
        return Unread::TooLarge;
    // The message writer stops for these too (ReadRanOutOfMemory): the two stay in step.
    if (ReadRanOutOfMemory(outcome))
        return Unread::NoMemory;
    return Unread::CutShortOrDamaged; // Damaged, ReadFailed, DataPastEnd, SizesCannotBeTrue
}

} // namespace

MemberReadWords TellMemberRead(OlmReadOutcome outcome, MemberReadFor job,
                               const std::u16string& member, const std::u16string& attachment) {
    const Unread unread = UnreadOf(outcome);
    MemberReadWords words;
    if (unread == Unread::No)
        return words;
    switch (job) {
    case MemberReadFor::Listing:
        // The item file is passed over; one too large to be read is counted.
        words.countedTooLarge = unread == Unread::TooLarge;
        break;
    case MemberReadFor::Preview:
        // The item is not shown; one too large to be read is named in the log, in the listing's
        // words.
        words.message = kMsgPreviewFailed;
        if (unread == Unread::TooLarge)
            words.logLine = ItemNotShownTooLargeLine(member);
        break;
    case MemberReadFor::Attachment:
        // Listed without its content, and named in the log; memory that runs out stops the
        // message, which is then not shown at all.
        if (unread == Unread::NoMemory)
            words.message = kMsgPreviewFailed;
        else
            words.logLine = UnreadAttachmentLine(attachment, member);
        break;
    }
    return words;
}

const char16_t* TellMimeWrite(MimeWriteOutcome outcome) {
    switch (outcome) {
    case MimeWriteOutcome::Written:
        return nullptr;
    case MimeWriteOutcome::TooLong:
        return kMsgMessageTooLong;
    case MimeWriteOutcome::NoRecord:
    case MimeWriteOutcome::NotCreated:
    case MimeWriteOutcome::WriteFailed:
    case MimeWriteOutcome::OutOfMemory:
        break;
    }
    // The message file cannot be shown: told as a member that cannot be read.
    return kMsgPreviewFailed;
}

} // namespace qolm
