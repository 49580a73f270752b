// The log: its lines as the log list holds them, and the log file that saves them as UTF-16LE
// text without a byte-order mark, after a one-line header and an empty line (kLogFileHeader),
// every line ended by CR LF.
#pragma once

#include "app/FrameTexts.h"
#include "app/HtmlReport.h"

#include <cstddef>
#include <cstdint>
#include <deque>
#include <memory>
#include <string>
#include <vector>

class CFileException;

namespace qolm {

// The longest file-error text a box shows.
inline constexpr std::size_t kMaxFileErrorText = 1024;

// Lines the log keeps. A run that logs more lets its oldest lines go and its first row says how
// many went: what the user needs is what the latest jobs said (the result of the last listing,
// preview or save), and a log that stopped taking lines would hide exactly that. Each line is at
// most kMaxLogLineLength characters; most are some tens, and a listing or a preview logs one to
// three, so a day's work fits. Even of the longest lines the log then holds some 100 MB.
inline constexpr std::size_t kMaxLogLines = 20000;

// One line, shared: a save of the log takes the lines as they are while the log goes on.
using LogLine = std::shared_ptr<const std::u16string>;

// The log's lines, in order of arrival; interface thread only.
class CLogLines {
  public:
    // Appends the line bounded to kMaxLogLineLength; past kMaxLogLines lines, the oldest goes.
    void Append(std::u16string_view line);
    void Clear();
    // The rows the log shows: LogLinesDroppedLine first when lines went, then the lines kept.
    std::size_t RowCount() const { return m_Lines.size() + (m_nDropped > 0 ? 1 : 0); }
    std::u16string Row(std::size_t row) const;
    std::uint64_t Dropped() const { return m_nDropped; }
    // The rows as they are now, for a worker that saves them.
    std::vector<LogLine> Rows() const;

  private:
    std::deque<LogLine> m_Lines;
    std::uint64_t m_nDropped = 0;
};

// Receives the file's bytes; writes all of them or throws (CFileException).
using LogWriteFn = ReportWriteFn;

// Writes the header and the lines through one bounded buffer. Returns false, with not every line
// written, when `control` says to stop.
bool WriteLogFile(const std::vector<LogLine>& lines, const LogWriteFn& write,
                  const StreamControl& control = {});

// What went wrong with a file, in words for a message box; at most kMaxFileErrorText characters.
std::u16string DescribeFileError(const CFileException& error);

} // namespace qolm
