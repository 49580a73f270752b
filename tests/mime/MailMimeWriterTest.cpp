// The mail writer: records built by hand over a small generated archive, composed into message
// files and read back with the library's own parser.
#include "mime/MimeBody.h"
#include "mime/MimeHeader.h"
#include "mime/OlmMailMimeWriter.h"
#include "olm/OlmItemReader.h"
#include "platform/File.h"
#include "platform/TextConv.h"
#include "tests/support/ScratchFolder.h"
#include "tests/support/WholeFile.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <optional>
#include <regex>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

// The value is 30 × 1,048,576 bytes. The layout's "big" member has exactly this size, so it is
// written without content, and "limit" is one byte smaller, so its content is kept.
constexpr std::uint64_t kLimit = 31457280; // SetContent keeps content only below this

// The archive every test reads attachments from; the e-mail's own entry is kMailEntry.
const char* const kArchiveLayout = R"({"members": [
  {"op": "add", "name": "Local/att/one", "data": "hello"},
  {"op": "add", "name": "Local/att/big", "size": 31457280, "fill": "zero"},
  {"op": "add", "name": "Local/att/limit", "size": 31457279, "fill": "zero"},
  {"op": "add", "name": "Local/att/deflated", "data": "deflated deflated deflated text", "method": "deflate"},
  {"op": "add", "name": "Local/att/one", "data": "second copy, nearer the mail"},
  {"op": "add", "name": "Local/att/empty", "data": ""},
  {"op": "add", "name": "Local/att/caf\u00e9\u2014x", "data": "utf-8 name"},
  {"op": "add", "name": "Local/mail.xml", "data": "<emails/>"},
  {"op": "add", "name": "Local/att/after", "data": "after the mail"}
]})";
// Counting from zero, the members are: one, big, limit, deflated, the second one, empty, the UTF-8
// name, mail.xml, after. The e-mail is therefore index 7. Compose searches from index 6 by
// default, so "after" at index 8 is never found, and "one" resolves to the copy at index 4.
constexpr std::uint64_t kMailEntry = 7;

// One part of a stored multipart message: its header, and the length of its content text.
struct StoredPart {
    // Parsed with CMimeHeader::Load only, so the part's content is never decoded.
    CMimeHeader header;
    // The bytes between the end of the part's header and the next delimiter; it is zero for an
    // empty part.
    size_t contentLength = 0;
};

// The parts of a message text, read without decoding their content (which a test of many
// megabytes need not pay for).
std::vector<StoredPart> StoredParts(const std::string& text) {
    // Empty when the message header cannot be found or parsed, so a test that checks the size
    // fails instead of indexing.
    std::vector<StoredPart> parts;
    CMimeHeader top;
    // The first blank line ends the top-level header. The four bytes of CR LF CR LF are passed to
    // Load so that it sees the header's end.
    const size_t headerEnd = text.find("\r\n\r\n");
    if (headerEnd == std::string::npos || top.Load(text.data(), headerEnd + 4) <= 0)
        return parts;
    // The leading CR LF means a boundary string that appears inside a line does not start a part.
    const std::string delimiter = "\r\n--" + top.GetBoundary();
    // The search starts at the blank line. Its second CR LF serves as the first delimiter's
    // leading CR LF, so "\r\n\r\n--B\r\n" opens part one.
    for (size_t pos = text.find(delimiter, headerEnd); pos != std::string::npos;) {
        // For "--B\r\n", start lands on the first byte of the part's header.
        const size_t start = pos + delimiter.size() + 2; // past the delimiter line's CR LF
        // The two bytes after the boundary are "--" only on the closing delimiter "--B--". That
        // ends the walk, as does a start that lies past the text.
        if (text.compare(start - 2, 2, "--") == 0 || start > text.size())
            break;
        const size_t next = text.find(delimiter, start);
        // A message without a closing delimiter lets its last part run to the end of the text.
        const size_t end = next == std::string::npos ? text.size() : next;
        StoredPart part;
        // Load returns the bytes it consumed. A negative result is clamped to zero below, so the
        // whole span then counts as content.
        const std::int64_t headerLength = part.header.Load(text.data() + start, end - start);
        part.contentLength =
            end - start - static_cast<size_t>(std::max<std::int64_t>(0, headerLength));
        parts.push_back(std::move(part));
        // When no further delimiter exists, next is npos and the loop stops after storing this
        // part.
        pos = next;
    }
    return parts;
}

// The boundary varies from run to run: B stands for it in expected texts.
std::string WithoutBoundary(const std::string& text) {
    // Only a boundary of the writer's form, digits included, becomes B. Any other text stays as
    // written, so expected strings still catch stray characters.
    return std::regex_replace(text, std::regex("__=_Part_Boundary_00[1-9]_\\d{6}\\.\\d{6}"), "B");
}

std::string Content(const CMimeBody& part) {
    // A part without content compares equal to "", which lets the tables write "" for an empty
    // part.
    return part.GetContent() ? std::string(part.GetContent(), part.GetContentLength()) : "";
}

// One archive is built for the whole suite. Each test gets a fresh reader, record and attachment
// list, so tests cannot leak state into one another.
class MailMimeWriterTest : public ::testing::Test {
  protected:
    static void SetUpTestSuite() {
        // The scratch folder is held in an optional so that it can be created in the static setup
        // and released in the teardown.
        s_scratch.emplace("qolm_mime_writer");
        s_dir = s_scratch->Path();
        // An empty path means the folder could not be made; every later test would fail on it, so
        // the setup stops here.
        ASSERT_FALSE(s_dir.empty());
        std::ofstream(s_dir / "layout.json") << kArchiveLayout;
        // The generator script builds test.olm from the layout in kArchiveLayout. A non-zero exit
        // status fails the setup and prints the command.
        const std::string command = "python3 \"" QOLM_TOOLS_DIR "/olmgen.py\" build \"" +
                                    (s_dir / "test.olm").string() + "\" \"" +
                                    (s_dir / "layout.json").string() + "\"";
        ASSERT_EQ(std::system(command.c_str()), 0) << command;
    }
    // Resetting the optional destroys the scratch folder object once every test of the suite has
    // run.
    static void TearDownTestSuite() { s_scratch.reset(); }

    void SetUp() override {
        // The scan is repeated for each test because tests add entries to m_Entries and names to
        // m_Names, and those must not reach the next test.
        ASSERT_EQ(m_Reader.m_ZipReader.ScanArchive(Archive()), OlmScanOutcome::Completed);
        // Nine entries confirms the layout was built as written, which the indexes in kMailEntry
        // and the tables rely on.
        ASSERT_EQ(m_Reader.m_ZipReader.m_Entries.size(), 9u);
        // Header encoding is on unless a test turns it off.
        m_Reader.SetEncodeHeaders(1);
        // Zeroing leaves every pointer of the record null and every length and code page zero. The
        // writer treats each null field as absent.
        std::memset(&m_Record, 0, sizeof m_Record);
    }

    static std::u16string Archive() { return Utf8ToUtf16((s_dir / "test.olm").string()); }

    // Composes m_Record into a file and returns the file's text.
    std::string Compose(std::uint64_t searchStart = kMailEntry - 1) {
        // The old file is removed first, so a write that fails cannot leave an earlier message to
        // be read back.
        const fs::path out = s_dir / "out.mht";
        fs::remove(out);
        EXPECT_EQ(
            m_Reader.WriteMailAsMime(&m_Record, Utf8ToUtf16(out.string()), searchStart, Archive()),
            1);
        return ReadWholeFile(out);
    }

    // Composes and parses the result.
    std::unique_ptr<CMimeBody> ComposeAndLoad(std::uint64_t searchStart = kMailEntry - 1) {
        const std::string text = Compose(searchStart);
        auto message = std::make_unique<CMimeBody>();
        // The parser must consume the whole text. A shorter count would mean the message ends
        // early or has trailing bytes.
        EXPECT_EQ(message->Load(text.data(), text.size()), static_cast<std::int64_t>(text.size()));
        return message;
    }

    // An entry listed far beyond the end of the archive: reading it throws.
    void AddUnreadableEntry(std::u16string_view name, std::uint64_t size) {
        // The entry is listed only in the reader's table and has no member in the archive file.
        OlmArchiveEntry entry;
        entry.Name = m_Reader.m_ZipReader.m_Names.Add(name);
        // 2^40 bytes lies past any archive the tests build, so any attempt to read the data fails.
        entry.DataOffset = 1ull << 40;
        // Compressed and uncompressed sizes are equal, so size checks see the given size whether
        // or not they look at the compressed one.
        entry.CompressedSize = size;
        entry.UncompressedSize = size;
        m_Reader.m_ZipReader.m_Entries.push_back(entry);
    }

    void AddAttachment(const char* url, const char* name = "file.pdf",
                       const char* type = "application/pdf", const char* cid = nullptr) {
        // Each URL lives in its own heap string. Growing m_Urls moves only the unique_ptr, so the
        // URL pointer kept in earlier attachment records stays valid. A null URL gives a null
        // pointer.
        m_Urls.push_back(url ? std::make_unique<std::string>(url) : nullptr);
        // Value-initialised, so any field not set below stays null or zero.
        OlmAttachmentRecord a{};
        a.Name = name;
        a.ContentType = type;
        a.ContentID = cid;
        a.URL = m_Urls.back() ? m_Urls.back()->data() : nullptr;
        m_Attachments.push_back(a);
        // Points at the vector object, not its storage, so reallocation as more attachments are
        // added does not invalidate it.
        m_Record.Attachments = &m_Attachments;
    }

    // Shared by every test of the suite; it is set in SetUpTestSuite and reset in
    // TearDownTestSuite.
    static std::optional<CScratchFolder> s_scratch;
    static fs::path s_dir;
    COlmItemReader m_Reader;
    // Filled by each test and zeroed in SetUp.
    OlmMailRecord m_Record;
    std::vector<OlmAttachmentRecord> m_Attachments;
    std::vector<std::unique_ptr<std::string>> m_Urls;
};

std::optional<CScratchFolder> MailMimeWriterTest::s_scratch;
fs::path MailMimeWriterTest::s_dir;

} // namespace

// A null record makes the writer return 0 and create no file at all, not even an empty one.
TEST_F(MailMimeWriterTest, ANullRecordWritesNothing) {
    const fs::path out = s_dir / "null.mht";
    EXPECT_EQ(m_Reader.WriteMailAsMime(nullptr, Utf8ToUtf16(out.string()), 0, Archive()), 0);
    EXPECT_FALSE(fs::exists(out));
}

// With only a subject, the message is still multipart/mixed. It holds one body part with neither
// header nor content, followed by the closing delimiter.
TEST_F(MailMimeWriterTest, ARecordWithOnlyASubject) {
    char subject[] = "ab";
    m_Record.Subject = subject;
    EXPECT_EQ(WithoutBoundary(Compose()), "Subject: =?utf-8?B?YWI=?=\r\n"
                                          "Content-Type: multipart/mixed; boundary=\"B\"\r\n"
                                          "\r\n--B\r\n"
                                          "\r\n"
                                          "\r\n--B--\r\n");
}

// The subject comes from ThreadTopic only when Subject is null. An empty Subject is still written
// as an empty encoded word, and To is written before Subject.
TEST_F(MailMimeWriterTest, HeaderValuesTable) {
    char empty[] = "";
    char ab[] = "ab";
    char topic[] = "topic";
    // The quotes, angle brackets and comma stay inside one encoded word. The address list is
    // encoded whole, not name by name.
    char from[] = "J\xC3\xB6rg \"Jo\"<j@x>,Ann<a@x>";
    struct Case {
        char* subject;
        char* topic;
        char* to;
        const char* expected; // the header lines before Content-Type
    } cases[] = {
        {nullptr, topic, nullptr, "Subject: =?utf-8?B?dG9waWM=?=\r\n"},
        {empty, topic, nullptr,
         "Subject: =?utf-8?B?"
         "?=\r\n"}, // an empty Subject wins
        {ab, nullptr, empty,
         "To: =?utf-8?B?"
         "?=\r\nSubject: =?utf-8?B?YWI=?=\r\n"},
        {nullptr, nullptr, from, "To: =?utf-8?B?SsO2cmcgIkpvIjxqQHg+LEFubjxhQHg+?=\r\n"},
    };
    for (const Case& k : cases) {
        // Every case starts from a zeroed record, so fields set by an earlier case do not carry
        // over.
        std::memset(&m_Record, 0, sizeof m_Record);
        m_Record.Subject = k.subject;
        m_Record.ThreadTopic = k.topic;
        m_Record.ToAddresses = k.to;
        const std::string text = Compose();
        // Only the header lines before Content-Type are compared, so the boundary does not matter
        // here.
        EXPECT_EQ(text.substr(0, text.find("Content-Type")), k.expected);
    }
}

TEST_F(MailMimeWriterTest, EveryHeaderFieldInItsOrderAndDecodedByTheParser) {
    // The literal is split so that the escape does not run into the next letter.
    char from[] = "Fr\xC3\xA9"
                  "d<f@x>";
    char to[] = "T<t@x>";
    char cc[] = "\xD0\x90\xD0\xBD\xD0\xBD\xD0\xB0<c@x>";
    char bcc[] = "B<b@x>";
    char subject[] = "\xE3\x83\x91 subject";
    m_Record.FromAddresses = from;
    m_Record.ToAddresses = to;
    m_Record.CCAddresses = cc;
    m_Record.BCCAddresses = bcc;
    m_Record.Subject = subject;
    // Unix seconds are moved to the FILETIME epoch, then scaled to FILETIME ticks.
    FILETIME modified = (1531564200LL + kFileTimeEpochToUnixSeconds) * kFileTimeTicksPerSecond;
    m_Record.ModDate = &modified;
    auto message = ComposeAndLoad();
    std::vector<std::string> names;
    for (const CMimeHeaderField& f : message->GetFields())
        names.push_back(f.GetName());
    // Fields the record leaves null are skipped. With all of them set, the writer's order is From,
    // To, CC, BCC, Subject, Date, then Content-Type.
    EXPECT_EQ(names, (std::vector<std::string>{"From", "To", "CC", "BCC", "Subject", "Date",
                                               "Content-Type"}));
    // The parser decodes the encoded words, so each value must come back as the record's UTF-8
    // bytes.
    EXPECT_STREQ(message->GetFieldValue("From"), from);
    EXPECT_STREQ(message->GetFieldValue("CC"), cc);
    EXPECT_STREQ(message->GetFieldValue("Subject"), subject);
}

TEST_F(MailMimeWriterTest, WithoutHeaderEncodingValuesGoAsTheyAreButNeverBreakTheHeader) {
    m_Reader.SetEncodeHeaders(0);
    char from[] = "Fr\xC3\xA9"
                  "d<f@x>";
    // The CR LF pair and each lone LF and CR are line breaks that could start a new header field.
    char subject[] = "first\r\nBcc: injected\nthird\rfourth";
    m_Record.FromAddresses = from;
    m_Record.Subject = subject;
    const std::string text = Compose();
    // Each CR and each LF becomes one space. "first\r\nBcc" therefore turns into "first  Bcc" with
    // two spaces, and "\n" and "\r" each give one.
    EXPECT_EQ(text.substr(0, text.find("Content-Type")),
              "From: Fr\xC3\xA9"
              "d<f@x>\r\nSubject: first  Bcc: injected third fourth\r\n");
    CMimeBody message;
    ASSERT_GT(message.Load(text.data(), text.size()), 0);
    // The fields are From, Subject and Content-Type: the text that followed a line break did not
    // become a field of its own.
    EXPECT_EQ(message.GetFields().size(), 3u);
    EXPECT_EQ(message.FindField("Bcc"), nullptr);
}

TEST_F(MailMimeWriterTest, DateComesFromModDateElseSentTime) {
    const char* old = std::getenv("TZ");
    const std::string saved = old ? old : "";
    // A POSIX rule for central Europe: UTC+1, and UTC+2 from the last Sunday of March until 03:00
    // local on the last Sunday of October. The dates in the cases therefore have known offsets.
    setenv("TZ", "CET-1CEST,M3.5.0,M10.5.0/3", 1);
    tzset();
    // 2018-07-14 10:30:00 and 2018-01-01 00:00:00 UTC as FILETIME.
    FILETIME summer = (1531564200LL + kFileTimeEpochToUnixSeconds) * kFileTimeTicksPerSecond;
    FILETIME winter = (1514764800LL + kFileTimeEpochToUnixSeconds) * kFileTimeTicksPerSecond;
    // 00:30 UTC on 28 October 2018. The next line adds one hour, to 01:30 UTC.
    FILETIME repeated = (1540686600LL + kFileTimeEpochToUnixSeconds) * kFileTimeTicksPerSecond;
    FILETIME repeatedAgain = repeated + 3600 * kFileTimeTicksPerSecond;
    struct Case {
        FILETIME* mod;
        FILETIME* sent;
        const char* date; // null: no Date line
    } cases[] = {
        {&summer, &winter, "Sat, 14 Jul 2018 12:30:00 +0200"},
        {nullptr, &winter, "Mon, 1 Jan 2018 01:00:00 +0100"},
        {nullptr, nullptr, nullptr},
        // 00:30 UTC on the day summer time ends: 02:30 for the first time, still in summer.
        {&repeated, nullptr, "Sun, 28 Oct 2018 02:30:00 +0200"},
        {&repeatedAgain, nullptr, "Sun, 28 Oct 2018 02:30:00 +0100"},
    };
    // ModDate wins when both are set; SentTime is used only when ModDate is null; with neither
    // there is no Date field.
    for (const Case& k : cases) {
        m_Record.ModDate = k.mod;
        m_Record.SentTime = k.sent;
        auto message = ComposeAndLoad();
        if (k.date)
            EXPECT_STREQ(message->GetFieldValue("Date"), k.date);
        else
            EXPECT_EQ(message->GetFieldValue("Date"), nullptr);
    }
    // The previous TZ, or its absence, is restored so that later tests see the time zone they
    // started with.
    if (old)
        setenv("TZ", saved.c_str(), 1);
    else
        unsetenv("TZ");
    // tzset reads TZ again; without it the C library would keep the test's zone.
    tzset();
}

// The HTML body is used only when HtmlBodyLength is non-zero; otherwise the plain body is used.
// HTML goes out as quoted-printable and plain text as 8bit, both labelled UTF-8. With neither, the
// part has no header fields and no content.
TEST_F(MailMimeWriterTest, BodyPartTable) {
    // The meta tag names another charset, yet the first case expects the part to be labelled UTF-8
    // with the bytes unchanged.
    char html[] = "<meta charset=\"iso-2022-jp\"><p>caf\xC3\xA9 \xE3\x83\x91</p>\r\n";
    char plain[] = "plain caf\xC3\xA9\n";
    struct Case {
        char* html;
        std::uint64_t htmlLength;
        char* plain;
        const char* type; // null: an empty part
        const char* encoding;
        const char* content;
    } cases[] = {
        {html, sizeof html - 1, plain, "text/html; charset=\"UTF-8\"", "quoted-printable", html},
        {html, 0, plain, "text/plain; charset=\"UTF-8\"", "8bit", plain},
        {nullptr, 0, plain, "text/plain; charset=\"UTF-8\"", "8bit", plain},
        {html, 0, nullptr, nullptr, nullptr, ""},
        {nullptr, 0, nullptr, nullptr, nullptr, ""},
    };
    for (const Case& k : cases) {
        // Zeroing also resets HtmlCodePage, which the writer may have set in the case before.
        std::memset(&m_Record, 0, sizeof m_Record);
        m_Record.HtmlBody = k.html;
        m_Record.HtmlBodyLength = k.htmlLength;
        m_Record.PlainBody = k.plain;
        auto message = ComposeAndLoad();
        ASSERT_EQ(message->GetParts().size(), 1u);
        const CMimeBody& body = *message->GetParts().front();
        if (k.type) {
            EXPECT_STREQ(body.GetContentType(), k.type);
            EXPECT_STREQ(body.GetTransferEncoding(), k.encoding);
        } else {
            EXPECT_TRUE(body.GetFields().empty());
        }
        EXPECT_EQ(Content(body), k.content);
    }
    // The writer changes HtmlCodePage only when it writes the HTML body. The last case had no
    // HTML, so the field is still the zero set by memset.
    EXPECT_EQ(m_Record.HtmlCodePage, 0); // the last record used no HTML
}

TEST_F(MailMimeWriterTest, TheHtmlCodePageOfZeroBecomesUtf8) {
    char html[] = "<p>\xC3\xA9</p>";
    m_Record.HtmlBody = html;
    m_Record.HtmlBodyLength = sizeof html - 1;
    auto message = ComposeAndLoad();
    // The writer stores the code page it used back into the record; zero turns into 65001.
    EXPECT_EQ(m_Record.HtmlCodePage, 65001);
    EXPECT_EQ(Content(*message->GetParts().front()), html);
    // A record that names Windows-1252 is converted from it.
    m_Record.HtmlCodePage = 1252;
    message = ComposeAndLoad();
    // Each of the two bytes of the UTF-8 letter is read as one Windows-1252 character and written
    // as two bytes of UTF-8, so the two bytes become four.
    EXPECT_EQ(Content(*message->GetParts().front()), "<p>\xC3\x83\xC2\xA9</p>");
}

// Without an XML declaration a character reference beyond ASCII ("&#233;") reaches the record as
// its UTF-8, like the file's own characters. Every text the message labels UTF-8 is read the way
// the record's other texts are, so the viewer shows the letter and not a replacement mark.
TEST_F(MailMimeWriterTest, BodiesAndSubjectFromAFileWithoutDeclarationAreWrittenAsUtf8) {
    struct Case {
        const char* element;
        const char* text;     // the element's text as the file holds it
        const char* type;     // the body part's Content-Type
        const char* expected; // the body part's content
    } cases[] = {
        {"OPFMessageCopyHTMLBody", "&lt;p&gt;caf&#233;&lt;/p&gt;", "text/html; charset=\"UTF-8\"",
         "<p>caf\xC3\xA9</p>"},
        {"OPFMessageCopyBody", "caf&#233;", "text/plain; charset=\"UTF-8\"", "caf\xC3\xA9"},
        // Text that is UTF-8 already stays as it is.
        {"OPFMessageCopyHTMLBody", "&lt;p&gt;caf\xC3\xA9 \xE3\x83\x91&lt;/p&gt;",
         "text/html; charset=\"UTF-8\"", "<p>caf\xC3\xA9 \xE3\x83\x91</p>"},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.text);
        // The subject uses character references; each case adds one body element, either HTML or
        // plain, taken from the table.
        const std::string xml = std::string("<emails><email>") +
                                "<OPFMessageCopySubject>r&#233;sum&#233;</OPFMessageCopySubject><" +
                                k.element + ">" + k.text + "</" + k.element + "></email></emails>";
        char* buffer = new char[xml.size() + 1];
        std::memcpy(buffer, xml.data(), xml.size());
        // The buffer is handed to ParseBuffer, and FreeMailRecord and ClearDocument at the end of
        // the case release what the parse made.
        ASSERT_TRUE(m_Reader.ParseBuffer(buffer, static_cast<std::int32_t>(xml.size())));
        OlmMailRecord& record = *m_Reader.ReadMailItem();
        ASSERT_STREQ(record.Subject, "r\xC3\xA9sum\xC3\xA9");
        // The body part must be the same whether or not headers are encoded. Only the subject's
        // form depends on the setting.
        for (bool encode : {true, false}) {
            m_Reader.SetEncodeHeaders(encode ? 1 : 0);
            const fs::path out = s_dir / "declarationless.mht";
            ASSERT_EQ(m_Reader.WriteMailAsMime(&record, Utf8ToUtf16(out.string()), kMailEntry - 1,
                                               Archive()),
                      1);
            const std::string text = ReadWholeFile(out);
            CMimeBody message;
            ASSERT_EQ(message.Load(text.data(), text.size()),
                      static_cast<std::int64_t>(text.size()));
            // Without header encoding the subject keeps the record's bytes.
            if (encode) {
                EXPECT_STREQ(message.GetFieldValue("Subject"), "r\xC3\xA9sum\xC3\xA9");
            }
            ASSERT_EQ(message.GetParts().size(), 1u);
            const CMimeBody& body = *message.GetParts().front();
            EXPECT_STREQ(body.GetContentType(), k.type);
            EXPECT_EQ(Content(body), k.expected);
        }
        // The record and the document are released before the next case parses a new buffer into
        // the same reader.
        m_Reader.FreeMailRecord(&record);
        m_Reader.ClearDocument();
    }
}

// Each attachment becomes one part, in the order given. An attachment that is not found, lies
// after the search start, or has no URL gives an empty part. A missing name becomes "Unknown", and
// a missing type becomes application/octet-stream.
TEST_F(MailMimeWriterTest, AttachmentTable) {
    char subject[] = "s";
    m_Record.Subject = subject;
    AddAttachment("Local/att/one", "one.pdf", "application/pdf", "cid-1");
    AddAttachment("Local/att/nothing");                     // matches nothing
    AddAttachment("Local/att/after");                       // above the search start
    // Its size equals kLimit, so it is listed but carries no content.
    AddAttachment("Local/att/big", "big.bin", nullptr);     // 30 MB: no content
    AddAttachment("Local/att/limit", "limit.bin", nullptr); // one byte less: kept
    AddAttachment("Local/att/deflated", nullptr, nullptr);  // no name
    AddAttachment("Local/att/empty", "empty.txt", "text/plain");
    AddAttachment(nullptr, "no-url.txt");
    AddAttachment("Local/att/caf\xC3\xA9\xE2\x80\x94x", "n.txt", "text/plain");
    struct Expected {
        const char* type; // null: an empty part
        const char* name;
        std::uint64_t size;
        const char* content; // checked when not null
        const char* cid;
    } expected[] = {
        {"application/pdf", "one.pdf", 28, "second copy, nearer the mail", "cid-1"},
        {nullptr, nullptr, 0, nullptr, nullptr},
        {nullptr, nullptr, 0, nullptr, nullptr},
        {"application/octet-stream", "big.bin", 0, nullptr, nullptr},
        {"application/octet-stream", "limit.bin", kLimit - 1, nullptr, nullptr},
        {"application/octet-stream", "Unknown", 31, "deflated deflated deflated text", nullptr},
        {"text/plain", "empty.txt", 0, nullptr, nullptr},
        {nullptr, nullptr, 0, nullptr, nullptr},
        {"text/plain", "n.txt", 10, "utf-8 name", nullptr},
    };
    auto message = ComposeAndLoad();
    // One part for the body, then one for each attachment.
    ASSERT_EQ(message->GetParts().size(), 1 + std::size(expected));
    auto it = std::next(message->GetParts().begin());
    for (const Expected& e : expected) {
        const CMimeBody& part = **it++;
        SCOPED_TRACE(e.name ? e.name : "(empty part)");
        if (!e.type) {
            EXPECT_TRUE(part.GetFields().empty());
            EXPECT_EQ(part.GetContentLength(), 0u);
            continue;
        }
        EXPECT_STREQ(part.GetTransferEncoding(), "base64");
        // Only the type is compared, because the Content-Type value goes on with the name
        // parameter.
        EXPECT_EQ(std::string(part.GetContentType()).substr(0, std::strlen(e.type)), e.type);
        EXPECT_EQ(part.GetParameter("Content-Type", "name"), e.name);
        EXPECT_EQ(part.GetContentLength(), e.size);
        if (e.content) {
            EXPECT_EQ(Content(part), e.content);
        }
        if (e.cid)
            EXPECT_STREQ(part.GetFieldValue("Content-ID"), e.cid);
        else
            EXPECT_EQ(part.GetFieldValue("Content-ID"), nullptr);
    }
}

TEST_F(MailMimeWriterTest, SearchStartsBeyondTheListFindNothing) {
    AddAttachment("Local/att/one");
    // 9 equals the number of entries and ~0 is the largest start. Neither may wrap or reach past
    // the list, so the attachment's part stays empty.
    for (std::uint64_t start : {std::uint64_t{9}, ~std::uint64_t{0}}) {
        auto message = ComposeAndLoad(start);
        ASSERT_EQ(message->GetParts().size(), 2u);
        EXPECT_TRUE(message->GetParts().back()->GetFields().empty());
    }
    // A start of 0 still searches index 0, where the first copy of "one" holds "hello".
    auto message = ComposeAndLoad(0); // the first entry itself is searched
    EXPECT_EQ(Content(*message->GetParts().back()), "hello");
}

// The message holds at most kMimeMaxAttachmentParts attachment parts. Any attachments beyond that
// get no part at all, even when their member exists.
TEST_F(MailMimeWriterTest, AttachmentsPastTheMostOneMessageListsAreLeftOut) {
    // The listed ones keep their order: the first is found, the last listed one too.
    AddAttachment("Local/att/one", "first.pdf");
    // Adds kMimeMaxAttachmentParts − 2 attachments without a URL. With the first and the last,
    // exactly the limit is listed; if the limit were 5, this loop would add 3.
    for (std::size_t i = 1; i + 1 < kMimeMaxAttachmentParts; ++i)
        AddAttachment(nullptr, "none.pdf");
    AddAttachment("Local/att/empty", "last.txt", "text/plain");
    AddAttachment("Local/att/one", "left-out.pdf");
    AddAttachment(nullptr, "left-out.pdf");
    // StoredParts reads only the part headers, so the many parts are not decoded.
    const std::vector<StoredPart> parts = StoredParts(Compose());
    // The body part plus the limit: the two attachments after "last.txt" are dropped.
    ASSERT_EQ(parts.size(), 1 + kMimeMaxAttachmentParts);
    EXPECT_EQ(parts[1].header.GetParameter("Content-Type", "name"), "first.pdf");
    EXPECT_EQ(parts.back().header.GetParameter("Content-Type", "name"), "last.txt");
}

// The search runs backwards from searchStart down to index 0 and returns the first entry whose
// name equals the URL exactly. A prefix such as "Local/att/on", an empty URL and a null URL find
// nothing.
TEST_F(MailMimeWriterTest, TheFinderTakesTheNearestMemberAtOrBeforeTheMailWithOrWithoutItsTable) {
    const auto& entries = m_Reader.m_ZipReader.m_Entries;
    struct Case {
        std::uint64_t searchStart;
        const char* url;
        std::ptrdiff_t found; // -1: nothing
    } cases[] = {
        {kMailEntry, "Local/att/one", 4}, // the nearer of two
        {3, "Local/att/one", 0},
        {kMailEntry, "Local/att/caf\xC3\xA9\xE2\x80\x94x", 6},
        {kMailEntry, "Local/att/after", -1}, // after the mail
        {8, "Local/att/after", 8},
        {0, "Local/att/one", 0}, // the first entry itself
        {kMailEntry, "Local/att/nothing", -1},
        {kMailEntry, "Local/att/on", -1},
        {kMailEntry, "", -1},
        {kMailEntry, nullptr, -1},
        {9, "Local/att/one", -1}, // a search start beyond the list
        {~std::uint64_t{0}, "Local/att/one", -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.searchStart) + " " + (c.url ? c.url : "(null)"));
        // Each case is run with tableFrom at 0 and at the largest value, and both runs must give
        // the same entry.
        for (const std::uint64_t tableFrom : {std::uint64_t{0}, ~std::uint64_t{0}}) {
            const CAttachmentFinder finder(entries, c.searchStart, 1, tableFrom);
            const OlmArchiveEntry* found = finder.Find(c.url);
            // The returned pointer is turned into an index into m_Entries, so a match is checked
            // by position and not only by name.
            EXPECT_EQ(found ? found - entries.data() : -1, c.found) << "table from " << tableFrom;
        }
    }
}

// Even with header encoding off, a name holding quotes or a line break is encoded so that it
// cannot end the quoted parameter. A path keeps only its last component.
TEST_F(MailMimeWriterTest, NamesThatCannotStandInQuotesAreEncodedEvenWithoutHeaderEncoding) {
    m_Reader.SetEncodeHeaders(0);
    AddAttachment("Local/att/one", "plain name.pdf");
    AddAttachment("Local/att/one", "a \"quoted\" name.pdf");
    AddAttachment("Local/att/one", "line\r\nbreak.pdf");
    AddAttachment("Local/att/one", "C:\\dir\\cut.pdf");
    const std::string text = Compose();
    // A plain name with a space still goes in quotes, unencoded.
    EXPECT_NE(text.find("name=\"plain name.pdf\""), std::string::npos);
    EXPECT_NE(text.find("name=\"cut.pdf\""), std::string::npos);
    CMimeBody message;
    ASSERT_EQ(message.Load(text.data(), text.size()), static_cast<std::int64_t>(text.size()));
    const char* names[] = {"plain name.pdf", "a \"quoted\" name.pdf", "line\r\nbreak.pdf",
                           "cut.pdf"};
    auto it = std::next(message.GetParts().begin());
    for (const char* name : names)
        EXPECT_EQ((*it++)->GetParameter("Content-Type", "name"), name);
}

// When the target folder does not exist, WriteMailAsMime still returns 1 but leaves no file
// behind.
TEST_F(MailMimeWriterTest, ATargetThatCannotBeCreatedIsNotWritten) {
    char subject[] = "s";
    m_Record.Subject = subject;
    const fs::path out = s_dir / "no such folder" / "x.mht";
    EXPECT_EQ(m_Reader.WriteMailAsMime(&m_Record, Utf8ToUtf16(out.string()), 0, Archive()), 1);
    EXPECT_FALSE(fs::exists(out));
}

// The writer says how it went, into a path or into an open file: the message written; no record;
// a message longer than the preview pane reads (an HTML body of 24,000,000 "=" takes 72 MB in
// quoted-printable), which leaves no file behind a path and an empty open file; a path whose
// folder is missing; a file open only for reading.
TEST_F(MailMimeWriterTest, TheWriterSaysHowItWent) {
    char subject[] = "s";
    // Quoted-printable writes each "=" as the three bytes "=3D", so 24,000,000 of them make
    // 72,000,000 bytes before soft line breaks.
    std::string tooLong(24000000, '=');
    enum class Body { None, Subject, TooLong };
    const struct {
        const char* name;
        Body body;
        bool missingFolder; // the path: in a folder that does not exist
        bool readOnly;      // the open file: opened only for reading
        MimeWriteOutcome expected;
        bool content; // the file holds a message afterwards
    } cases[] = {
        {"written", Body::Subject, false, false, MimeWriteOutcome::Written, true},
        {"no record", Body::None, false, false, MimeWriteOutcome::NoRecord, false},
        {"too long", Body::TooLong, false, false, MimeWriteOutcome::TooLong, false},
        {"missing folder", Body::Subject, true, false, MimeWriteOutcome::NotCreated, false},
        {"read-only file", Body::Subject, false, true, MimeWriteOutcome::WriteFailed, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::memset(&m_Record, 0, sizeof m_Record);
        m_Record.Subject = subject;
        if (c.body == Body::TooLong) {
            m_Record.HtmlBody = tooLong.data();
            m_Record.HtmlBodyLength = tooLong.size();
        }
        // The "no record" case passes null in place of the record.
        OlmMailRecord* record = c.body == Body::None ? nullptr : &m_Record;

        // Into a path (an open file cannot fail to be made).
        if (!c.readOnly) {
            // The path goes into a missing folder only in the "missing folder" case.
            const fs::path folder = c.missingFolder ? s_dir / "no such folder" : s_dir;
            const fs::path out = folder / "outcome.mht";
            fs::remove(out);
            // kMimeMaxAttachmentTotal is passed as the budget, the same value the attachment
            // budget test and the hundred-copies test below rely on.
            EXPECT_EQ(WriteMailAsMimeWithinBudget(m_Reader, record, Utf8ToUtf16(out.string()),
                                                  kMailEntry - 1, Archive(),
                                                  kMimeMaxAttachmentTotal),
                      c.expected);
            EXPECT_EQ(fs::exists(out), c.content);
        }
        // Into an open file (which a path whose folder is missing cannot give).
        if (!c.missingFolder) {
            const fs::path out = s_dir / "outcome-open.mht";
            // The file is created empty first, because the Open below is not asked to create it.
            std::ofstream(out).close();
            CFile file;
            ASSERT_TRUE(file.Open(Utf8ToUtf16(out.string()),
                                  (c.readOnly ? CFile::modeRead : CFile::modeReadWrite) |
                                      CFile::typeBinary));
            EXPECT_EQ(WriteMailAsMimeToFile(m_Reader, record, file, kMailEntry - 1, Archive()),
                      c.expected);
            file.Close();
            // A non-empty file shows the message was written. An open file that is too long or
            // read-only must stay empty.
            EXPECT_EQ(fs::file_size(out) > 0, c.content);
        }
    }
}

// A member whose data runs past the end of the archive, stored or deflated, is not read: its
// attachment is listed without its content, the attachments around it keep theirs, and the writer
// says which it could not read.
TEST_F(MailMimeWriterTest, AMemberThatCannotBeReadIsListedWithoutItsContent) {
    // Size 10 at offset 2^40: its data lies wholly past the end of the archive.
    AddUnreadableEntry(u"Local/att/broken", 10);
    // The copy keeps the deflated member's real offset; only its name and compressed size change
    // below.
    OlmArchiveEntry cut = m_Reader.m_ZipReader.m_Entries[3]; // deflated, its data cut by one byte
    cut.Name = m_Reader.m_ZipReader.m_Names.Add(u"Local/att/cut");
    // The compressed data is made one byte longer than what remains of the file after its offset,
    // so it runs exactly one byte past the end.
    cut.CompressedSize = fs::file_size(s_dir / "test.olm") - cut.DataOffset + 1;
    m_Reader.m_ZipReader.m_Entries.push_back(cut);
    AddAttachment("Local/att/broken", "broken.pdf");
    AddAttachment("Local/att/one", "one.txt", "text/plain");
    AddAttachment("Local/att/cut", "cut.txt", "text/plain");

    const fs::path out = s_dir / "broken.mht";
    fs::remove(out);
    CFile file;
    ASSERT_TRUE(file.Open(Utf8ToUtf16(out.string()),
                          CFile::modeCreate | CFile::modeReadWrite | CFile::typeBinary));
    std::vector<UnreadAttachment> unread;
    // A search start of 10 reaches both added entries, at indexes 9 and 10.
    ASSERT_EQ(WriteMailAsMimeToFile(m_Reader, &m_Record, file, 10, Archive(),
                                    kMimeMaxAttachmentTotal, &unread),
              MimeWriteOutcome::Written);
    file.Close();
    // The indexes count attachments, not entries: 0 is broken.pdf and 2 is cut.txt. Both are
    // reported as data past the end, and the one in between is not listed.
    EXPECT_EQ(unread, (std::vector<UnreadAttachment>{{0, OlmReadOutcome::DataPastEnd},
                                                     {2, OlmReadOutcome::DataPastEnd}}));

    const std::string text = ReadWholeFile(out);
    CMimeBody message;
    ASSERT_EQ(message.Load(text.data(), text.size()), static_cast<std::int64_t>(text.size()));
    // The body part and one part for each of the three attachments.
    ASSERT_EQ(message.GetParts().size(), 4u);
    const std::pair<const char*, const char*> expected[] = {
        {"broken.pdf", ""}, {"one.txt", "second copy, nearer the mail"}, {"cut.txt", ""}};
    auto it = std::next(message.GetParts().begin());
    for (const auto& [name, content] : expected) {
        const CMimeBody& part = **it++;
        EXPECT_EQ(part.GetParameter("Content-Type", "name"), name);
        EXPECT_EQ(Content(part), content) << name;
    }
}

// Neither member is read at all: its size alone rules out its content, or its offset of 2^40 would
// have made the read throw.
TEST_F(MailMimeWriterTest, MembersTooLargeToKeepAreNotRead) {
    // Listed far beyond the end of the archive: reading either would throw.
    const struct {
        OlmEntryName name;
        std::uint64_t size;
    } members[] = {{u"Local/att/at-limit", kLimit}, {u"Local/att/5gb", 5ull << 30}};
    for (const auto& m : members)
        AddUnreadableEntry(m.name, m.size);
    AddAttachment("Local/att/at-limit", "limit.bin", nullptr);
    AddAttachment("Local/att/5gb", "huge.iso", "application/x-iso9660-image");
    // Start 10 covers the two entries added after the nine of the layout.
    auto message = ComposeAndLoad(10);
    ASSERT_EQ(message->GetParts().size(), 3u);
    const char* names[] = {"limit.bin", "huge.iso"};
    auto it = std::next(message->GetParts().begin());
    for (const char* name : names) {
        const CMimeBody& part = **it++;
        SCOPED_TRACE(name);
        EXPECT_STREQ(part.GetTransferEncoding(), "base64");
        EXPECT_EQ(part.GetParameter("Content-Type", "name"), name);
        EXPECT_EQ(part.GetContentLength(), 0u);
    }
}

TEST_F(MailMimeWriterTest, AttachmentsPastTheBudgetAreListedWithoutContent) {
    // Member sizes: one 28 (the copy nearer the mail), caf\u00e9\u2014x 10, deflated 31, empty 0.
    AddAttachment("Local/att/one", "1.pdf");
    AddAttachment("Local/att/nothing", "missing.pdf"); // not found: takes nothing
    AddAttachment("Local/att/empty", "empty.pdf");     // no content: takes nothing
    AddAttachment("Local/att/one", "2.pdf");
    AddAttachment("Local/att/one", "3.pdf");
    AddAttachment("Local/att/caf\xC3\xA9\xE2\x80\x94x", "4.pdf");
    AddAttachment("Local/att/deflated", "5.pdf");
    const struct {
        std::uint64_t budget;
        std::uint64_t kept[7]; // content length of each attachment's part
    } cases[] = {
        {0, {0, 0, 0, 0, 0, 0, 0}},
        {27, {0, 0, 0, 0, 0, 10, 0}},      // one byte short of the first; the fourth fits
        {28, {28, 0, 0, 0, 0, 0, 0}},      // the first fills it exactly
        {66, {28, 0, 0, 28, 0, 10, 0}},    // the third is past it, the fourth still fits
        {97, {28, 0, 0, 28, 28, 10, 0}},   // one byte short of the last
        {125, {28, 0, 0, 28, 28, 10, 31}}, // all of them
        {kLimit, {28, 0, 0, 28, 28, 10, 31}},
    };
    const fs::path out = s_dir / "budget.mht";
    for (const auto& c : cases) {
        SCOPED_TRACE("budget " + std::to_string(c.budget));
        fs::remove(out);
        ASSERT_EQ(WriteMailAsMimeWithinBudget(m_Reader, &m_Record, Utf8ToUtf16(out.string()),
                                              kMailEntry - 1, Archive(), c.budget),
                  MimeWriteOutcome::Written);
        const std::string text = ReadWholeFile(out);
        CMimeBody message;
        ASSERT_EQ(message.Load(text.data(), text.size()), static_cast<std::int64_t>(text.size()));
        // The body part and seven attachment parts, whether kept or not.
        ASSERT_EQ(message.GetParts().size(), 8u);
        auto it = std::next(message.GetParts().begin());
        for (size_t i = 0; i < std::size(c.kept); ++i) {
            const CMimeBody& part = **it++;
            SCOPED_TRACE(m_Attachments[i].Name);
            EXPECT_EQ(part.GetContentLength(), c.kept[i]);
            // The attachment at index 1 has no member, so its part has no header to check.
            if (i == 1)
                continue; // not found: an empty part
            // Kept or not, the part is listed as the attachment it stands for.
            EXPECT_STREQ(part.GetTransferEncoding(), "base64");
            EXPECT_EQ(part.GetParameter("Content-Type", "name"), m_Attachments[i].Name);
        }
    }
}

// With a budget of 40, the near copy takes 28, and the 20 bytes of "far" exceed the 12 left. Since
// reading "far" at offset 2^40 would fail, it passing shows the budget is checked before any read.
TEST_F(MailMimeWriterTest, MembersPastTheBudgetAreNotRead) {
    AddUnreadableEntry(u"Local/att/far", 20);
    AddAttachment("Local/att/one", "near.pdf");
    AddAttachment("Local/att/far", "far.pdf");
    const fs::path out = s_dir / "far.mht";
    // Start 9 covers the added entry at index 9. "one" is still found at index 4.
    ASSERT_EQ(WriteMailAsMimeWithinBudget(m_Reader, &m_Record, Utf8ToUtf16(out.string()), 9,
                                          Archive(), 40),
              MimeWriteOutcome::Written);
    const std::string text = ReadWholeFile(out);
    CMimeBody message;
    ASSERT_EQ(message.Load(text.data(), text.size()), static_cast<std::int64_t>(text.size()));
    ASSERT_EQ(message.GetParts().size(), 3u);
    EXPECT_EQ(Content(*message.GetParts().back()), "");
    EXPECT_EQ(message.GetParts().back()->GetParameter("Content-Type", "name"), "far.pdf");
}

// The hostile archive: 60 KB that name one member of 31,000,000 zero bytes a hundred times, then
// a member that fills the attachment budget exactly. The preview's road: the e-mail's member read,
// parsed and composed.
TEST(MailMimeWriterBudgetTest, AMemberNamedAHundredTimesIsKeptOnce) {
    const CScratchFolder scratch("qolm_mime_budget");
    const fs::path dir = scratch.Path();
    ASSERT_FALSE(dir.empty());
    const fs::path archive = dir / "repeats.olm";
    constexpr std::uint64_t kZeros = 31000000;
    // The zero member and the last member together fill kMimeMaxAttachmentTotal exactly, so any
    // second copy of the zeros exceeds it.
    constexpr std::uint64_t kLast = kMimeMaxAttachmentTotal - kZeros;
    // The fixtures script writes an archive that lists the zero member a hundred times, plus the
    // last member.
    const std::string command = "python3 \"" QOLM_TOOLS_DIR "/mime_fixtures.py\" repeats \"" +
                                archive.string() + "\" --size " + std::to_string(kZeros) +
                                " --count 100 --last " + std::to_string(kLast);
    ASSERT_EQ(std::system(command.c_str()), 0) << command;
    // The archive must stay far smaller than a hundred real copies of the zeros would be.
    EXPECT_LT(fs::file_size(archive), kLast + 100000);

    COlmItemReader reader;
    reader.SetEncodeHeaders(1);
    const std::u16string archivePath = Utf8ToUtf16(archive.string());
    ASSERT_EQ(reader.m_ZipReader.ScanArchive(archivePath), OlmScanOutcome::Completed);
    const auto& entries = reader.m_ZipReader.m_Entries;
    ASSERT_EQ(entries.size(), 4u); // folder, zeros, last, e-mail
    // Index 3 is the e-mail, after the folder, the zeros and the last member.
    char* buffer = reader.m_ZipReader.ReadEntry(entries[3], archivePath);
    ASSERT_TRUE(reader.ParseBuffer(buffer, static_cast<std::int32_t>(entries[3].UncompressedSize)));
    OlmMailRecord* record = reader.ReadMailItem();
    const fs::path out = dir / "repeats.mht";
    // Start 2 covers the zero member and the last member at indexes 1 and 2.
    EXPECT_EQ(reader.WriteMailAsMime(record, Utf8ToUtf16(out.string()), 2, archivePath), 1);
    reader.FreeMailRecord(record);
    reader.ClearDocument();

    const std::string text = ReadWholeFile(out);
    // The budget in base64 lines (57 bytes make 78 characters), and room for the part headers.
    EXPECT_LT(text.size(), kMimeMaxAttachmentTotal / 57 * 78 + 100000);
    const std::vector<StoredPart> parts = StoredParts(text);
    // The body part, a hundred zero parts and the last part.
    ASSERT_EQ(parts.size(), 102u);
    std::vector<std::string> expected;
    std::vector<std::string> listed;
    for (size_t i = 1; i < parts.size(); ++i) {
        // Only part 1, the first zero copy, and part 101, the last member, carry content. Parts 2
        // to 100 are listed by name only, because the first copy and the last member already fill
        // the budget.
        const bool kept = i == 1 || i == 101;
        // Parts 1 to 100 are named zero0.bin to zero99.bin.
        expected.push_back((i == 101 ? "last.bin" : "zero" + std::to_string(i - 1) + ".bin") +
                           (kept ? " with content" : ""));
        listed.push_back(parts[i].header.GetParameter("Content-Type", "name") +
                         (parts[i].contentLength > 0 ? " with content" : ""));
    }
    EXPECT_EQ(listed, expected);
}

TEST_F(MailMimeWriterTest, MboxModeAppendsToTheOpenFile) {
    char subject[] = "s";
    m_Record.Subject = subject;
    const fs::path out = s_dir / "box.mbox";
    CFile box;
    ASSERT_TRUE(box.Open(out.string(), CFile::modeCreate | CFile::modeReadWrite));
    const fs::path unused = s_dir / "unused.mht";
    // The true flag and the open file send the message into that file. The path is left unused and
    // never created.
    EXPECT_EQ(
        m_Reader.WriteMailAsMime(&m_Record, Utf8ToUtf16(unused.string()), 0, Archive(), true, &box),
        1);
    box.Close();
    EXPECT_FALSE(fs::exists(unused));
    const std::string text = ReadWholeFile(out);
    // The file must start with a "From - " separator line carrying the weekday, the month, a
    // two-digit day and the year, directly followed by the message's first header field.
    EXPECT_TRUE(std::regex_search(
        text, std::regex("^From - [A-Z][a-z]+day, [A-Z][a-z]+ \\d\\d, \\d{4}\r\nSubject: ")));
}

// An e-mail of a crafted archive whose texts hold character references the parser cannot store
// (a zero, a lone surrogate, a value past U+10FFFF, and a surrogate pair written as two
// references): the written message holds U+FFFD for each reference that names no character, the
// one character the pair names, and every text whole after them.
TEST(MailMimeWriterReferencesTest, TheWrittenMessageKeepsTheTextAfterEveryReference) {
    const CScratchFolder scratch("qolm_mime_references");
    const fs::path dir = scratch.Path();
    ASSERT_FALSE(dir.empty());
    // With 999 letters, the subject is long enough that the writer must fold it over several
    // lines.
    const std::string letters(999, 'a');
    // The references are &#0;, a lone high surrogate, a value past U+10FFFF, and a high and low
    // surrogate written as two references, each followed by a digit that must survive.
    const std::string references = "&#0;1&#xD800;2&#x110000;3&#xD83D;&#xDE00;4";
    // Each of the first three references becomes U+FFFD as three bytes. The pair becomes one
    // four-byte character, and the digits stay in place.
    const std::string expected = letters + "\xEF\xBF\xBD"
                                           "1\xEF\xBF\xBD"
                                           "2\xEF\xBF\xBD"
                                           "3"
                                           "\xF0\x9F\x98\x80"
                                           "4";
    const std::string mail = "<emails><email><OPFMessageCopySubject>" + letters + references +
                             "</OPFMessageCopySubject><OPFMessageCopyBody>" + letters + references +
                             "</OPFMessageCopyBody></email></emails>";
    // The mail text is placed in the JSON unescaped, which works because it holds no quote or
    // backslash.
    std::ofstream(dir / "layout.json")
        << R"({"members": [{"op": "add", "name": "Local/Inbox/message_00000.xml", "data": ")" +
               mail + R"(", "method": "deflate"}]})";
    const std::string command = "python3 \"" QOLM_TOOLS_DIR "/olmgen.py\" build \"" +
                                (dir / "mail.olm").string() + "\" \"" +
                                (dir / "layout.json").string() + "\"";
    ASSERT_EQ(std::system(command.c_str()), 0) << command;

    COlmItemReader reader;
    const std::u16string archive = Utf8ToUtf16((dir / "mail.olm").string());
    ASSERT_EQ(reader.m_ZipReader.ScanArchive(archive), OlmScanOutcome::Completed);
    ASSERT_EQ(reader.m_ZipReader.m_Entries.size(), 1u);
    const OlmArchiveEntry entry = reader.m_ZipReader.m_Entries[0];
    // ReadItemFile hands back the e-mail's member for ParseBuffer, with its uncompressed size as
    // the length.
    ASSERT_TRUE(reader.ParseBuffer(reader.m_ZipReader.ReadItemFile(entry),
                                   static_cast<std::int32_t>(entry.UncompressedSize)));
    OlmMailRecord* record = reader.ReadMailItem();
    for (bool encode : {true, false}) {
        SCOPED_TRACE(encode ? "encoded headers" : "headers as they are");
        reader.SetEncodeHeaders(encode ? 1 : 0);
        const fs::path out = dir / "mail.mht";
        ASSERT_EQ(reader.WriteMailAsMime(record, Utf8ToUtf16(out.string()), 0, archive), 1);
        const std::string text = ReadWholeFile(out);
        CMimeBody message;
        ASSERT_EQ(message.Load(text.data(), text.size()), static_cast<std::int64_t>(text.size()));
        std::string subject = message.GetFieldValue("Subject");
        // A long header value is folded over lines: unfolded, it is the text again.
        subject = std::regex_replace(subject, std::regex("\r\n[ \t]"), "");
        if (encode)
            subject = std::regex_replace(subject, std::regex(R"(\?= =\?)"), "?==?");
        // Only the last 20 bytes are compared: the end of the subject must be intact after every
        // reference.
        EXPECT_EQ(subject.substr(subject.size() - 20), expected.substr(expected.size() - 20));
        ASSERT_EQ(message.GetParts().size(), 1u);
        // The body part must hold the whole text, with each replacement character and the joined
        // pair in place.
        EXPECT_EQ(Content(*message.GetParts().front()), expected);
    }
    reader.FreeMailRecord(record);
    reader.ClearDocument();
}
