// The program's user texts, kept in one place: the sentences its boxes, log, caption, status lines
// and previews show, word for word. A text with a name or a number inside is kept as the parts
// around it (the comment says what goes between) or as a small function in app/FrameTextLines.h.
#pragma once

#include "platform/ProductName.h"

namespace qolm {

inline constexpr char16_t kProductName[] = u"" QOLM_PRODUCT_NAME;
inline constexpr char16_t kMsgStopToContinue[] =
    u"Please stop the running process to continue the process.";
inline constexpr char16_t kMsgStopToClose[] =
    u"Please stop the running process to close the application.";
inline constexpr char16_t kMsgConfirmStop[] = u"Are you sure to stop the running process?";
inline constexpr char16_t kMsgConfirmClose[] = u"Do you want to close the application?";
inline constexpr char16_t kMsgHelpMissing[] =
    u"" QOLM_PRODUCT_NAME u" help file not found, please re-install the software. ";
inline constexpr char16_t kMsgAnotherInstance[] =
    u"Another instance of application is already running";
inline constexpr char16_t kLogApplicationClosed[] = u"Application has been closed.";
// The scan's words for an archive it could not list (warning boxes).
inline constexpr char16_t kMsgCantOpenSource[] = u"cant open source file.......";
inline constexpr char16_t kMsgSourceSizeZero[] = u"file size zero .returning.......";
// The archive failed under the scan (it became shorter, or a read went wrong): said as the scan
// says that it cannot open a file.
inline constexpr char16_t kMsgCantReadSource[] = u"cant read source file.......";
// Memory ran out while the archive was scanned or its folders were shown: said the same way.
inline constexpr char16_t kMsgScanOutOfMemory[] = u"not enough memory to read source file.......";
// An archive with a member that runs past the end of the file, as a copy that stopped early: the
// number of members listed goes between the two parts.
inline constexpr char16_t kMsgCutShortBefore[] = u"The selected olm file seems to be cut short: ";
inline constexpr char16_t kMsgCutShortAfter[] =
    u" members were listed, the rest of the file is missing.";
// The preview of an e-mail whose message would be longer than the preview pane reads.
inline constexpr char16_t kMsgMessageTooLong[] =
    u"This e-mail cannot be shown: its message would be longer than 64 MB, the most the preview "
    u"pane shows.";
// After a listing that passed over item files too large to be read: the folder's name and their
// number, in brackets, go before it.
inline constexpr char16_t kLogItemsTooLarge[] =
    u" Items passed over: larger than 64 MB, too large to be read.";
// Save with folders checked: this program writes no PST file. The number of checked folders goes
// before the text, which has a form for one folder and one for more.
inline constexpr char16_t kMsgSaveOneFolderChecked[] =
    u" folder is checked. Writing folders out as a PST file is not part of this program.";
inline constexpr char16_t kMsgSaveFoldersChecked[] =
    u" folders are checked. Writing folders out as a PST file is not part of this program.";
// Open.
inline constexpr char16_t kMsgSelectValidPathToStart[] =
    u"Please select valid file path to start process.";
// The archive's path goes before it.
inline constexpr char16_t kLogFileSelectedForScan[] = u" File is selected for scanning....";
// The time the job starts goes after it.
inline constexpr char16_t kLogProcessStarts[] = u"" QOLM_PRODUCT_NAME u" process starts.  ";
// A scan that listed the archive's members.
inline constexpr char16_t kCaptionScanCompleted[] = u"Click on folder to see emails.";
inline constexpr char16_t kLogScanCompleted[] =
    u"Scanning process completed for selected file, click on folder to see email items.";
inline constexpr char16_t kMsgScanCompleted[] =
    u"Scanning process completed for selected olm file, click on folder to see email items.";

// A folder's listing. The folder's name goes before the waiting line's second part.
inline constexpr char16_t kLogListingWaitBefore[] = u"Please wait while ";
inline constexpr char16_t kLogListingWaitAfter[] = u" folder is scanning....";
// After "Folder [rows]": the caption of a listing that found items, then the log line's end.
inline constexpr char16_t kCaptionItemsFound[] = u" Items found. ";
inline constexpr char16_t kLogClickForPreview[] = u"Click on emails items to see preview.";
// After "Folder [rows]" of a listing that Stop cut short: the caption ends with a full stop, the
// log line with the second part.
inline constexpr char16_t kCaptionListingStopped[] = u" Listing stopped";
inline constexpr char16_t kLogListingStoppedRest[] = u": the folder's other items are not listed.";
inline constexpr char16_t kLogNoItemsListed[] = u"Select another folder to recover items.";
// A grid cell or contact field whose date the calendar cannot show.
inline constexpr char16_t kInvalidDateTime[] = u"Invalid DateTime";

// The preview of an item that could not be read or shown.
inline constexpr char16_t kMsgPreviewFailed[] = u"Exception Thrown";
// The notice page of a message the viewer could not lay out.
inline constexpr char16_t kMsgMessageNotShown[] = u"The message could not be shown.";
// The notice page, and the log line, of a message whose page the web engine was made to give up.
inline constexpr char16_t kMsgPageNeededMoreMemory[] =
    u"This e-mail cannot be shown: its page needed more memory than a preview may take.";
inline constexpr char16_t kMsgPageNeededMoreTime[] =
    u"This e-mail cannot be shown: its page needed more time than a preview may take.";
inline constexpr char16_t kMsgPageEngineStopped[] =
    u"This e-mail cannot be shown: the web engine stopped while it laid out its page.";

// Snapshots.
inline constexpr char16_t kMsgSnapshotSelectFile[] = u"Please select file to continue the process.";
inline constexpr char16_t kMsgSnapshotSelectSavePath[] =
    u"Please select valid file path to save snapshot.";
// The snapshot's path goes before it.
inline constexpr char16_t kLogSnapshotSaving[] = u" file is saving for snapshot.    ";
inline constexpr char16_t kMsgSnapshotSaved[] =
    u"Saving of Snapshot has been completed successfully.";
inline constexpr char16_t kMsgSnapshotSaveFailed[] =
    u"Saving of Snapshot has failed: the snapshot file could not be written completely.";
inline constexpr char16_t kMsgSnapshotOpenFailed[] =
    u"Failed to open snapshot file to load recovery snapshot.";
// The snapshot's path goes before it.
inline constexpr char16_t kLogSnapshotSelected[] = u" file is selected to load snapshot.";
inline constexpr char16_t kLogSnapshotOpen[] = u"Open snapshot file. ";
inline constexpr char16_t kLogSnapshotReading[] = u"Reading snapshot file. ";
inline constexpr char16_t kLogSnapshotDisplaying[] = u"Displaying folder structure in tree.";
inline constexpr char16_t kMsgSnapshotLoaded[] = u"Loading snapshot process completed.";
inline constexpr char16_t kMsgSnapshotDamaged[] =
    u"The snapshot file is damaged or incomplete, loading recovery snapshot has been stopped.";
inline constexpr char16_t kMsgSnapshotReadFailed[] =
    u"Failed to read snapshot file, loading recovery snapshot has been stopped.";
// A snapshot of which no entry is found in the archive it names.
inline constexpr char16_t kMsgSnapshotMatchesNothing[] =
    u"The snapshot does not match its archive: none of its entries is found there, loading "
    u"recovery snapshot has been stopped.";

// The HTML report, the log file and Save.
inline constexpr char16_t kMsgReportNoRows[] =
    u"No item is present in the list to save the data as HTML.";
inline constexpr char16_t kMsgReportSelectPath[] =
    u"Please select valid HTML path to save the data.";
inline constexpr char16_t kMsgReportCreateFailed[] =
    u"Failed to create HTML file for recovered list data.";
inline constexpr char16_t kMsgReportWriteFailed[] =
    u"Failed to write HTML file for recovered list data, no file was saved.";
inline constexpr char16_t kLogReportStopped[] =
    u"Saving list data to HTML file stopped, no file was saved.";
inline constexpr char16_t kMsgReportSaved[] = u"Saving completed, list data is saved in HTML file.";
inline constexpr char16_t kMsgLogSelectFile[] = u"Please select file.";
inline constexpr char16_t kMsgLogSaved[] = u"Log for OLM to PST process has been saved.";
inline constexpr char16_t kMsgLogWriteFailed[] =
    u"Failed to write the log file, no file was saved.";
inline constexpr char16_t kLogLogFileStopped[] = u"Saving the log file stopped, no file was saved.";
// The first line of a saved log file, and the empty line after it.
inline constexpr char16_t kLogFileHeader[] =
    u"File generated by " QOLM_PRODUCT_NAME u" software.\r\n\r\n";
inline constexpr char16_t kMsgSelectFoldersToSave[] = u"Please select folder(s) to save.";
// A save dialog's name completed to one that exists: the file's name goes before the question.
inline constexpr char16_t kReplaceQuestion[] = u" already exists.\nDo you want to replace it?";

// "Select OLM file".
inline constexpr char16_t kMsgSelectValidFilePath[] =
    u"Please select valid file path to continue the process.";
inline constexpr char16_t kMsgSelectValidFolderPath[] = u"Please select valid folder path.";
inline constexpr char16_t kMsgSelectValidOlmPath[] =
    u"Please select valid OLM file path to continue the process.";
inline constexpr char16_t kMsgSelectValidTempPath[] =
    u"Please select valid temporary folder path to create temporary files during process.";
// "Search OLM files".
inline constexpr char16_t kSearchHint[] =
    u"Click Browse button to select path for OLM file. After selecting path for OLM file, click "
    u"search button to find OLM file.";
inline constexpr char16_t kMsgSelectSearchFolder[] =
    u"Please select folder path to search the files.";
inline constexpr char16_t kMsgSearchFirst[] = u"Please search OLM file to continue the process.";
inline constexpr char16_t kMsgSelectFoundFile[] =
    u"Please select OLM file to continue the process.";
// The number of files found goes after it.
inline constexpr char16_t kStatusFilesFound[] = u"Number of files found: ";
inline constexpr char16_t kStatusNoFileFound[] =
    u"No olm file found. Please select another path to search olm files.";
// The About box's version line.
inline constexpr char16_t kAboutVersion[] = u"" QOLM_PRODUCT_NAME u" v1.0.";

inline constexpr char16_t kHelpFileName[] = u"" QOLM_PRODUCT_NAME u".chm";
// The product page opened when the program closes. A reserved example domain: this build has
// no real site behind it.
inline constexpr char16_t kProductPageUrl[] = u"https://www.quillmorn.example/olm-to-pst/";

// The process exit code after a confirmed close.
inline constexpr int kExitCodeClosed = 16;

} // namespace qolm

namespace qolm {

// ---- reading an item's member ----

// The preview of an item file too large to be read says why in the log, in the listing's words
// (kLogItemsTooLarge); the member's name goes between the two parts.
inline constexpr char16_t kLogItemNotShownBefore[] = u"Item not shown: its file ";
inline constexpr char16_t kLogItemNotShownTooLarge[] =
    u" is larger than 64 MB, too large to be read.";

} // namespace qolm
