// What the user is told of each outcome of a member read, for each job that reads members, and of
// each outcome of the message writer: the words the listing, the preview and its attachments' log
// lines have always used.
#include "app/FrameTextLines.h"
#include "app/FrameTexts.h"
#include "app/ReadOutcomeTexts.h"
#include "platform/TextConv.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using qolm::MemberReadFor;

const std::u16string kMember = u"Local/Inbox/message_00001.xml";
const std::u16string kAttachment = u"report.pdf";

std::string Text(const char16_t* text) {
    return text ? Utf16ToUtf8(text) : "(none)";
}

TEST(ReadOutcomeTexts, EachReadOutcomeIsToldInTheWordsOfItsJob) {
    // What each job tells: the listing a count of item files too large to be read, the preview a
    // log line and its box, an attachment a log line (or, when memory ran out, the preview's box:
    // its message is not written).
    const std::u16string tooLarge = qolm::ItemNotShownTooLargeLine(kMember);
    const std::u16string unread = qolm::UnreadAttachmentLine(kAttachment, kMember);
    const char16_t* failed = qolm::kMsgPreviewFailed;
    const struct {
        OlmReadOutcome outcome;
        bool listingCounts;
        std::u16string previewLine;
        const char16_t* previewBox;
        std::u16string attachmentLine;
        const char16_t* attachmentBox;
    } cases[] = {
        {OlmReadOutcome::Read, false, u"", nullptr, u"", nullptr},
        {OlmReadOutcome::Damaged, false, u"", failed, unread, nullptr},
        {OlmReadOutcome::ReadFailed, false, u"", failed, unread, nullptr},
        {OlmReadOutcome::DataPastEnd, false, u"", failed, unread, nullptr},
        {OlmReadOutcome::SizesCannotBeTrue, false, u"", failed, unread, nullptr},
        {OlmReadOutcome::TooLargeToHold, false, u"", failed, u"", failed},
        {OlmReadOutcome::OutOfMemory, false, u"", failed, u"", failed},
        {OlmReadOutcome::ItemTooLarge, true, tooLarge, failed, unread, nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.outcome));
        const qolm::MemberReadWords listing =
            qolm::TellMemberRead(c.outcome, MemberReadFor::Listing, kMember);
        EXPECT_EQ(listing.countedTooLarge, c.listingCounts);
        EXPECT_EQ(listing.logLine, u""); // the listing names no member it passes over
        EXPECT_EQ(listing.message, nullptr);

        const qolm::MemberReadWords preview =
            qolm::TellMemberRead(c.outcome, MemberReadFor::Preview, kMember);
        EXPECT_FALSE(preview.countedTooLarge);
        EXPECT_EQ(Utf16ToUtf8(preview.logLine), Utf16ToUtf8(c.previewLine));
        EXPECT_EQ(Text(preview.message), Text(c.previewBox));

        const qolm::MemberReadWords attachment =
            qolm::TellMemberRead(c.outcome, MemberReadFor::Attachment, kMember, kAttachment);
        EXPECT_FALSE(attachment.countedTooLarge);
        EXPECT_EQ(Utf16ToUtf8(attachment.logLine), Utf16ToUtf8(c.attachmentLine));
        EXPECT_EQ(Text(attachment.message), Text(c.attachmentBox));
    }
}

TEST(ReadOutcomeTexts, EachWriterOutcomeIsToldAsThePreviewSaysIt) {
    const struct {
        MimeWriteOutcome outcome;
        const char16_t* box;
    } cases[] = {
        {MimeWriteOutcome::Written, nullptr},
        {MimeWriteOutcome::NoRecord, qolm::kMsgPreviewFailed},
        {MimeWriteOutcome::TooLong, qolm::kMsgMessageTooLong},
        {MimeWriteOutcome::NotCreated, qolm::kMsgPreviewFailed},
        {MimeWriteOutcome::WriteFailed, qolm::kMsgPreviewFailed},
        {MimeWriteOutcome::OutOfMemory, qolm::kMsgPreviewFailed},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.outcome));
        EXPECT_EQ(Text(qolm::TellMimeWrite(c.outcome)), Text(c.box));
    }
}

} // namespace
