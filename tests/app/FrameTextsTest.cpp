// The program's user texts, word for word: each fixed text, and each text built around names and
// numbers, as the user reads it.
#include "app/FrameTextLines.h"
#include "app/FrameTexts.h"
#include "platform/MessageBox.h"
#include "platform/TextConv.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Converts a UTF-16 text to UTF-8 so that each expectation can be a narrow literal. The comparison
// is byte for byte after this conversion, so any non-ASCII character in a text has to appear in
// the expected literal as its UTF-8 bytes.
std::string Utf8(const std::u16string& text) {
    return Utf16ToUtf8(text);
}

// Each case pairs a fixed UTF-16 constant with the exact words the user reads. The case name goes
// into the failure message, so a mismatch says which text changed instead of giving a table index.
TEST(FrameTexts, EachFixedTextReadsWordForWord) {
    // name only labels a failure, text is the null-terminated constant under test, and expected is
    // the literal it must equal once converted.
    struct Case {
        const char* name;
        const char16_t* text;
        const char* expected;
    };
    // Leading and trailing spaces, runs of dots, and line breaks in the expected literals are
    // checked like any word. Several constants are pieces joined around a name or a count, such as
    // "cut short, before" and "cut short, after", or "wait, before" and "wait, after". A lost edge
    // space would run the joined words together, for example "whileInbox folder".
    const Case cases[] = {
        {"product", qolm::kProductName, "Quillmorn OLM to PST"},
        {"box caption", kApplicationTitle, "Quillmorn OLM to PST(Demo)"},
        {"stop to continue", qolm::kMsgStopToContinue,
         "Please stop the running process to continue the process."},
        {"stop to close", qolm::kMsgStopToClose,
         "Please stop the running process to close the application."},
        {"confirm stop", qolm::kMsgConfirmStop, "Are you sure to stop the running process?"},
        {"confirm close", qolm::kMsgConfirmClose, "Do you want to close the application?"},
        {"help missing", qolm::kMsgHelpMissing,
         "Quillmorn OLM to PST help file not found, please re-install the software. "},
        {"another instance", qolm::kMsgAnotherInstance,
         "Another instance of application is already running"},
        {"closed", qolm::kLogApplicationClosed, "Application has been closed."},
        {"cannot open", qolm::kMsgCantOpenSource, "cant open source file......."},
        {"size zero", qolm::kMsgSourceSizeZero, "file size zero .returning......."},
        {"cannot read", qolm::kMsgCantReadSource, "cant read source file......."},
        {"out of memory", qolm::kMsgScanOutOfMemory,
         "not enough memory to read source file......."},
        {"cut short, before", qolm::kMsgCutShortBefore,
         "The selected olm file seems to be cut short: "},
        {"cut short, after", qolm::kMsgCutShortAfter,
         " members were listed, the rest of the file is missing."},
        {"message too long", qolm::kMsgMessageTooLong,
         "This e-mail cannot be shown: its message would be longer than 64 MB, the most the "
         "preview pane shows."},
        {"items too large", qolm::kLogItemsTooLarge,
         " Items passed over: larger than 64 MB, too large to be read."},
        {"one folder checked", qolm::kMsgSaveOneFolderChecked,
         " folder is checked. Writing folders out as a PST file is not part of this program."},
        {"folders checked", qolm::kMsgSaveFoldersChecked,
         " folders are checked. Writing folders out as a PST file is not part of this program."},
        {"no valid path", qolm::kMsgSelectValidPathToStart,
         "Please select valid file path to start process."},
        {"selected for scanning", qolm::kLogFileSelectedForScan,
         " File is selected for scanning...."},
        {"process starts", qolm::kLogProcessStarts, "Quillmorn OLM to PST process starts.  "},
        {"scan caption", qolm::kCaptionScanCompleted, "Click on folder to see emails."},
        {"scan log", qolm::kLogScanCompleted,
         "Scanning process completed for selected file, click on folder to see email items."},
        {"scan box", qolm::kMsgScanCompleted,
         "Scanning process completed for selected olm file, click on folder to see email items."},
        {"wait, before", qolm::kLogListingWaitBefore, "Please wait while "},
        {"wait, after", qolm::kLogListingWaitAfter, " folder is scanning...."},
        {"items found", qolm::kCaptionItemsFound, " Items found. "},
        {"click for preview", qolm::kLogClickForPreview, "Click on emails items to see preview."},
        {"listing stopped", qolm::kCaptionListingStopped, " Listing stopped"},
        {"listing stopped, rest", qolm::kLogListingStoppedRest,
         ": the folder's other items are not listed."},
        {"no items", qolm::kLogNoItemsListed, "Select another folder to recover items."},
        {"invalid date", qolm::kInvalidDateTime, "Invalid DateTime"},
        {"preview failed", qolm::kMsgPreviewFailed, "Exception Thrown"},
        {"message not shown", qolm::kMsgMessageNotShown, "The message could not be shown."},
        {"page needed more memory", qolm::kMsgPageNeededMoreMemory,
         "This e-mail cannot be shown: its page needed more memory than a preview may take."},
        {"page needed more time", qolm::kMsgPageNeededMoreTime,
         "This e-mail cannot be shown: its page needed more time than a preview may take."},
        {"web engine stopped", qolm::kMsgPageEngineStopped,
         "This e-mail cannot be shown: the web engine stopped while it laid out its page."},
        {"snapshot, select file", qolm::kMsgSnapshotSelectFile,
         "Please select file to continue the process."},
        {"snapshot, save path", qolm::kMsgSnapshotSelectSavePath,
         "Please select valid file path to save snapshot."},
        {"snapshot, saving", qolm::kLogSnapshotSaving, " file is saving for snapshot.    "},
        {"snapshot, saved", qolm::kMsgSnapshotSaved,
         "Saving of Snapshot has been completed successfully."},
        {"snapshot, save failed", qolm::kMsgSnapshotSaveFailed,
         "Saving of Snapshot has failed: the snapshot file could not be written completely."},
        {"snapshot, open failed", qolm::kMsgSnapshotOpenFailed,
         "Failed to open snapshot file to load recovery snapshot."},
        {"snapshot, selected", qolm::kLogSnapshotSelected, " file is selected to load snapshot."},
        {"snapshot, open", qolm::kLogSnapshotOpen, "Open snapshot file. "},
        {"snapshot, reading", qolm::kLogSnapshotReading, "Reading snapshot file. "},
        {"snapshot, displaying", qolm::kLogSnapshotDisplaying,
         "Displaying folder structure in tree."},
        {"snapshot, loaded", qolm::kMsgSnapshotLoaded, "Loading snapshot process completed."},
        {"snapshot, damaged", qolm::kMsgSnapshotDamaged,
         "The snapshot file is damaged or incomplete, loading recovery snapshot has been "
         "stopped."},
        {"snapshot, read failed", qolm::kMsgSnapshotReadFailed,
         "Failed to read snapshot file, loading recovery snapshot has been stopped."},
        {"snapshot, matches nothing", qolm::kMsgSnapshotMatchesNothing,
         "The snapshot does not match its archive: none of its entries is found there, loading "
         "recovery snapshot has been stopped."},
        {"report, no rows", qolm::kMsgReportNoRows,
         "No item is present in the list to save the data as HTML."},
        {"report, select path", qolm::kMsgReportSelectPath,
         "Please select valid HTML path to save the data."},
        {"report, create failed", qolm::kMsgReportCreateFailed,
         "Failed to create HTML file for recovered list data."},
        {"report, write failed", qolm::kMsgReportWriteFailed,
         "Failed to write HTML file for recovered list data, no file was saved."},
        {"report, stopped", qolm::kLogReportStopped,
         "Saving list data to HTML file stopped, no file was saved."},
        {"report, saved", qolm::kMsgReportSaved,
         "Saving completed, list data is saved in HTML file."},
        {"log, select file", qolm::kMsgLogSelectFile, "Please select file."},
        {"log, saved", qolm::kMsgLogSaved, "Log for OLM to PST process has been saved."},
        {"log, write failed", qolm::kMsgLogWriteFailed,
         "Failed to write the log file, no file was saved."},
        {"log, stopped", qolm::kLogLogFileStopped,
         "Saving the log file stopped, no file was saved."},
        {"log file header", qolm::kLogFileHeader,
         "File generated by Quillmorn OLM to PST software.\r\n\r\n"},
        {"select folders", qolm::kMsgSelectFoldersToSave, "Please select folder(s) to save."},
        {"replace", qolm::kReplaceQuestion, " already exists.\nDo you want to replace it?"},
        {"settings, file path", qolm::kMsgSelectValidFilePath,
         "Please select valid file path to continue the process."},
        {"folder path", qolm::kMsgSelectValidFolderPath, "Please select valid folder path."},
        {"settings, OLM path", qolm::kMsgSelectValidOlmPath,
         "Please select valid OLM file path to continue the process."},
        {"settings, temp path", qolm::kMsgSelectValidTempPath,
         "Please select valid temporary folder path to create temporary files during process."},
        {"search hint", qolm::kSearchHint,
         "Click Browse button to select path for OLM file. After selecting path for OLM file, "
         "click search button to find OLM file."},
        {"search, folder", qolm::kMsgSelectSearchFolder,
         "Please select folder path to search the files."},
        {"search first", qolm::kMsgSearchFirst, "Please search OLM file to continue the process."},
        {"select found file", qolm::kMsgSelectFoundFile,
         "Please select OLM file to continue the process."},
        {"files found", qolm::kStatusFilesFound, "Number of files found: "},
        {"no file found", qolm::kStatusNoFileFound,
         "No olm file found. Please select another path to search olm files."},
        {"about version", qolm::kAboutVersion, "Quillmorn OLM to PST v1.0."},
        {"help file", qolm::kHelpFileName, "Quillmorn OLM to PST.chm"},
        {"unnamed file", qolm::kUnnamedFile, "an unnamed file"},
    };
    // EXPECT rather than ASSERT, so one run reports every text that differs, not only the first.
    for (const Case& c : cases)
        EXPECT_EQ(Utf8(c.text), c.expected) << c.name;
}

// These texts are built by composer functions from names and counts. Each expected string shows
// where every argument lands and which wording the number selects. LogLinesDroppedLine(12) says
// "lines are", while LogLinesDroppedLine(1) says "line is". SnapshotEntriesLeftOutLine switches
// between "entries ... do ... were" and "entry ... does ... was" in the same way.
TEST(FrameTexts, TextsAroundNamesAndNumbersReadWordForWord) {
    struct Case {
        const char* name;
        // A std::u16string, because the composers return built strings rather than pointers to
        // constants.
        std::u16string text;
        const char* expected;
    };
    // FolderElementsLeftOutLine words its sentence from whichever counts are nonzero. (7, 0) names
    // only items, (0, 2) names only item files, and (7, 2) joins both with "and". In
    // FolderRowTextsCutLine the expected text reads 1048576 as the per-row limit, 3000 as the
    // lower limit, and 67108864 as the folder total at which the lower limit starts. The six
    // File*Text composers each put the same path into a different sentence.
    const Case cases[] = {
        {"unread attachment", qolm::UnreadAttachmentLine(u"r.pdf", u"Local/att/r.pdf"),
         "Attachment \"r.pdf\" not read: its member Local/att/r.pdf is cut short or damaged; the "
         "preview lists it without its content."},
        {"listing wait", qolm::ListingWaitLine(u"Inbox"),
         "Please wait while Inbox folder is scanning...."},
        {"folder rows", qolm::FolderRowsText(u"Inbox", 12), "Inbox [12]"},
        {"too large", qolm::ItemsTooLargeLine(u"Inbox", 2),
         "Inbox [2] Items passed over: larger than 64 MB, too large to be read."},
        {"selected for scan", qolm::FileSelectedForScanLine(u"/a.olm"),
         "/a.olm File is selected for scanning...."},
        {"item too large", qolm::ItemNotShownTooLargeLine(u"Local/Inbox/m.xml"),
         "Item not shown: its file Local/Inbox/m.xml is larger than 64 MB, too large to be read."},
        {"log lines dropped", qolm::LogLinesDroppedLine(12), "[12 earlier lines are not kept]"},
        {"log line dropped", qolm::LogLinesDroppedLine(1), "[1 earlier line is not kept]"},
        {"more unread", qolm::UnreadAttachmentsMoreLine(5),
         "5 more attachments not read: their members are cut short or damaged; the preview lists "
         "them without their content."},
        {"snapshot entries left out", qolm::SnapshotEntriesLeftOutLine(12),
         "12 entries of the snapshot do not match its archive and were left out."},
        {"snapshot entry left out", qolm::SnapshotEntriesLeftOutLine(1),
         "1 entry of the snapshot does not match its archive and was left out."},
        {"group members", qolm::GroupMembersLeftOutLine(u"Team", 11, 10000),
         "Team: 11 members not shown: a group shows at most 10000 members."},
        {"elements", qolm::FolderElementsLeftOutLine(u"Book", 7, 0, 100000),
         "Book: 7 items not listed: a folder lists at most 100000 contacts, groups and notes."},
        {"element files", qolm::FolderElementsLeftOutLine(u"Book", 0, 2, 100000),
         "Book: 2 item files not listed: a folder lists at most 100000 contacts, groups and "
         "notes."},
        {"elements and files", qolm::FolderElementsLeftOutLine(u"Book", 7, 2, 100000),
         "Book: 7 items and 2 item files not listed: a folder lists at most 100000 contacts, "
         "groups and notes."},
        {"row texts cut", qolm::FolderRowTextsCutLine(u"Inbox", 16, 1048576, 3000, 67108864),
         "Inbox: 16 items keep only part of their To, From and Subject: a row keeps at most "
         "1048576 characters of them, and 3000 once the folder's rows hold 67108864. The sort, "
         "the filter and the report use what is kept."},
        {"not found", qolm::FileNotFoundText(u"/a.txt"), "/a.txt was not found."},
        {"bad path", qolm::FileBadPathText(u"/a.txt"), "/a.txt contains an incorrect path."},
        {"denied", qolm::FileAccessDeniedText(u"/a.txt"), "Access to /a.txt was denied."},
        {"disk full", qolm::FileDiskFullText(u"/a.txt"),
         "There is not enough room on the disk to write /a.txt."},
        {"hardware", qolm::FileHardIoText(u"/a.txt"),
         "A hardware I/O error was reported while accessing /a.txt."},
        {"other", qolm::FileOtherErrorText(u"/a.txt"),
         "An unexpected error occurred while accessing /a.txt."},
    };
    // Same reporting loop as the fixed texts, with the conversion done on a built string.
    for (const Case& c : cases)
        EXPECT_EQ(Utf8(c.text), c.expected) << c.name;
}

// A name or path of any length in a log line or the caption: each composer keeps its first
// kLoggedTextLength characters, "…", and all its words.
TEST(FrameTexts, LongNamesAreCutWhereTheLineIsMade) {
    // A 5,000,000-character name is far beyond kLoggedTextLength, so every composer below has to
    // cut it. The test checks both the exact result and the length bound.
    const std::u16string name(5000000, u'n');
    // The expected form of a cut name: exactly kLoggedTextLength characters, then one U+2026
    // ellipsis.
    const std::u16string cut = std::u16string(qolm::kLoggedTextLength, u'n') + u"\u2026";
    // Both text and expected stay in UTF-16, so the ellipsis is compared as the single code unit
    // it is, with no conversion in between.
    const struct {
        const char* name;
        std::u16string text;
        std::u16string expected;
    } cases[] = {
        {"group", qolm::GroupMembersLeftOutLine(name, 1, 10000),
         cut + u": 1 members not shown: a group shows at most 10000 members."},
        {"wait", qolm::ListingWaitLine(name),
         u"Please wait while " + cut + u" folder is scanning...."},
        {"rows", qolm::FolderRowsText(name, 3), cut + u" [3]"},
        {"scan", qolm::FileSelectedForScanLine(name), cut + u" File is selected for scanning...."},
        {"attachment", qolm::UnreadAttachmentLine(name, name),
         u"Attachment \"" + cut + u"\" not read: its member " + cut +
             u" is cut short or damaged; the preview lists it without its content."},
        {"elements", qolm::FolderElementsLeftOutLine(name, 1, 0, 100000),
         cut + u": 1 items not listed: a folder lists at most 100000 contacts, groups and notes."},
    };
    // The attachment case cuts the name and the member path separately, so its line holds two cut
    // copies.
    for (const auto& c : cases) {
        EXPECT_EQ(c.text, c.expected) << c.name;
        // The bound covers the whole line, fixed words included. For the attachment line to pass,
        // kMaxLogLineLength must be at least 2 × (kLoggedTextLength + 1) plus the length of that
        // line's fixed wording.
        EXPECT_LE(c.text.size(), qolm::kMaxLogLineLength) << c.name;
    }
    // A character beyond U+FFFF counts one and is never split; a text of the length is whole.
    const std::u16string pairs = std::u16string(3, u'a') + u"\U0001F600\U0001F600";
    // With a limit of 4, CutText keeps the three 'a' and the first emoji with both of its code
    // units, then adds the ellipsis. A cut made by code units would have split that pair.
    EXPECT_EQ(qolm::CutText(pairs, 4), u"aaa\U0001F600\u2026");
    // A limit of 5 equals the character count, so the text comes back unchanged and without an
    // ellipsis.
    EXPECT_EQ(qolm::CutText(pairs, 5), pairs);
    // A text of exactly kLoggedTextLength characters is returned whole. Cutting starts only past
    // the length.
    EXPECT_EQ(qolm::LoggedText(cut.substr(0, qolm::kLoggedTextLength)),
              cut.substr(0, qolm::kLoggedTextLength));
}

} // namespace
