// Texts cut to what a window control can show, before the control measures or lays them out. The
// toolkit lays a text out whole: a 300 KB To line (an e-mail to 5,000 people) cost a grid cell's
// ellipsis and the preview's header band over a second at every repaint, and a note of 60 MB took
// the text view gigabytes. A cell, a header text or a list value shows one line of at most
// kShownLineLength characters; a text view the beginning of a long text and a line that says how
// much of it is not shown. What the record holds (for sorting, filtering, the report and the
// message file) is not cut.
#pragma once

#include "app/FrameTextLines.h"

#include <cstddef>
#include <string>
#include <string_view>

// Characters of one line of a cell, a header text or a list value: wider than any screen even
// in the narrowest letters (some 3 pixels each), and laid out in well under a millisecond.
constexpr std::size_t kShownLineLength = 1000;
// Characters a text view shows of a long text: some hundreds of pages, which the text view still
// takes in a tenth of a second or so.
constexpr std::size_t kShownTextLength = 256 * 1024;
// Characters of one line of a text view: a paragraph of plain text is one line, and the text
// view lays a line out whole.
constexpr std::size_t kShownTextLineLength = 10000;

// Code points shown of one cluster (a letter and the marks on it, a syllable of jamo, an emoji
// sequence): its first and the 30 after it, the run of non-starters that Unicode's stream-safe
// text format allows. The toolkit shapes a cluster as one piece at a cost that grows with the
// square of its length (a letter with 9,999 accents took it seconds); the clusters of real
// writing hold a few code points, the longest emoji sequences ten.
constexpr std::size_t kShownClusterLength = 31;
// Characters shown of a file name: most file systems take at most 255 bytes for one.
constexpr std::size_t kShownFileNameLength = 255;

// The mark at the end of a cut line.
constexpr char16_t kShownCutMark = u'\u2026'; // "…"

// `text` on one line (each line end, tab or other control character a blank, a CR LF pair one
// blank) of at most maxChars characters, a character being a code point (a surrogate pair is one
// and is never split, and a CR LF pair counts as one); when more follows, the line ends with
// kShownCutMark after those maxChars characters. Reads no more than its first 2 * maxChars code
// units.
std::u16string ShownLine(std::u16string_view text, std::size_t maxChars = kShownLineLength);

// What a text view shows of the UTF-8 `text`: its first maxChars characters (code points; a
// UTF-8 sequence is never split), a line longer than maxLineChars cut after that many with
// kShownCutMark, and, when anything was left out, a last line of its own saying how many
// characters of the text are not shown (ShownTextLeftOutLine). Line ends are LF, CR or CR LF.
// Ill-formed UTF-8 decodes as Utf8ToUtf16 decodes it.
std::u16string ShownText(std::string_view text, std::size_t maxChars = kShownTextLength,
                         std::size_t maxLineChars = kShownTextLineLength);
// The null record text shows as an empty text.
std::u16string ShownText(const char* text);

// An attachment's name as a list shows it: ShownLine's line of at most kShownFileNameLength
// characters, without any direction control (a file name needs none, and an override would let
// "gnp.exe" read as a picture).
std::u16string ShownFileName(std::u16string_view name);

// Attachment names the preview's list shows: a real e-mail carries some tens at most, and the
// list, one row high, shows a few at a time; the list lays every name it holds out before it
// draws (10,000 names took the interface thread seconds).
constexpr std::size_t kShownAttachmentNames = 300;
