#include "app/HtmlReport.h"

#include "app/Utf16LeBytes.h"
#include "platform/ProductName.h"

namespace qolm {

const char16_t kHtmlReportPrefix[] =
    u"<html><head><title>" QOLM_PRODUCT_NAME u" Report</title></head><body>";
const char16_t kHtmlReportSuffix[] = u"</body></html>";

std::u16string EscapeHtmlText(std::u16string_view text) {
    std::u16string out;
    out.reserve(text.size());
    for (char16_t c : text) {
        switch (c) {
        case u'&':
            out += u"&amp;";
            break;
        case u'<':
            out += u"&lt;";
            break;
        case u'>':
            out += u"&gt;";
            break;
        case u'"':
            out += u"&quot;";
            break;
        default:
            out.push_back(c);
        }
    }
    return out;
}

namespace {

void AppendCell(std::u16string& out, const char16_t* tag, const std::u16string& text) {
    out += u"<";
    out += tag;
    out += u">";
    out += text.empty() ? std::u16string(u"&nbsp;") : EscapeHtmlText(text);
    out += u"</";
    out += tag;
    out += u">";
}

} // namespace

std::u16string BuildHtmlTable(const std::vector<std::u16string>& columnTitles,
                              const CItemGridModel& rows) {
    std::u16string out = u"<TABLE BORDER=1>\r\n<TR>";
    for (const std::u16string& title : columnTitles)
        AppendCell(out, u"TH", title);
    out += u"</TR>\r\n";
    const std::size_t count = rows.GetRowCount();
    for (std::size_t id = 0; id < count; ++id) {
        const CItemGridModel::Row* row = rows.FindRowById(static_cast<int>(id));
        if (row == nullptr)
            continue;
        out += u"<TR>";
        for (std::size_t column = 0; column < columnTitles.size(); ++column) {
            AppendCell(out, u"TD",
                       column < row->cells.size() ? row->cells[column].text : std::u16string());
        }
        out += u"</TR>\r\n";
    }
    out += u"</TABLE>";
    return out;
}

std::u16string BuildHtmlReport(const std::vector<std::u16string>& columnTitles,
                               const CItemGridModel& rows) {
    return kHtmlReportPrefix + BuildHtmlTable(columnTitles, rows) + kHtmlReportSuffix;
}

void WriteHtmlReport(const std::u16string& text, const ReportWriteFn& write) {
    static const unsigned char kByteOrderMark[] = {0xFF, 0xFE};
    write(kByteOrderMark, sizeof kByteOrderMark);
    const std::string bytes = Utf16LeBytes(text);
    if (!bytes.empty())
        write(bytes.data(), bytes.size());
}

} // namespace qolm
