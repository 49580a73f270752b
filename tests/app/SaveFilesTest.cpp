// The HTML report, the log file and the save-file request, without a window.
#include "app/FileDialogs.h"
#include "app/FrameTextLines.h"
#include "app/FrameTexts.h"
#include "app/HtmlReport.h"
#include "app/LogFile.h"
#include "app/SaveFilePrompt.h"
#include "app/Utf16LeBytes.h"
#include "platform/File.h"
#include "platform/MessageBox.h"
#include "platform/TextConv.h"
#include "tests/support/MessageBoxRecorder.h"
#include "tests/support/ScratchFolder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace {

// Runs produce with a writer that appends each chunk to one byte string and, when writes is given,
// counts the calls. The result is every chunk in call order.
std::string
Collect(const std::function<void(const std::function<void(const void*, std::size_t)>&)>& produce,
        int* writes = nullptr) {
    std::string bytes;
    produce([&](const void* data, std::size_t size) {
        bytes.append(static_cast<const char*>(data), size);
        if (writes)
            ++*writes;
    });
    return bytes;
}

// Texts fill cells from column 0 in the given order; columns beyond the list keep their default
// text.
CItemGridModel::Row Row(std::initializer_list<const char16_t*> texts) {
    CItemGridModel::Row row;
    int column = 0;
    for (const char16_t* text : texts)
        row.cells[column++].text = text;
    return row;
}

// Seven header titles, in the same column order that Row fills.
const std::vector<std::u16string> kTitles = {u"S.No.", u"Item Type", u"Attachment", u"To",
                                             u"From",  u"Subject",   u"Date/Time"};

// The report's text, as the file holds it after its byte-order mark.
std::u16string ReportText(const CItemGridModel& rows, int* writes = nullptr) {
    // Checks the little-endian byte-order mark FF FE and an even byte count, then rebuilds each
    // code unit from byte pairs after it: bytes 0x41 0x00 give u'A'. The loop condition at + 1 <
    // size drops a lone trailing byte.
    const std::string bytes = Collect(
        [&](const auto& write) {
            EXPECT_TRUE(qolm::WriteHtmlReport(kTitles, qolm::GridRowsInOrder(rows), write));
        },
        writes);
    EXPECT_EQ(bytes.substr(0, 2), "\xFF\xFE");
    EXPECT_EQ(bytes.size() % 2, 0u);
    std::u16string text;
    for (std::size_t at = 2; at + 1 < bytes.size(); at += 2)
        text.push_back(char16_t(static_cast<unsigned char>(bytes[at]) |
                                static_cast<unsigned char>(bytes[at + 1]) << 8));
    return text;
}

// A single write shows a report this small reaches the writer in one piece. The empty cell becomes
// &nbsp;, é passes through unescaped, and every line ends with \r\n.
TEST(HtmlReportTest, OneRowReportFileIsBomAndUtf16LeText) {
    CItemGridModel rows;
    rows.AddRow(Row({u"1", u"Email", u"", u"b@x", u"a@x", u"Caf\u00e9", u"05/01/2020"}));
    int writes = 0;
    EXPECT_EQ(ReportText(rows, &writes),
              std::u16string(u"<html><head><title>Quillmorn OLM to PST Report</title></head>"
                             u"<body><TABLE BORDER=1>\r\n"
                             u"<TR><TH>S.No.</TH><TH>Item Type</TH><TH>Attachment</TH>"
                             u"<TH>To</TH><TH>From</TH><TH>Subject</TH><TH>Date/Time</TH>"
                             u"</TR>\r\n"
                             u"<TR><TD>1</TD><TD>Email</TD><TD>&nbsp;</TD><TD>b@x</TD>"
                             u"<TD>a@x</TD><TD>Caf\u00e9</TD><TD>05/01/2020</TD></TR>\r\n"
                             u"</TABLE></body></html>"));
    EXPECT_EQ(writes, 1);
}

// A cell holding &nbsp; is escaped like any other text, so it cannot pass for the empty-cell
// marker. Single quotes stay as they are.
TEST(HtmlReportTest, CellTextsAreEscapedNeverMarkup) {
    const std::pair<const char16_t*, const char16_t*> cases[] = {
        {u"<script>alert(1)</script>", u"&lt;script&gt;alert(1)&lt;/script&gt;"},
        {u"Tom & Jerry", u"Tom &amp; Jerry"},
        {u"\"quoted\"", u"&quot;quoted&quot;"},
        {u"&nbsp;", u"&amp;nbsp;"},
        {u"plain 'single'", u"plain 'single'"},
    };
    for (const auto& [cell, escaped] : cases) {
        CItemGridModel rows;
        rows.AddRow(Row({u"1", u"Email", u"", u"", u"", cell, u""}));
        // The failure message shows the case's first five code units, each narrowed to a char.
        EXPECT_NE(ReportText(rows).find(u"<TD>" + std::u16string(escaped) + u"</TD>"),
                  std::u16string::npos)
            << std::string(cell, cell + 5);
    }
}

// Rows go in as beta then alpha. An ascending subject sort puts alpha first, and the filter on
// beta would hide alpha. The report still lists alpha, and lists it before beta.
TEST(HtmlReportTest, RowsFollowTheGridsOrderIncludingFilteredOnes) {
    CItemGridModel rows;
    rows.AddRow(Row({u"1", u"Email", u"", u"", u"", u"beta", u""}));
    rows.AddRow(Row({u"2", u"Email", u"", u"", u"", u"alpha", u""}));
    rows.SortBy(CItemGridModel::kColSubject, true);
    rows.SetFilter(CItemGridModel::kColSubject, u"beta");
    const std::u16string table = ReportText(rows);
    const std::size_t alpha = table.find(u"alpha");
    const std::size_t beta = table.find(u"beta");
    ASSERT_NE(alpha, std::u16string::npos);
    ASSERT_NE(beta, std::u16string::npos);
    EXPECT_LT(alpha, beta);
}

// Rows of quotes, each escaped to six times its length, go out in writes of the buffer's size at
// most: the report is never held whole, and its bytes are those of the rows written one by one.
// Stopped, it writes nothing more.
TEST(HtmlReportTest, LongRowsAreWrittenInPiecesOfTheBuffer) {
    // Each of the 8 rows holds 100000 quotes, each escaped to the six units of &quot;. That makes
    // 600000 units (1.2 MB) per subject cell, far more than one write buffer.
    CItemGridModel rows;
    const std::u16string quotes(100000, u'"');
    for (int i = 0; i < 8; ++i)
        rows.AddRow(Row({u"1", u"Email", u"", u"", u"", quotes.c_str(), u""}));
    std::u16string escapedRow = u"<TR><TD>1</TD><TD>Email</TD><TD>&nbsp;</TD><TD>&nbsp;</TD>"
                                u"<TD>&nbsp;</TD><TD>";
    for (std::size_t i = 0; i < quotes.size(); ++i)
        escapedRow += u"&quot;";
    escapedRow += u"</TD><TD>&nbsp;</TD></TR>\r\n";
    std::u16string expected = u"<html><head><title>Quillmorn OLM to PST Report</title></head>"
                              u"<body><TABLE BORDER=1>\r\n<TR>";
    for (const std::u16string& title : kTitles)
        expected += u"<TH>" + title + u"</TH>";
    expected += u"</TR>\r\n";
    for (int i = 0; i < 8; ++i)
        expected += escapedRow;
    expected += u"</TABLE></body></html>";

    // largest equal to kWriteBufferBytes shows that writes fill the buffer and never go past it.
    std::size_t largest = 0;
    std::string bytes;
    const auto write = [&](const void* data, std::size_t size) {
        largest = std::max(largest, size);
        bytes.append(static_cast<const char*>(data), size);
    };
    std::vector<std::size_t> progress;
    qolm::StreamControl control;
    // Called once per finished row with the count of rows done so far, giving 1 to 8.
    control.progress = [&](std::size_t done) { progress.push_back(done); };
    EXPECT_TRUE(qolm::WriteHtmlReport(kTitles, qolm::GridRowsInOrder(rows), write, control));
    EXPECT_EQ(largest, qolm::kWriteBufferBytes);
    EXPECT_EQ(bytes, "\xFF\xFE" + qolm::Utf16LeBytes(expected));
    EXPECT_EQ(progress, (std::vector<std::size_t>{1, 2, 3, 4, 5, 6, 7, 8}));

    // Stopped after the third row: what was written is a beginning of the same bytes.
    bytes.clear();
    // Returns false once three progress calls have been recorded. The writer then stops after the
    // third row and reports failure.
    control.keepGoing = [&] { return progress.size() < 3; };
    progress.clear();
    EXPECT_FALSE(qolm::WriteHtmlReport(kTitles, qolm::GridRowsInOrder(rows), write, control));
    EXPECT_EQ(progress.size(), 3u);
    // The bound works out to 2 + expected.size() bytes, about half of the full 2 + 2 ×
    // expected.size(). Three rows of eight stay under it.
    EXPECT_LT(bytes.size(), 2 + 2 * expected.size() / 2);
    EXPECT_EQ(bytes, ("\xFF\xFE" + qolm::Utf16LeBytes(expected)).substr(0, bytes.size()));
}

// Wraps a copy of the text as the shared, read-only string that LogLine holds.
qolm::LogLine Shared(const std::u16string& text) {
    return std::make_shared<const std::u16string>(text);
}

// The header comes first and each line gets \r\n, so the empty line becomes a bare \r\n. Unlike
// the report, no FF FE mark precedes it.
TEST(LogFileTest, HeaderThenEachLineWithCrLfNoByteOrderMark) {
    const std::vector<qolm::LogLine> lines = {Shared(u"/a.olm File is selected for scanning...."),
                                              Shared(u"\u00c9t\u00e9"), Shared(u"")};
    EXPECT_EQ(Collect([&](const auto& write) { EXPECT_TRUE(qolm::WriteLogFile(lines, write)); }),
              qolm::Utf16LeBytes(qolm::kLogFileHeader +
                                 std::u16string(u"/a.olm File is selected for scanning....\r\n"
                                                u"\u00c9t\u00e9\r\n"
                                                u"\r\n")));
}

TEST(LogFileTest, EmptyLogWritesTheHeaderAlone) {
    // An empty list still produces the header, with no line endings after it.
    const std::string bytes = Collect([](const auto& write) { qolm::WriteLogFile({}, write); });
    EXPECT_EQ(bytes, qolm::Utf16LeBytes(qolm::kLogFileHeader));
}

// The log keeps its latest kMaxLogLines lines, each of at most kMaxLogLineLength characters;
// its first row then says how many went, and the saved log holds the rows it shows.
TEST(LogFileTest, TheLogKeepsItsLatestLinesAndSaysHowManyWent) {
    qolm::CLogLines log;
    // A 3,000,000-character line is cut to kMaxLogLineLength characters plus a single ellipsis
    // (U+2026).
    log.Append(std::u16string(3000000, u'x'));
    ASSERT_EQ(log.RowCount(), 1u);
    EXPECT_EQ(log.Row(0), std::u16string(qolm::kMaxLogLineLength, u'x') + u"\u2026");
    for (std::size_t i = 1; i < qolm::kMaxLogLines + 12; ++i)
        log.Append(u"line " + DecimalText(i));
    EXPECT_EQ(log.Dropped(), 12u);
    ASSERT_EQ(log.RowCount(), qolm::kMaxLogLines + 1);
    EXPECT_EQ(log.Row(0), u"[12 earlier lines are not kept]");
    EXPECT_EQ(log.Row(1), u"line 12");
    EXPECT_EQ(log.Row(qolm::kMaxLogLines), u"line " + DecimalText(qolm::kMaxLogLines + 11));

    // Rows() is taken before the next Append. The saved bytes still end with line kMaxLogLines +
    // 11, so the later line stays out of the file.
    const std::vector<qolm::LogLine> rows = log.Rows();
    log.Append(u"a line after the save began");
    const std::string bytes = Collect([&](const auto& write) { qolm::WriteLogFile(rows, write); });
    const std::string start = qolm::Utf16LeBytes(std::u16string(qolm::kLogFileHeader) +
                                                 u"[12 earlier lines are not kept]\r\nline 12\r\n");
    EXPECT_EQ(bytes.substr(0, start.size()), start);
    const std::string end =
        qolm::Utf16LeBytes(u"line " + DecimalText(qolm::kMaxLogLines + 11) + u"\r\n");
    EXPECT_EQ(bytes.substr(bytes.size() - end.size()), end);

    // After Clear, the first appended line is row 0 with no note above it, so the dropped count is
    // gone too.
    log.Clear();
    EXPECT_EQ(log.RowCount(), 0u);
    log.Append(u"after Open");
    EXPECT_EQ(log.Row(0), u"after Open");
}

TEST(LogFileTest, FileErrorsAreDescribedWithTheirPath) {
    const std::pair<CFileException::Cause, const char16_t*> cases[] = {
        {CFileException::accessDenied, u"Access to /r/o.txt was denied."},
        {CFileException::fileNotFound, u"/r/o.txt was not found."},
        {CFileException::badPath, u"/r/o.txt contains an incorrect path."},
        {CFileException::diskFull, u"There is not enough room on the disk to write /r/o.txt."},
        {CFileException::genericException,
         u"An unexpected error occurred while accessing /r/o.txt."},
    };
    // Each cause gives its own sentence built around the path.
    for (const auto& [cause, text] : cases)
        EXPECT_EQ(qolm::DescribeFileError(CFileException(cause, 1, "/r/o.txt", "x")), text);
    // A 3,001-character path makes a text exactly kMaxFileErrorText long.
    const std::string longPath = "/" + std::string(3000, 'd');
    EXPECT_EQ(
        qolm::DescribeFileError(CFileException(CFileException::accessDenied, 13, longPath, ""))
            .size(),
        qolm::kMaxFileErrorText);
    // A real open of a folder as a file.
    CFile file;
    CFileException error(CFileException::none, 0, "", "");
    // Opening the directory /tmp as a file fails, fills error, and is described as access denied.
    EXPECT_FALSE(file.Open(std::string("/tmp"), CFile::modeCreate | CFile::modeReadWrite, &error));
    EXPECT_EQ(qolm::DescribeFileError(error), u"Access to /tmp was denied.");
}

// While in scope, it replaces the file-dialog handler with one that records each request, writes
// path into the answer and returns accept. The destructor puts back the handler it replaced, so
// instances restore in reverse order of creation.
class DialogAnswer {
  public:
    DialogAnswer(bool accept, std::u16string path) {
        m_previous = qolm::SetFileDialogHandler(
            [this, accept, path](const qolm::FileDialogRequest& request, std::u16string& chosen) {
                requests.push_back(request);
                chosen = path;
                return accept;
            });
    }
    ~DialogAnswer() { qolm::SetFileDialogHandler(m_previous); }
    std::vector<qolm::FileDialogRequest> requests;

  private:
    qolm::FileDialogHandler m_previous;
};

// The default extension is added only when the last path component has no dot. The dot in "u.d"
// belongs to the folder and does not count, while ".hidden" gets ".txt". FileTitle is the last
// component, extension included.
TEST(SaveFilePromptTest, ChosenPathFillsBothBuffersWithTheDefaultExtension) {
    const struct {
        std::u16string chosen;
        std::u16string fileName;
        std::u16string fileTitle;
    } cases[] = {
        {u"/home/u/run log", u"/home/u/run log.txt", u"run log.txt"},
        {u"/home/u/run.log", u"/home/u/run.log", u"run.log"},
        {u"/home/u.d/run", u"/home/u.d/run.txt", u"run.txt"},
        {u"/home/u/.hidden", u"/home/u/.hidden.txt", u".hidden.txt"},
        {u"/home/u/\u65e5\u8a8c", u"/home/u/\u65e5\u8a8c.txt", u"\u65e5\u8a8c.txt"},
    };
    for (const auto& c : cases) {
        DialogAnswer answer(true, c.chosen);
        CSaveFilePrompt prompt;
        // The literal's own terminating null follows the last \0, ending the filter list. The
        // request shows it as "Text Files (*.TXT)|*.txt", with the trailing separators gone.
        EXPECT_EQ(prompt.ChooseSaveFile(u"Text Files (*.TXT)\0*.txt\0", u"txt", nullptr), 1);
        EXPECT_EQ(std::u16string(prompt.FileName()), c.fileName);
        EXPECT_EQ(std::u16string(prompt.FileTitle()), c.fileTitle);
        ASSERT_EQ(answer.requests.size(), 1u);
        EXPECT_EQ(answer.requests[0].kind, qolm::FileDialogRequest::Kind::SaveFile);
        EXPECT_EQ(answer.requests[0].owner, nullptr);
        EXPECT_TRUE(answer.requests[0].overwritePrompt);
        EXPECT_EQ(answer.requests[0].filter, u"Text Files (*.TXT)|*.txt");
        EXPECT_EQ(answer.requests[0].defaultExtension, u"txt");
    }
}

TEST(SaveFilePromptTest, CancelAndOverlongPathsLeaveEmptyBuffers) {
    // One prompt serves all three scopes. After a success, a cancel returns 0 and leaves FileName
    // empty.
    CSaveFilePrompt prompt;
    {
        DialogAnswer answer(true, u"/first.txt");
        ASSERT_EQ(prompt.ChooseSaveFile(u"T\0*.txt\0", u"txt", nullptr), 1);
    }
    {
        DialogAnswer answer(false, u"/ignored.txt");
        EXPECT_EQ(prompt.ChooseSaveFile(u"T\0*.txt\0", u"txt", nullptr), 0);
        EXPECT_EQ(std::u16string(prompt.FileName()), u"");
    }
    {
        // A slash plus kMaxPath characters is longer than kMaxPath. The call returns 0 and leaves
        // FileTitle empty.
        DialogAnswer answer(true, u"/" + std::u16string(CSaveFilePrompt::kMaxPath, u'a'));
        EXPECT_EQ(prompt.ChooseSaveFile(u"T\0*.txt\0", u"txt", nullptr), 0);
        EXPECT_EQ(std::u16string(prompt.FileTitle()), u"");
    }
}

// The dialog returns a name without extension; the completed name is an existing file, which
// the dialog itself never asked about. Each case: the user's answers to the replace question and
// what the request ends with.
TEST(FileDialogsTest, ReplacingTheFileOfTheCompletedNameIsConfirmed) {
    const CScratchFolder scratch("qolm-savedlg");
    const std::string folder = scratch.Path();
    ASSERT_FALSE(folder.empty());
    // An existing report.HTML stands where the typed name, with no extension, ends up once the
    // default extension is added.
    std::FILE* existing = std::fopen((folder + "/report.HTML").c_str(), "w");
    ASSERT_NE(existing, nullptr);
    std::fclose(existing);
    const std::u16string typed = Utf8ToUtf16(folder) + u"/report";

    // Each No reopens the dialog. The handler accepts while dialogs is at most answers.size(), so
    // after two Nos the third dialog is cancelled and AskFilePath returns false, giving dialogs =
    // answers + 1. A Yes ends the request at once, so dialogs equals the number of answers.
    const struct {
        std::vector<int> answers; // to the replace question, in order
        bool chosen;
        int dialogs;
    } cases[] = {
        {{IDYES}, true, 1},
        {{IDNO, IDYES}, true, 2},
        {{IDNO, IDNO}, false, 3}, // the third dialog is cancelled
    };
    for (const auto& c : cases) {
        int dialogs = 0;
        auto previousDialog = qolm::SetFileDialogHandler(
            [&](const qolm::FileDialogRequest& request, std::u16string& chosen) {
                EXPECT_EQ(request.defaultExtension, u"HTML");
                // Shown again after No, the dialog offers the name the user gave.
                EXPECT_EQ(request.initialPath, dialogs == 0 ? u"" : typed);
                chosen = typed;
                return ++dialogs <= static_cast<int>(c.answers.size());
            });
        std::size_t answered = 0;
        // Answers come from the case's list in order; at() throws if more questions are asked than
        // answers listed.
        const CMessageBoxRecorder questions([&](const RecordedBox& box) {
            EXPECT_EQ(box.caption, kApplicationTitle);
            EXPECT_EQ(box.type, MB_YESNO | MB_ICONWARNING);
            return c.answers.at(answered++);
        });
        qolm::FileDialogRequest request;
        request.kind = qolm::FileDialogRequest::Kind::SaveFile;
        request.defaultExtension = u"HTML";
        std::u16string path;
        EXPECT_EQ(qolm::AskFilePath(request, path), c.chosen);
        if (c.chosen) {
            EXPECT_EQ(path, typed + u".HTML");
        }
        EXPECT_EQ(dialogs, c.dialogs);
        ASSERT_EQ(questions.boxes.size(), c.answers.size());
        // The question names only the completed file name, followed by kReplaceQuestion.
        EXPECT_EQ(questions.boxes[0].text, u"report.HTML" + std::u16string(qolm::kReplaceQuestion));
        // Restored on each pass, so the next case starts from the handler in place before the
        // loop.
        qolm::SetFileDialogHandler(previousDialog);
    }

    // Nothing to ask: the completed name is new, the returned name already had its extension
    // (the dialog asked), or the request wants no prompt.
    const struct {
        std::u16string returned;
        bool overwritePrompt;
        std::u16string expected;
    } quiet[] = {
        {Utf8ToUtf16(folder) + u"/new", true, Utf8ToUtf16(folder) + u"/new.HTML"},
        {typed + u".HTML", true, typed + u".HTML"},
        {typed, false, typed + u".HTML"},
    };
    for (const auto& c : quiet) {
        auto previousDialog =
            qolm::SetFileDialogHandler([&](const qolm::FileDialogRequest&, std::u16string& chosen) {
                chosen = c.returned;
                return true;
            });
        CMessageBoxRecorder boxes;
        // IDNO would decline any question asked, but the count must stay zero in every quiet case.
        boxes.answer = IDNO;
        qolm::FileDialogRequest request;
        request.kind = qolm::FileDialogRequest::Kind::SaveFile;
        request.defaultExtension = u"HTML";
        request.overwritePrompt = c.overwritePrompt;
        std::u16string path;
        EXPECT_TRUE(qolm::AskFilePath(request, path));
        EXPECT_EQ(path, c.expected);
        EXPECT_EQ(boxes.boxes.size(), 0u);
        qolm::SetFileDialogHandler(previousDialog);
    }
}

} // namespace
