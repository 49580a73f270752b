// The limits that README.md states to the user, each in the figure the README writes, held
// against what the program does (where a plain call shows it) or against its constant. The other
// tests measure the limits through the program's own constants, so a changed figure passes them;
// this table is where a change to a stated limit fails until the README is changed with it.
#include "app/FolderListing.h"
#include "app/FolderTreeBuilder.h"
#include "app/FolderTreeFeed.h"
#include "app/FrameTextLines.h"
#include "app/LogFile.h"
#include "app/ShownText.h"
#include "app/ViewerMessagePage.h"
#include "mime/MimeBody.h"
#include "mime/OlmMailMimeWriter.h"
#include "olm/OlmEntryName.h"
#include "olm/OlmItemReader.h"
#include "olm/OlmXmlBuffer.h"
#include "olm/OlmZipReader.h"
#include "platform/TextConv.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

namespace {

// Characters (code points) of a shown text before its cut mark, or all of them without one.
std::uint64_t CodePointsBeforeMark(const std::u16string& shown) {
    std::uint64_t count = 0;
    for (std::size_t i = 0; i < shown.size() && shown[i] != kShownCutMark; ++i)
        if (shown[i] < 0xDC00 || shown[i] > 0xDFFF)
            ++count;
    return count;
}

TEST(StatedLimitsTest, EachLimitHasTheFigureTheReadmeStates) {
    const std::u16string longLine(5000, u'x');
    // A note of lines of 99 letters, 1,000 characters more than a text view shows.
    std::string note;
    while (note.size() < 262144 + 1000)
        note += std::string(99, 'n') + "\n";
    const std::u16string shownNote = ShownText(note);
    // The shown characters, then a line of its own that says how many are not.
    const std::size_t leftOutAt = shownNote.rfind(u"\n[");
    // A letter carrying a hundred combining marks.
    std::u16string marked = u"a";
    for (int i = 0; i < 100; ++i)
        marked += u'\u0301';

    struct Limit {
        const char* readme;
        std::uint64_t stated;
        std::uint64_t kept;
    } limits[] = {
        // What the user reads the limit as, and what the program keeps or allows.
        {"a grid cell, a header text, a Name/Value value, a log line, the caption and a folder's "
         "label show at most 1,000 characters",
         1000, CodePointsBeforeMark(ShownLine(longLine))},
        {"the text view shows the first 262,144 characters of its text", 262144, leftOutAt},
        {"each line of the text view cut after 10,000 characters", 10000,
         CodePointsBeforeMark(ShownText(std::string(25000, 'l')))},
        {"a shown text keeps at most 31 code points of one cluster", 31,
         CodePointsBeforeMark(ShownLine(marked))},
        {"an attachment name shows at most 255 characters", 255,
         CodePointsBeforeMark(ShownFileName(longLine))},
        {"an e-mail preview's attachment list shows the first 300 names", 300,
         kShownAttachmentNames},
        {"an e-mail preview lists at most 10,000 attachments", 10000, kMimeMaxAttachmentParts},
        {"an attachment of 30 MB or more is listed without its content", 30u << 20,
         kMimeMaxContentSize},
        {"an e-mail preview holds at most 40 MB of attachment content", 40u << 20,
         kMimeMaxAttachmentTotal},
        {"a preview message longer than 64 MB is not written", 64u << 20, kMimeMaxMessageFileSize},
        {"the preview pane shows a message of at most 64 MB", 64u << 20, kViewerMaxMessageFileSize},
        {"an item file of more than 64 MB is passed over", 64u << 20, kMaxItemFileSize},
        {"an item file of more than 250,000 XML nodes ...", 250000, kMaxXmlNodesFloor},
        {"... plus one for every 12 bytes of the file", 12, kXmlBytesPerNode},
        {"an element counts two nodes", 2, kXmlNodesPerElement},
        {"an element of more than 64 attributes", 64, kMaxXmlAttributesPerElement},
        {"elements nested more than 256 deep", 256, kMaxXmlElementDepth},
        {"a folder lists at most 100,000 contacts, groups and notes", 100000,
         kMaxElementRowsPerFolder},
        {"a contact group shows at most its first 10,000 members", 10000, kMaxGroupMembers},
        {"a row keeps at most 1,048,576 characters of its To, From and Subject", 1048576,
         kMaxRowTextLength},
        {"a folder's rows keep 67,108,864 in all", 67108864, kMaxFolderRowTextLength},
        {"after which each row keeps 3,000 (what its cells show)", 3000,
         kRowTextLengthPastFolderBound},
        {"the tree opens folders while it shows fewer than 10,000 folders", 10000,
         CFolderTreeBuilder::kMaxShownFolders},
        {"a snapshot naming a member longer than 1,024 characters is refused", 1024,
         kMaxEntryNameLength},
        {"a log line keeps at most 1,000 characters of each name or path in it", 1000,
         CodePointsBeforeMark(qolm::LoggedText(longLine))},
        {"a log line keeps at most 2,500 characters in all", 2500,
         CodePointsBeforeMark(qolm::BoundedLogLine(longLine))},
        {"the log keeps its latest 20,000 lines", 20000, qolm::kMaxLogLines},

        // Not stated to the user: how the tree's folders come to the interface thread during a
        // scan. The figures were measured (see FolderTreeFeed.h): a hand-over lays out some 5 to
        // 15 ms of labels, and a turn of 1,024 folders or 64 Ki label characters keeps the window
        // answering within a tenth of a second while large trees still come in at full speed.
        // No test can time that, so a change has to come here and be measured again.
        {"folders per hand-over", 128, CFolderTreeFeed::kFoldersPerHandOver},
        {"nested folders per hand-over", 1024, CFolderTreeFeed::kNestedFoldersPerHandOver},
        {"label characters per hand-over", 16384, CFolderTreeFeed::kLabelCharsPerHandOver},
        {"folders per turn of the interface thread", 1024, CFolderTreeFeed::kFoldersPerTurn},
        {"label characters per turn of the interface thread", 65536,
         CFolderTreeFeed::kLabelCharsPerTurn},
    };
    for (const Limit& limit : limits)
        EXPECT_EQ(limit.kept, limit.stated) << limit.readme;
    EXPECT_EQ(shownNote.substr(leftOutAt + 1), ShownTextLeftOutLine(note.size() - 262144));

    // The lines the README quotes, as the program writes them with its own limits.
    EXPECT_EQ(Utf16ToUtf8(AttachmentsLeftOutLine(kMimeMaxAttachmentParts - kShownAttachmentNames)),
              "[9700 more attachments are not listed]");
    EXPECT_EQ(Utf16ToUtf8(qolm::LogLinesDroppedLine(12)), "[12 earlier lines are not kept]");
    EXPECT_EQ(Utf16ToUtf8(RowTextsCutLine(u"Inbox", 16)),
              "Inbox: 16 items keep only part of their To, From and Subject: a row keeps at most "
              "1048576 characters of them, and 3000 once the folder's rows hold 67108864. The "
              "sort, the filter and the report use what is kept.");
}

} // namespace
