// What the user is told of a member read and of the writing of a previewed e-mail's message: the
// readers and the writer say how it went, and this one place chooses the words for every job
// that reads members (the listing of a folder, the preview of an item, the attachments of a
// previewed e-mail), as the scan's outcome is told in one place.
#pragma once

#include "mime/OlmMailMimeWriter.h"
#include "olm/OlmMemberRead.h"

#include <string>

namespace qolm {

// The job a member was read for: the same outcome is told in that job's words.
enum class MemberReadFor {
    // An item file, while a folder is listed.
    Listing,
    // The item file of the item the user clicked.
    Preview,
    // An attachment's member, while a previewed e-mail's message is written.
    Attachment,
};

// What the user is told of one member read; nothing for a read that gave the content.
struct MemberReadWords {
    // The listing counts the item file among those too large to be read, all told in one line
    // after it (ItemsTooLargeLine); an item file it cannot read for another reason it passes over
    // without a word.
    bool countedTooLarge = false;
    // The log line about this member; empty for none.
    std::u16string logLine;
    // The message box; null for none.
    const char16_t* message = nullptr;
};

// member: the member's name as the log shows it (for an attachment, the URL that names it);
// attachment: the attachment's own name.
MemberReadWords TellMemberRead(OlmReadOutcome outcome, MemberReadFor job,
                               const std::u16string& member,
                               const std::u16string& attachment = std::u16string());

// The message box of a preview whose e-mail's message was written so; null for Written.
const char16_t* TellMimeWrite(MimeWriteOutcome outcome);

} // namespace qolm
