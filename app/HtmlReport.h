// The HTML report of the item grid: a UTF-16LE file with a byte-order mark holding a page with one
// table of all the grid's columns and rows. Cell texts come from the archive (subjects, names,
// addresses), so they are escaped: a subject such as "<script>" is shown, never run.
//
// The report is written in pieces through one buffer of kWriteBufferBytes, escaped as it goes:
// a grid of 64 rows whose subjects hold a million quotes each makes a report of 800 MB, which
// must never be held in memory.
#pragma once

#include "app/ItemGridModel.h"

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace qolm {

extern const char16_t kHtmlReportPrefix[]; // "<html><head><title>...</title></head><body>"
extern const char16_t kHtmlReportSuffix[]; // "</body></html>"

// Bytes gathered before each write.
inline constexpr std::size_t kWriteBufferBytes = 256 * 1024;

// Receives a file's bytes; writes all of them or throws (CFileException).
using ReportWriteFn = std::function<void(const void* data, std::size_t size)>;

// What a writer of a long file asks of its job; either may be empty.
struct StreamControl {
    // Asked before each write: false stops the writing there.
    std::function<bool()> keepGoing;
    // After each row or line: how many are written.
    std::function<void(std::size_t done)> progress;
};

// UTF-16 text as UTF-16LE bytes into `write`, kWriteBufferBytes at a time.
class CUtf16LeWriter {
  public:
    CUtf16LeWriter(const ReportWriteFn& write, const StreamControl& control);
    void Put(char16_t unit);
    void Put(std::u16string_view text);
    // Writes what is gathered; false (nothing written) once the job says to stop.
    bool Flush();
    // Asks the job, before the next row or line: false once it says to stop.
    bool GoOn();

  private:
    const ReportWriteFn& m_Write;
    const StreamControl& m_Control;
    std::string m_Buffer;
    bool m_bStopped = false;
};

// The grid's rows in the grid's current row order (rows hidden by the filter included), taken on
// the interface thread. The rows stay as they are while a job runs (nothing adds or removes rows
// then), so a worker may read them; the order and the filter may change meanwhile.
std::vector<const CItemGridModel::Row*> GridRowsInOrder(const CItemGridModel& rows);

// The report file's bytes: FF FE, then in UTF-16LE the prefix, "<TABLE BORDER=1>", a row of <TH>
// cells with the titles, one <TR> of <TD> cells per row, an empty cell as "&nbsp;", "</TABLE>"
// and the suffix. Returns false, the file not complete, when `control` says to stop.
bool WriteHtmlReport(const std::vector<std::u16string>& columnTitles,
                     const std::vector<const CItemGridModel::Row*>& rows,
                     const ReportWriteFn& write, const StreamControl& control = {});

} // namespace qolm
