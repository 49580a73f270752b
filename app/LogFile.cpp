/*
 * Keeps the bounded in-memory log, writes it out as a UTF-16LE log file and turns a file exception
 * into a message. CLogLines holds at most kMaxLogLines lines and drops the oldest when more come,
 * counting how many went. Once any were dropped, a summary line takes row 0 and every kept line
 * moves down one row. WriteLogFile writes the header, then each line ending in CRLF, until the
 * writer says to stop.
 */
#include "app/LogFile.h"

#include "app/FrameTextLines.h"
#include "platform/FileException.h"
#include "platform/TextConv.h"

namespace qolm {

void CLogLines::Append(std::u16string_view line) {
    // Each line is bounded before it is stored; the lines are shared and const, so Rows hands them
    // out without copying their text.
    m_Lines.push_back(std::make_shared<const std::u16string>(BoundedLogLine(line)));
    if (m_Lines.size() > kMaxLogLines) {
        m_Lines.pop_front();
        ++m_nDropped;
    }
}

void CLogLines::Clear() {
    m_Lines.clear();
    m_nDropped = 0;
}

std::u16string CLogLines::Row(std::size_t row) const {
    // For example, with 3 lines dropped, row 0 is the summary and row 1 is m_Lines[0]. A row past
    // the end gives an empty string.
    if (m_nDropped > 0) {
        if (row == 0)
            return LogLinesDroppedLine(m_nDropped);
        --row;
    }
    return row < m_Lines.size() ? *m_Lines[row] : std::u16string();
}

std::vector<LogLine> CLogLines::Rows() const {
    std::vector<LogLine> rows;
    rows.reserve(RowCount());
    if (m_nDropped > 0)
        rows.push_back(std::make_shared<const std::u16string>(LogLinesDroppedLine(m_nDropped)));
    rows.insert(rows.end(), m_Lines.begin(), m_Lines.end());
    return rows;
}

bool WriteLogFile(const std::vector<LogLine>& lines, const LogWriteFn& write,
                  const StreamControl& control) {
    CUtf16LeWriter out(write, control);
    out.Put(kLogFileHeader);
    for (std::size_t i = 0; i < lines.size() && out.GoOn(); ++i) {
        out.Put(*lines[i]);
        out.Put(u"\r\n");
        if (control.progress)
            control.progress(i + 1);
    }
    return out.Flush();
}

std::u16string DescribeFileError(const CFileException& error) {
    const std::u16string name = error.m_strFileName.empty() ? std::u16string(kUnnamedFile)
                                                            : Utf8ToUtf16(error.m_strFileName);
    std::u16string text;
    switch (error.m_cause) {
    case CFileException::fileNotFound:
        text = FileNotFoundText(name);
        break;
    case CFileException::badPath:
        text = FileBadPathText(name);
        break;
    case CFileException::accessDenied:
        text = FileAccessDeniedText(name);
        break;
    case CFileException::diskFull:
        text = FileDiskFullText(name);
        break;
    case CFileException::hardIO:
        text = FileHardIoText(name);
        break;
    default:
        text = FileOtherErrorText(name);
        break;
    }
    // The message is cut to at most kMaxFileErrorText UTF-16 units.
    if (text.size() > kMaxFileErrorText)
        text.resize(kMaxFileErrorText);
    return text;
}

} // namespace qolm
