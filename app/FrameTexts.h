// Texts the main frame shows in its boxes and log, kept in one place.
#pragma once

namespace qolm {

inline constexpr char16_t kProductName[] = u"Quillmorn OLM to PST";
inline constexpr char16_t kMsgStopToContinue[] =
    u"Please stop the running process to continue the process.";
inline constexpr char16_t kMsgStopToClose[] =
    u"Please stop the running process to close the application.";
inline constexpr char16_t kMsgConfirmStop[] = u"Are you sure to stop the running process?";
inline constexpr char16_t kMsgConfirmClose[] = u"Do you want to close the application?";
inline constexpr char16_t kMsgHelpMissing[] =
    u"Quillmorn OLM to PST help file not found, please re-install the software. ";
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
inline constexpr char16_t kHelpFileName[] = u"Quillmorn OLM to PST.chm";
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
