/*
 * Writes the item grid as an HTML report through a bounded UTF-16LE buffer. CUtf16LeWriter turns
 * each UTF-16 unit into two little-endian bytes and passes the buffer to the write function each
 * time it fills. GoOn asks the job's keepGoing once per row, and the stop it records is kept.
 * After a stop, Flush discards whatever was gathered instead of writing it. WriteHtmlReport writes
 * the byte-order mark, the header row and each row, then ends with Flush, whose result tells
 * whether the report was finished.
 */
#include "app/HtmlReport.h"

#include "app/HtmlEscape.h"
#include "platform/ProductName.h"

namespace qolm {

const char16_t kHtmlReportPrefix[] =
    u"<html><head><title>" QOLM_PRODUCT_NAME u" Report</title></head><body>";
const char16_t kHtmlReportSuffix[] = u"</body></html>";

CUtf16LeWriter::CUtf16LeWriter(const ReportWriteFn& write, const StreamControl& control)
    : m_Write(write), m_Control(control) {
    m_Buffer.reserve(kWriteBufferBytes);
}

void CUtf16LeWriter::Put(char16_t unit) {
    // Flushes before a unit would overflow, so the buffer never holds more than kWriteBufferBytes.
    if (m_Buffer.size() + 2 > kWriteBufferBytes)
        Flush();
    // Low byte first: unit 0x00E9 becomes bytes E9 00.
    m_Buffer.push_back(static_cast<char>(unit & 0xFF));
    m_Buffer.push_back(static_cast<char>((unit >> 8) & 0xFF));
}

void CUtf16LeWriter::Put(std::u16string_view text) {
    for (char16_t unit : text)
        Put(unit);
}

bool CUtf16LeWriter::GoOn() {
    // Once keepGoing has said false, it is not asked again.
    if (!m_bStopped && m_Control.keepGoing && !m_Control.keepGoing())
        m_bStopped = true;
    return !m_bStopped;
}

bool CUtf16LeWriter::Flush() {
    if (GoOn() && !m_Buffer.empty())
        m_Write(m_Buffer.data(), m_Buffer.size());
    // Once stopped, what follows is dropped as it comes: the buffer never grows past its bound.
    m_Buffer.clear();
    return !m_bStopped;
}

namespace {

// A cell with its text escaped (&, <, > and " as their character references).
void PutCell(CUtf16LeWriter& out, std::u16string_view tag, std::u16string_view text) {
    out.Put(u"<");
    out.Put(tag);
    out.Put(u">");
    if (text.empty())
        out.Put(u"&nbsp;");
    EscapeHtml(
        text, [&out](std::u16string_view run) { out.Put(run); },
        [&out](std::string_view reference) {
            // References are ASCII, so each byte widens to one UTF-16 unit.
            for (char c : reference)
                out.Put(static_cast<char16_t>(c));
        });
    out.Put(u"</");
    out.Put(tag);
    out.Put(u">");
}

} // namespace

std::vector<const CItemGridModel::Row*> GridRowsInOrder(const CItemGridModel& rows) {
    std::vector<const CItemGridModel::Row*> ordered;
    const std::size_t count = rows.GetRowCount();
    ordered.reserve(count);
    for (std::size_t id = 0; id < count; ++id) {
        // Ids 0 to count-1 follow the current order; an id with no row is skipped.
        if (const CItemGridModel::Row* row = rows.FindRowById(static_cast<int>(id)))
            ordered.push_back(row);
    }
    return ordered;
}

bool WriteHtmlReport(const std::vector<std::u16string>& columnTitles,
                     const std::vector<const CItemGridModel::Row*>& rows,
                     const ReportWriteFn& write, const StreamControl& control) {
    CUtf16LeWriter out(write, control);
    out.Put(u'\uFEFF'); // the byte-order mark, FF FE
    out.Put(kHtmlReportPrefix);
    out.Put(u"<TABLE BORDER=1>\r\n<TR>");
    for (const std::u16string& title : columnTitles)
        PutCell(out, u"TH", title);
    out.Put(u"</TR>\r\n");
    // After a stop, the rest of the table is only put into the buffer, and Flush drops it there.
    for (std::size_t i = 0; i < rows.size() && out.GoOn(); ++i) {
        const CItemGridModel::Row& row = *rows[i];
        out.Put(u"<TR>");
        for (std::size_t column = 0; column < columnTitles.size(); ++column)
            PutCell(out, u"TD",
                    column < row.cells.size() ? std::u16string_view(row.cells[column].text)
                                              : std::u16string_view());
        out.Put(u"</TR>\r\n");
        if (control.progress)
            control.progress(i + 1);
    }
    out.Put(u"</TABLE>");
    out.Put(kHtmlReportSuffix);
    // False if the job said to stop at any point, even if earlier pieces were written.
    return out.Flush();
}

} // namespace qolm
