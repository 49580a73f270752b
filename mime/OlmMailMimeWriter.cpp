// The item reader's message writer: one e-mail record to a multipart MIME message file, read
// back by the preview through CMimeBody::Load.
#include "olm/OlmItemReader.h"

#include "mime/MimeBody.h"
#include "mime/MimeCodeBase64.h"
#include "mime/MimeHeader.h"
#include "mime/MimeMessage.h"
#include "mime/OlmMailMimeWriter.h"
#include "platform/FileException.h"
#include "platform/TextConv.h"

#include <algorithm>
#include <cstring>
#include <ctime>
#include <memory>
#include <new>
#include <string>
#include <utility>

// The writer lists every attachment the record keeps.
static_assert(kMimeMaxAttachmentParts == kMaxMailAttachments);

namespace {

// A record text as UTF-8: read as UTF-8, or through the ANSI code page when it is not UTF-8 (a
// character reference in a file without an XML declaration arrives as one byte, E9 for "é").
std::string RepairedUtf8(const char* text) {
    return Utf16ToUtf8(COlmItemReader::Utf8ToCString(text));
}

// A body text set into its part as RepairedUtf8 gives it. A well-formed text repairs to its own
// bytes, so a body of many megabytes goes in as it is rather than through a UTF-16 copy twice its
// size and a UTF-8 copy of that.
void SetRepairedText(CMimeBody* body, const char* text) {
    if (IsWellFormedUtf8(text)) {
        body->SetText(text); // its length up to the terminator
        return;
    }
    const std::string repaired = RepairedUtf8(text);
    body->SetText(repaired.c_str(), static_cast<int>(repaired.size()));
}

// A record text as one encoded word, however long: the repaired UTF-8, in base64.
std::string EncodedWord(const char* text) {
    const std::string utf8 = RepairedUtf8(text);
    char* base64 = nullptr;
    const int n =
        COlmItemReader::Base64Encode(&base64, reinterpret_cast<const unsigned char*>(utf8.data()),
                                     static_cast<int>(utf8.size()));
    std::unique_ptr<char[]> owned(base64);
    std::string word = "=?utf-8?B?";
    word.append(base64, static_cast<size_t>(n));
    word += "?=";
    return word;
}

// A header value when header encoding is off: the record's bytes through the ANSI code page and
// back, which keeps every byte.
std::string ThroughAnsi(const char* text) {
    return Utf16ToAnsi(AnsiToUtf16(text));
}

// A name that cannot stand between double quotes as it is (a quote, a backslash or a control
// byte would end or break the parameter) goes as an encoded word even when header encoding is
// off; the parser decodes it back to the same bytes.
bool NeedsEncodingInQuotes(const char* name) {
    for (const unsigned char* p = reinterpret_cast<const unsigned char*>(name); *p; ++p) {
        if (*p == '"' || *p == '\\' || *p < 0x20 || *p == 0x7F)
            return true;
    }
    return false;
}

// Entry names hold each stored byte as the unit of the same value; the URL is compared the same
// way, so a UTF-8 name with bytes 0x80..0x9F still finds its member.
bool NameEqualsBytes(std::u16string_view name, const char* bytes) {
    const size_t n = std::strlen(bytes);
    if (name.size() != n)
        return false;
    for (size_t i = 0; i < n; ++i) {
        if (name[i] != static_cast<unsigned char>(bytes[i]))
            return false;
    }
    return true;
}

// The Date field shows the instant's local clock; the instant itself is handed over, so that the
// hour that occurs twice when summer time ends keeps its true offset.
void SetDateFromFileTime(CMimeMessage& message, FILETIME utc) {
    const std::int64_t seconds = COlmItemReader::FileTimeToCTime(utc);
    if (seconds >= 0)
        message.SetDate(seconds);
}

void AddBodyPart(CMimeMessage& message, OlmMailRecord& record) {
    CMimeBody* body = message.CreatePart();
    if (record.HtmlBody && record.HtmlBodyLength != 0) {
        // The XML gives UTF-8, also where the page's own meta tag names another charset: the
        // part says UTF-8 so that the viewer reads it as such.
        body->SetContentType("text/html");
        body->SetCharset("UTF-8");
        body->SetTransferEncoding("quoted-printable");
        if (record.HtmlCodePage == 0)
            record.HtmlCodePage = static_cast<std::int32_t>(CP_UTF8);
        if (record.HtmlCodePage == static_cast<std::int32_t>(CP_UTF8)) {
            // Repaired like the plain text, since the part says UTF-8.
            SetRepairedText(body, record.HtmlBody);
        } else {
            std::unique_ptr<char[]> converted(COlmItemReader::ConvertToUtf8(
                static_cast<unsigned>(record.HtmlCodePage), record.HtmlBody));
            if (converted)
                body->SetText(converted.get());
        }
        return;
    }
    if (record.PlainBody) {
        body->SetContentType("text/plain");
        body->SetCharset("UTF-8");
        body->SetTransferEncoding("8bit");
        SetRepairedText(body, record.PlainBody);
    }
}

// The read of an attachment's member. Any outcome but Read leaves it without its content: its
// data runs past the end of the file (a copy cut short, or a header that claims more than the
// file holds), its deflated data is damaged (what the reader gives of it is not the content), its
// sizes cannot be true, or the read fails (the archive is not open); the caller says which.
// Memory that runs out throws CMemoryException: the message is not written without it.
OlmMemberRead ReadAttachment(COlmZipReader& zip, const OlmArchiveEntry& member) {
    OlmMemberRead read = zip.ReadMember(member);
    if (ReadRanOutOfMemory(read.outcome))
        throw CMemoryException("no memory for an attachment of " + std::to_string(read.size) +
                               " bytes");
    if (!read.Whole())
        read.content.reset();
    return read;
}

} // namespace

int COlmItemReader::Base64Encode(char** output, const unsigned char* input, int length) {
    CMimeCodeBase64 coder;
    coder.SetAddLineBreaks(0);
    coder.SetInput(reinterpret_cast<const char*>(input), length, 1);
    const int size = coder.GetOutputLength();
    char* buffer = new char[static_cast<size_t>(size) + 2]();
    const int n = coder.GetOutput(buffer, size);
    *output = buffer;
    return n;
}

std::u16string COlmItemReader::CodePageToCString(unsigned codePage, const char* text) {
    return MultiByteToUtf16(codePage, text ? text : "");
}

char* COlmItemReader::ConvertToUtf8(unsigned codePage, const char* text, char* /*scratch*/) {
    try {
        const std::string utf8 = Utf16ToUtf8(CodePageToCString(codePage, text));
        char* result = new char[utf8.size() + 2]();
        std::memcpy(result, utf8.data(), utf8.size());
        return result;
    } catch (...) {
        return nullptr;
    }
}

std::int64_t COlmItemReader::FileTimeToCTime(FILETIME utc) {
    const std::int64_t seconds =
        static_cast<std::int64_t>(utc / kFileTimeTicksPerSecond) - kFileTimeEpochToUnixSeconds;
    // Before 1970 or beyond the year 3000: not an instant this program shows.
    if (seconds < 0 || seconds > 32503680000LL)
        return -1;
    return seconds;
}

int COlmItemReader::WriteMboxMessage(CFile& file, const char* message, std::uint64_t length) {
    SYSTEMTIME now{};
    GetLocalTime(&now);
    const std::string line =
        "From - " + Utf16ToAnsi(Utf8ToUtf16(FormatSystemTime(now, "%A, %B %d, %Y"))) + "\r\n";
    file.Write(line.data(), line.size());
    file.Write(message, static_cast<size_t>(length));
    return 1;
}

CAttachmentFinder::CAttachmentFinder(const std::vector<OlmArchiveEntry>& entries,
                                     std::uint64_t searchStart, std::size_t references,
                                     std::uint64_t tableFrom)
    : m_Entries(entries), m_nSearchStart(searchStart) {
    if (searchStart >= entries.size() || references == 0 ||
        references < tableFrom / (searchStart + 1))
        return;
    m_Table.reserve(static_cast<std::size_t>(searchStart) + 1);
    for (std::size_t i = 0; i <= searchStart; ++i)
        m_Table[entries[i].Name] = i; // a later one with the same name is nearer the e-mail
    m_bTable = true;
}

const OlmArchiveEntry* CAttachmentFinder::Find(const char* url) const {
    if (!url || m_nSearchStart >= m_Entries.size())
        return nullptr;
    if (m_bTable) {
        // Each byte as the unit of the same value, as the entries hold their names.
        const auto* bytes = reinterpret_cast<const unsigned char*>(url);
        const std::u16string name(bytes, bytes + std::strlen(url));
        const auto found = m_Table.find(name);
        return found == m_Table.end() ? nullptr : &m_Entries[found->second];
    }
    for (std::uint64_t i = m_nSearchStart + 1; i-- > 0;) {
        if (NameEqualsBytes(m_Entries[i].Name, url))
            return &m_Entries[i];
    }
    return nullptr;
}

int COlmItemReader::WriteMailAsMime(OlmMailRecord* record, const std::u16string& path,
                                    std::uint64_t searchStart, const std::u16string& olmPath,
                                    bool mboxMode, CFile* mboxFile) {
    // 1 when a message was composed, whether or not its file could be written; 0 for no record.
    const MimeWriteOutcome outcome = WriteMailAsMimeWithinBudget(
        *this, record, path, searchStart, olmPath, kMimeMaxAttachmentTotal, mboxMode, mboxFile);
    return outcome == MimeWriteOutcome::NoRecord ? 0 : 1;
}

namespace {

// The message of a (non-null) record, stored whole; `written` receives its length. The members
// are read from the reader's open file, not under the archive's path.
std::unique_ptr<char[]> ComposeMessage(COlmItemReader& reader, OlmMailRecord* record,
                                       std::uint64_t searchStart, std::uint64_t attachmentBudget,
                                       std::uint64_t& written,
                                       std::vector<UnreadAttachment>* unread = nullptr) {
    const bool encode = reader.m_bEncodeHeaders != 0;
    CMimeMessage message;

    if (record->FromAddresses)
        message.SetFrom(
            (encode ? EncodedWord(record->FromAddresses) : std::string(record->FromAddresses))
                .c_str());
    if (record->ToAddresses)
        message.SetTo(
            (encode ? EncodedWord(record->ToAddresses) : std::string(record->ToAddresses)).c_str());
    if (record->CCAddresses)
        message.SetCC(
            (encode ? EncodedWord(record->CCAddresses) : ThroughAnsi(record->CCAddresses)).c_str());
    if (record->BCCAddresses)
        message.SetBCC(
            (encode ? EncodedWord(record->BCCAddresses) : ThroughAnsi(record->BCCAddresses))
                .c_str());
    if (const char* subject = record->Subject ? record->Subject : record->ThreadTopic)
        message.SetSubject((encode ? EncodedWord(subject) : ThroughAnsi(subject)).c_str());

    if (record->ModDate)
        SetDateFromFileTime(message, *record->ModDate);
    else if (record->SentTime)
        SetDateFromFileTime(message, *record->SentTime);

    message.SetContentType("multipart/mixed");
    message.SetBoundary();
    AddBodyPart(message, *record);

    if (record->Attachments) {
        const std::size_t listed = std::min(record->Attachments->size(), kMimeMaxAttachmentParts);
        const CAttachmentFinder finder(reader.m_ZipReader.m_Entries, searchStart, listed);
        std::uint64_t budgetLeft = attachmentBudget;
        for (std::size_t n = 0; n < listed; ++n) {
            const OlmAttachmentRecord& attachment = (*record->Attachments)[n];
            CMimeBody* part = message.CreatePart();
            const OlmArchiveEntry* found = finder.Find(attachment.URL);
            if (!found)
                continue;
            // The part keeps no content of 30 MB or more, nor an empty one, nor one past the
            // message's budget: such a member is not read at all, rather than held whole (up to
            // 4 GB) only to be dropped.
            const std::uint64_t size = found->UncompressedSize;
            std::unique_ptr<char[]> data;
            if (size > 0 && size < kMimeMaxContentSize && size <= budgetLeft) {
                // One that cannot be read is listed without its content too, and the rest of the
                // message is written as ever.
                OlmMemberRead read = ReadAttachment(reader.m_ZipReader, *found);
                data = std::move(read.content);
                if (data)
                    budgetLeft -= size;
                else if (unread)
                    unread->push_back({n, read.outcome});
            }
            part->SetTransferEncoding("base64");
            std::string name = "Unknown";
            if (attachment.Name && encode) {
                name = EncodedWord(attachment.Name);
            } else if (attachment.Name) {
                // The part is named after the text behind the last backslash; what remains goes
                // as an encoded word when it could not stand between quotes.
                const char* slash = std::strrchr(attachment.Name, '\\');
                const char* base = slash ? slash + 1 : attachment.Name;
                name = NeedsEncodingInQuotes(base) ? EncodedWord(base) : std::string(base);
            }
            if (attachment.ContentType)
                part->SetContentType(attachment.ContentType);
            else if (attachment.Name)
                // The type goes by the name as the record holds it, not by its encoded form.
                part->SetContentType(MimeContentTypeForName(attachment.Name).c_str());
            part->SetContent(name.c_str(), std::move(data), size);
            if (attachment.ContentID)
                part->SetContentID(attachment.ContentID);
        }
    }

    std::unique_ptr<char[]> buffer = message.StoreWhole(written);
    message.Clear(); // the parts' copies are no longer needed while the text is written
    return buffer;
}

} // namespace

MimeWriteOutcome WriteMailAsMimeWithinBudget(COlmItemReader& reader, OlmMailRecord* record,
                                             const std::u16string& path, std::uint64_t searchStart,
                                             const std::u16string& /*olmPath*/,
                                             std::uint64_t attachmentBudget, bool mboxMode,
                                             CFile* mboxFile) {
    if (!record)
        return MimeWriteOutcome::NoRecord;
    // Before the file is opened: a text too long to be stored whole leaves no file at all.
    std::uint64_t written = 0;
    const std::unique_ptr<char[]> buffer =
        ComposeMessage(reader, record, searchStart, attachmentBudget, written);

    if (mboxMode) {
        if (mboxFile)
            COlmItemReader::WriteMboxMessage(*mboxFile, buffer.get(), written);
        return MimeWriteOutcome::Written;
    }
    if (written > kMimeMaxMessageFileSize)
        return MimeWriteOutcome::TooLong;
    CFile file;
    if (!file.Open(path, CFile::modeCreate | CFile::modeReadWrite | CFile::typeBinary))
        return MimeWriteOutcome::NotCreated;
    file.Write(buffer.get(), static_cast<size_t>(written));
    file.Close();
    return MimeWriteOutcome::Written;
}

MimeWriteOutcome WriteMailAsMimeToFile(COlmItemReader& reader, OlmMailRecord* record, CFile& file,
                                       std::uint64_t searchStart, const std::u16string& /*olmPath*/,
                                       std::uint64_t attachmentBudget,
                                       std::vector<UnreadAttachment>* unread) {
    if (!record)
        return MimeWriteOutcome::NoRecord;
    try {
        std::uint64_t written = 0;
        const std::unique_ptr<char[]> buffer =
            ComposeMessage(reader, record, searchStart, attachmentBudget, written, unread);
        // The viewer would refuse a longer message: the file stays empty.
        if (written > kMimeMaxMessageFileSize)
            return MimeWriteOutcome::TooLong;
        file.Write(buffer.get(), static_cast<size_t>(written));
        return MimeWriteOutcome::Written;
    } catch (const CFileException&) {
        return MimeWriteOutcome::WriteFailed;
    } catch (const CMemoryException&) {
        return MimeWriteOutcome::OutOfMemory;
    } catch (const std::bad_alloc&) {
        return MimeWriteOutcome::OutOfMemory;
    }
}
