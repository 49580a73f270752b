// The program's user texts, word for word: each fixed text, and each text built around names and
// numbers, as the user reads it.
#include "app/FrameTextLines.h"
#include "app/FrameTexts.h"
#include "platform/MessageBox.h"
#include "platform/TextConv.h"

#include <gtest/gtest.h>

#include <string>

namespace {

std::string Utf8(const std::u16string& text) {
    return Utf16ToUtf8(text);
}

TEST(FrameTexts, EachFixedTextReadsWordForWord) {
    struct Case {
        const char* name;
        const char16_t* text;
        const char* expected;
    };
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
        {"report, no rows", qolm::kMsgReportNoRows,
         "No item is present in the list to save the data as HTML."},
        {"report, select path", qolm::kMsgReportSelectPath,
         "Please select valid HTML path to save the data."},
        {"report, create failed", qolm::kMsgReportCreateFailed,
         "Failed to create HTML file for recovered list data."},
        {"report, write failed", qolm::kMsgReportWriteFailed,
         "Failed to write HTML file for recovered list data, the file is incomplete."},
        {"report, saved", qolm::kMsgReportSaved,
         "Saving completed, list data is saved in HTML file."},
        {"log, select file", qolm::kMsgLogSelectFile, "Please select file."},
        {"log, saved", qolm::kMsgLogSaved, "Log for OLM to PST process has been saved."},
        {"log, write failed", qolm::kMsgLogWriteFailed,
         "Failed to write the log file, the file is incomplete."},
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
    for (const Case& c : cases)
        EXPECT_EQ(Utf8(c.text), c.expected) << c.name;
}

TEST(FrameTexts, TextsAroundNamesAndNumbersReadWordForWord) {
    struct Case {
        const char* name;
        std::u16string text;
        const char* expected;
    };
    const Case cases[] = {
        {"unread attachment", qolm::UnreadAttachmentLine(u"r.pdf", u"Local/att/r.pdf"),
         "Attachment \"r.pdf\" not read: its member Local/att/r.pdf is cut short or damaged; the "
         "preview lists it without its content."},
        {"more unread", qolm::UnreadAttachmentsMoreLine(5),
         "5 more attachments not read: their members are cut short or damaged; the preview lists "
         "them without their content."},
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
    for (const Case& c : cases)
        EXPECT_EQ(Utf8(c.text), c.expected) << c.name;
}

} // namespace
