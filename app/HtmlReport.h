// The HTML report of the item grid: a UTF-16LE file with a byte-order mark holding a page with one
// table of all the grid's columns and rows. Cell texts come from the archive (subjects, names,
// addresses), so they are escaped: a subject such as "<script>" is shown, never run.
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

// Text with &, <, > and " replaced by their character references.
std::u16string EscapeHtmlText(std::u16string_view text);

// "<TABLE BORDER=1>", a row of <TH> cells with the titles, one <TR> of <TD> cells per row in the
// grid's current row order (rows hidden by the filter included), an empty cell as "&nbsp;", and
// "</TABLE>".
std::u16string BuildHtmlTable(const std::vector<std::u16string>& columnTitles,
                              const CItemGridModel& rows);

// The whole report text: prefix, table, suffix.
std::u16string BuildHtmlReport(const std::vector<std::u16string>& columnTitles,
                               const CItemGridModel& rows);

// Receives a file's bytes; writes all of them or throws (CFileException).
using ReportWriteFn = std::function<void(const void* data, std::size_t size)>;

// The report file's bytes: FF FE, then the text in UTF-16LE in one write.
void WriteHtmlReport(const std::u16string& text, const ReportWriteFn& write);

} // namespace qolm
