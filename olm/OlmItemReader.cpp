/*
 * Implements the item reader's parsing and releasing. ParseBuffer parses a whole item file into
 * m_Document and keeps the places of the root's children only when they match those children one
 * for one. ParseElement uses one such place to stream just that element out of the archive member
 * and parse it under a root of its own. The Free operations release the scratch records through
 * tables of member pointers, so one loop serves every owned text and date. Clearing the document
 * drops the places and the attribute pointers that attachments borrow.
 */
#include "olm/OlmItemReader.h"

#include "platform/TextConv.h"

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <memory>

namespace {

// The fields each Free operation owns, so that adding a field to a record means adding it here.
constexpr char* OlmMailRecord::*kMailTexts[] = {
    &OlmMailRecord::PlainBody,     &OlmMailRecord::CCAddresses, &OlmMailRecord::BCCAddresses,
    &OlmMailRecord::HtmlBody,      &OlmMailRecord::InReplyTo,   &OlmMailRecord::MessageID,
    &OlmMailRecord::SpareText,     &OlmMailRecord::ThreadTopic, &OlmMailRecord::Subject,
    &OlmMailRecord::FromAddresses, &OlmMailRecord::ToAddresses, &OlmMailRecord::Categories,
};
// Dates hold a FILETIME that CopyElementDate allocates with calloc, and texts are allocated with
// calloc through AllocateCopy, so std::free releases both kinds.
constexpr FILETIME* OlmMailRecord::*kMailDates[] = {
    &OlmMailRecord::CreationDate,     &OlmMailRecord::ModDate,  &OlmMailRecord::ReceivedTime,
    &OlmMailRecord::ReminderDateTime, &OlmMailRecord::SentTime,
};

// A text field of OlmContactRecord that is not listed here keeps its allocation after
// FreeContactRecord.
constexpr char* OlmContactRecord::*kContactTexts[] = {
    &OlmContactRecord::EmailAddress1,
    &OlmContactRecord::EmailAddress2,
    &OlmContactRecord::EmailAddress3,
    &OlmContactRecord::EmailAddressHome,
    &OlmContactRecord::EmailAddressWork,
    &OlmContactRecord::AssistantName,
    &OlmContactRecord::AssistantPhone,
    &OlmContactRecord::BusinessCity,
    &OlmContactRecord::BusinessCountry,
    &OlmContactRecord::BusinessFax,
    &OlmContactRecord::BusinessHomePage,
    &OlmContactRecord::BusinessPhone,
    &OlmContactRecord::BusinessPhone2,
    &OlmContactRecord::BusinessZip,
    &OlmContactRecord::BusinessState,
    &OlmContactRecord::BusinessStreetAddress,
    &OlmContactRecord::CallbackPhone,
    &OlmContactRecord::CarPhone,
    &OlmContactRecord::CompanyMainPhone,
    &OlmContactRecord::BusinessCompany,
    &OlmContactRecord::BusinessDepartment,
    &OlmContactRecord::DisplayName,
    &OlmContactRecord::FirstName,
    &OlmContactRecord::InternetFreeBusyAddress,
    &OlmContactRecord::CommonName,
    &OlmContactRecord::Interests,
    &OlmContactRecord::HomeCity,
    &OlmContactRecord::HomeCountry,
    &OlmContactRecord::HomeFax,
    &OlmContactRecord::HomePhone,
    &OlmContactRecord::HomePhone2,
    &OlmContactRecord::HomeZip,
    &OlmContactRecord::HomeState,
    &OlmContactRecord::HomeStreetAddress,
    &OlmContactRecord::IsdnPhone,
    &OlmContactRecord::BusinessTitle,
    &OlmContactRecord::ManagerName,
    &OlmContactRecord::MiddleName,
    &OlmContactRecord::CellPhone,
    &OlmContactRecord::NickName,
    &OlmContactRecord::BusinessOffice,
    &OlmContactRecord::OtherCity,
    &OlmContactRecord::OtherCountry,
    &OlmContactRecord::OtherPhone,
    &OlmContactRecord::OtherPostalCode,
    &OlmContactRecord::OtherState,
    &OlmContactRecord::OtherStreet,
    &OlmContactRecord::Pager,
    &OlmContactRecord::HomeWebPage,
    &OlmContactRecord::PrimaryFax,
    &OlmContactRecord::MainPhone,
    &OlmContactRecord::Profession,
    &OlmContactRecord::RadioPhone,
    &OlmContactRecord::SpousesName,
    &OlmContactRecord::NameSuffix,
    &OlmContactRecord::LastName,
    &OlmContactRecord::TelexNumber,
    &OlmContactRecord::DefaultEmailAddress,
    &OlmContactRecord::TtyTddPhone,
    &OlmContactRecord::DefaultIMAddress,
    &OlmContactRecord::Children,
    &OlmContactRecord::Custom1Data,
    &OlmContactRecord::Custom2Data,
    &OlmContactRecord::Custom3Data,
    &OlmContactRecord::Custom4Data,
    &OlmContactRecord::AddPicture,
    &OlmContactRecord::AstrologySign,
    &OlmContactRecord::BloodType,
    &OlmContactRecord::Categories,
    &OlmContactRecord::CustomPhone1,
    &OlmContactRecord::CustomPhone2,
    &OlmContactRecord::CustomPhone3,
    &OlmContactRecord::CustomPhone4,
    &OlmContactRecord::Notes,
    &OlmContactRecord::NotesPlain,
    &OlmContactRecord::GroupDisplayName,
};
constexpr FILETIME* OlmContactRecord::*kContactDates[] = {
    &OlmContactRecord::Birthday,
    &OlmContactRecord::Anniversary,
    &OlmContactRecord::ModDate,
};

// Frees each listed member and sets it to null. A second call, or a call on a zero-filled record,
// frees nothing twice, because std::free of a null pointer does nothing. The array is taken by
// reference, so N comes from the table itself.
template <typename Record, typename Field, std::size_t N>
void ReleaseFields(Record* record, Field* Record::*const (&fields)[N]) {
    for (Field* Record::*field : fields) {
        std::free(record->*field);
        record->*field = nullptr;
    }
}

} // namespace

// m_bEncodeHeaders starts at 0 until SetEncodeHeaders stores another value.
COlmItemReader::COlmItemReader() : m_bEncodeHeaders(0) {
    // The plain records are zero-filled before every item; start them zeroed too, so that a
    // Free on a record that was never read is harmless.
    std::memset(&m_MailRecord, 0, sizeof m_MailRecord);
    std::memset(&m_ScratchAttachment, 0, sizeof m_ScratchAttachment);
    std::memset(&m_ContactRecord, 0, sizeof m_ContactRecord);
}

COlmItemReader::~COlmItemReader() = default;

bool COlmItemReader::ParseBuffer(char* buffer, std::int32_t length) {
    // Places from an earlier parse are dropped first, so a failure below leaves the list empty
    // rather than describing another file.
    m_ElementPlaces.clear();
    m_nLastParseLength = length > 0 ? static_cast<std::size_t>(length) : 0;
    try {
        // LoadBuffer fills m_ElementPlaces while it parses; on a failure or an exception, whatever
        // it added is discarded.
        if (!LoadBuffer(m_Document, buffer, length, &m_ElementPlaces)) {
            m_ElementPlaces.clear();
            return false;
        }
    } catch (...) {
        m_ElementPlaces.clear();
        return false;
    }
    // The places stand for the root's children only when the parse made exactly those.
    std::size_t children = 0;
    const TiXmlElement* root = m_Document.RootElement();
    // Counting stops once the count passes kMaxXmlElementPlaces, so a root with more children
    // compares as exactly the cap and matches a capped list. For example, 3 children with 3 places
    // keep the places, while 3 children with 2 places clear them.
    for (const TiXmlElement* child = root ? root->FirstChildElement() : nullptr;
         child && children <= kMaxXmlElementPlaces; child = child->NextSiblingElement())
        ++children;
    if (std::min(children, kMaxXmlElementPlaces) != m_ElementPlaces.size())
        m_ElementPlaces.clear();
    return true;
}

bool COlmItemReader::ParseElement(const OlmArchiveEntry& entry, const XmlElementPlace& place,
                                  OlmMemberRead* read) {
    // The element between a root of its own: without a declaration TinyXML reads the text as the
    // whole file was read when it had none, and with one naming UTF-8 as it was read when a
    // byte-order mark or a declaration said UTF-8; one naming Windows-1252 makes it UTF-8 first,
    // as the whole file was.
    static const char kUtf8Start[] = "<?xml version=\"1.0\" encoding=\"UTF-8\"?><olm>";
    static const char kAnsiStart[] = "<?xml version=\"1.0\" encoding=\"windows-1252\"?><olm>";
    static const char kStart[] = "<olm>";
    static const char kEnd[] = "</olm>";
    // Ansi wins over Utf8 when both are set; with neither set, only the bare root is put before
    // the element.
    const char* start = place.Ansi ? kAnsiStart : place.Utf8 ? kUtf8Start : kStart;
    const std::size_t startLength = std::strlen(start);
    // Example: with kStart (5 bytes), an element of 100 bytes and kEnd (6 bytes), length is 111. A
    // place of length zero, or a total past INT32_MAX, is refused because LoadBuffer takes the
    // length as int32.
    const std::size_t length = startLength + place.Length + std::strlen(kEnd);
    if (place.Length == 0 || length > static_cast<std::size_t>(INT32_MAX))
        return false;
    try {
        std::unique_ptr<char[]> buffer(new char[length + 1]);
        std::memcpy(buffer.get(), start, startLength);
        char* element = buffer.get() + startLength;
        // The places count the text after its line ends were made LF, up to its first zero
        // byte, as ParseBuffer reads it: the pieces are counted the same way.
        const std::uint64_t first = place.Offset;
        const std::uint64_t end = first + place.Length;
        std::uint64_t position = 0;
        bool carriageReturn = false; // the last byte was a CR, which stands for one LF
        bool ended = false;          // a zero byte ended the text
        // take counts one byte of the normalized text and stores it only when its position falls
        // within [first, end), at its offset from first.
        auto take = [&](char c) {
            if (position >= first && position < end)
                element[position - first] = c;
            ++position;
        };
        OlmMemberRead pieces =
            m_ZipReader.ReadItemPieces(entry, [&](const unsigned char* piece, std::size_t count) {
                // A CR is taken as LF, and a LF right after it is skipped, so CR LF counts as one
                // byte: "a\r\nb" gives positions 0 a, 1 LF, 2 b. carriageReturn lives outside the
                // callback, so a CR that ends one piece still swallows a LF that starts the next.
                for (std::size_t i = 0; i < count && position < end; ++i) {
                    const char c = static_cast<char>(piece[i]);
                    if (carriageReturn) {
                        carriageReturn = false;
                        if (c == '\n')
                            continue;
                    }
                    if (c == 0) {
                        ended = true;
                        break;
                    }
                    if (c == '\r') {
                        carriageReturn = true;
                        take('\n');
                    } else {
                        take(c);
                    }
                }
                // Asks for more only while the text has not ended and the element's last byte has
                // not been taken.
                return !ended && position < end;
            });
        const bool whole = pieces.Whole();
        // The read result is handed out before the checks, so the caller gets it even when the
        // element is then refused.
        if (read)
            *read = std::move(pieces);
        // Refused when the member was not read whole, or when its text, cut by a zero byte or by
        // its end, stopped before the element's last byte.
        if (!whole || position < end)
            return false;
        std::memcpy(element + place.Length, kEnd, std::strlen(kEnd));
        m_nLastParseLength = length;
        // Passing the member's UncompressedSize bounds the parse as the whole file's parse was
        // bounded. With nullptr for the places, m_ElementPlaces keeps what ParseBuffer found.
        return LoadBuffer(m_Document, buffer.release(), static_cast<std::int32_t>(length), nullptr,
                          static_cast<std::size_t>(entry.UncompressedSize));
    } catch (...) {
        return false;
    }
}

std::int32_t COlmItemReader::ClearDocument() {
    m_Document.Clear();
    // ClearError resets the document's error state so the next parse does not start with the last
    // one's error; shrink_to_fit also gives back the places' capacity.
    m_Document.ClearError();
    m_ElementPlaces.clear();
    m_ElementPlaces.shrink_to_fit();
    return 1;
}

std::int32_t COlmItemReader::SetEncodeHeaders(std::int32_t value) {
    m_bEncodeHeaders = value;
    return value;
}

std::u16string COlmItemReader::Utf8ToCString(const char* text) {
    // Example: "abc" has 3 bytes and 4 units counting the terminator, so 3 < 4 picks the ANSI code
    // page. "é" in UTF-8 has 2 bytes and 2 units, so it is decoded as UTF-8.
    const std::size_t bytes = std::strlen(text);
    const std::size_t units = Utf8CodeUnitCount(text); // the terminator included
    if (bytes < units)
        return AnsiToUtf16(std::string_view(text, bytes));
    return Utf8ToUtf16(std::string_view(text, bytes));
}

std::optional<FILETIME> COlmItemReader::ParseOlmDate(std::u16string text) {
    const std::size_t t = text.find(u'T');
    if (t == std::u16string::npos)
        return std::nullopt;
    // Only the first T is replaced: "2011-03-04T08:15:00" becomes "2011-03-04 08:15:00" for
    // ParseDateTimeText.
    const std::u16string joined = text.substr(0, t) + u" " + text.substr(t + 1);
    const std::optional<SYSTEMTIME> parsed = ParseDateTimeText(joined);
    FILETIME fileTime = 0;
    if (!parsed || !SystemTimeToFileTime(*parsed, &fileTime))
        return std::nullopt;
    return fileTime;
}

int COlmItemReader::FreeMailRecord(OlmMailRecord* record) {
    if (!record)
        return 1;
    try {
        ReleaseFields(record, kMailDates);
        ReleaseFields(record, kMailTexts);
        // Each URL is freed before the vector is emptied, and the record's pointer to
        // m_Attachments is dropped. Names, types and content IDs point into the document and are
        // not freed here.
        if (record->Attachments) {
            for (OlmAttachmentRecord& attachment : *record->Attachments) {
                std::free(attachment.URL);
                attachment.URL = nullptr;
            }
            record->Attachments->clear();
            record->Attachments = nullptr;
        }
        // The scratch attachment shares its last URL with the vector's last element.
        m_ScratchAttachment.URL = nullptr;
    } catch (...) {
        return 0;
    }
    return 1;
}

int COlmItemReader::FreeContactRecord(OlmContactRecord* record) {
    if (!record)
        return 1;
    try {
        ReleaseFields(record, kContactDates);
        ReleaseFields(record, kContactTexts);
        if (record->GroupMembers)
            record->GroupMembers->clear();
        m_nGroupMembersLeftOut = 0;
    } catch (...) {
        return 0;
    }
    return 1;
}
