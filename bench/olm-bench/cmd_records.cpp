// olm-bench records ARCHIVE: the item records the mapping produces for every member whose name
// contains ".xml", one JSON object per line:
//   {"index":N,"kind":"email"|"note"|"contact"|"group","ordinal":K, <every field that is set>}
// The kind comes from the member's name by the folder listing's rules; "ordinal" (notes, contacts,
// groups) is the 1-based position of the item's element among the root's element children. Texts
// are UTF-8 strings (ill-formed bytes become U+FFFD), dates ISO-8601 UTC (the clock values the item
// file holds), numbers and lengths only when not 0, "Attachments" and "GroupMembers" as arrays. A
// member that cannot be read or parsed gives {"index":N,"kind":...,"error":"..."}.
// Timings (items per second, the share spent parsing) go to stderr.
#include "bench/olm-bench/BenchArchive.h"
#include "bench/olm-bench/BenchCommand.h"

#include "olm/OlmItemReader.h"
#include "tests/olm/ItemFileNames.h"
#include "platform/TextConv.h"

#include <algorithm>
#include <chrono>
#include <cinttypes>
#include <cstdio>
#include <cstring>
#include <string>
#include <string_view>

namespace {

// Builds one JSON object as text: the constructor opens it with the index, each member appends
// `,"key":value`, and Print closes it. Keys go in unescaped, so they must be plain literals. A
// value that is null, zero or not convertible is simply not appended, which is how only the fields
// that are set reach the line.
class JsonLine {
  public:
    // The object stays open here, with no closing brace until Print. For index 7 the text is
    // `{"index":7`.
    explicit JsonLine(std::size_t index) { m_text = "{\"index\":" + std::to_string(index); }

    // json must already be valid JSON text, because nothing here quotes or escapes it. KindName's
    // quoted names, to_string numbers and prebuilt arrays all rely on that.
    void Raw(const char* key, const std::string& json) {
        m_text += ",\"";
        m_text += key;
        m_text += "\":";
        m_text += json;
    }
    void Text(const char* key, const char* value) {
        if (!value)
            return;
        // Only ill-formed text pays for the round trip through UTF-16 and the copies it makes.
        // Well-formed text takes the direct path below.
        if (!IsWellFormedUtf8(value)) {
            Raw(key, Quote(Utf16ToUtf8(Utf8ToUtf16(value))));
            return;
        }
        // A well-formed text is its own UTF-8: quoted straight into the line, so that a body of
        // many megabytes adds one copy to what the records hold, not four.
        Raw(key, "");
        AppendQuoted(m_text, value, std::strlen(value));
    }
    void Text16(const char* key, const std::u16string& value) {
        Raw(key, Quote(Utf16ToUtf8(value)));
    }
    // Zero counts as unset, so a field that really holds 0 cannot be told apart from a missing one
    // in the output.
    void Number(const char* key, std::int64_t value) {
        if (value)
            Raw(key, std::to_string(value));
    }
    // A null pointer or a failed conversion drops the field. The format has whole seconds and a
    // literal Z, with no fractional part.
    void Date(const char* key, const FILETIME* value) {
        SYSTEMTIME st{};
        if (value && FileTimeToSystemTime(*value, &st))
            Raw(key, "\"" + FormatSystemTime(st, "%Y-%m-%dT%H:%M:%SZ") + "\"");
    }
    // m_text is left unchanged, so each line is built once and printed once.
    void Print() {
        std::fwrite(m_text.data(), 1, m_text.size(), stdout);
        std::fwrite("}\n", 1, 2, stdout);
    }

    // Gives the quoted, escaped form of a UTF-8 string as a standalone value. Callers use it for
    // error texts, attachment fields and group members.
    static std::string Quote(const std::string& utf8) {
        std::string out;
        AppendQuoted(out, utf8.data(), utf8.size());
        return out;
    }
    static void AppendQuoted(std::string& out, const char* utf8, std::size_t size) {
        // Reserves room for the text plus its two quotes, growing to at least twice the current
        // capacity so that repeated appends into m_text stay amortized. Escapes can still make the
        // result longer than this.
        if (out.capacity() < out.size() + size + 2)
            out.reserve(std::max(out.size() + size + 2, 2 * out.capacity()));
        out += '"';
        for (unsigned char c : std::string_view(utf8, size)) {
            if (c == '"' || c == '\\') {
                out += '\\';
                out += static_cast<char>(c);
            } else if (c < 0x20) {
                char escape[8];
                std::snprintf(escape, sizeof escape, "\\u%04x", c);
                out += escape;
            } else {
                out += static_cast<char>(c);
            }
        }
        out += '"';
    }

  private:
    std::string m_text;
};

// Writes the mail fields in a fixed order. Texts are skipped when null, numbers when 0 and dates
// when null. Notes are written through this function too, from the reader's shared mail record.
void PrintMail(JsonLine& line, const OlmMailRecord& r) {
    line.Date("CreationDate", r.CreationDate);
    line.Date("ModDate", r.ModDate);
    line.Date("ReceivedTime", r.ReceivedTime);
    line.Date("ReminderDateTime", r.ReminderDateTime);
    line.Text("PlainBody", r.PlainBody);
    line.Number("PlainBodyLength", static_cast<std::int64_t>(r.PlainBodyLength));
    line.Text("CCAddresses", r.CCAddresses);
    line.Text("BCCAddresses", r.BCCAddresses);
    line.Number("HtmlCodePage", r.HtmlCodePage);
    line.Text("HtmlBody", r.HtmlBody);
    line.Number("HtmlBodyLength", static_cast<std::int64_t>(r.HtmlBodyLength));
    line.Text("InReplyTo", r.InReplyTo);
    line.Text("MessageID", r.MessageID);
    line.Number("Priority", r.Priority);
    line.Text("ThreadTopic", r.ThreadTopic);
    line.Text("Subject", r.Subject);
    line.Number("IsRead", r.IsRead);
    line.Text("FromAddresses", r.FromAddresses);
    line.Date("SentTime", r.SentTime);
    line.Text("ToAddresses", r.ToAddresses);
    // A null list leaves the key out, while an empty list gives []. Each attachment object holds
    // only its non-null fields, so an attachment with none of them becomes {}.
    if (r.Attachments) {
        std::string list = "[";
        for (const OlmAttachmentRecord& a : *r.Attachments) {
            std::string fields;
            auto add = [&](const char* key, const char* value) {
                if (!value)
                    return;
                // A comma goes before every field except the first one of its object.
                fields += fields.empty() ? "" : ",";
                fields += "\"" + std::string(key) + "\":";
                // Every attachment text takes the UTF-16 round trip, whether or not it is
                // well-formed.
                fields += JsonLine::Quote(Utf16ToUtf8(Utf8ToUtf16(value)));
            };
            add("Name", a.Name);
            add("ContentType", a.ContentType);
            add("ContentID", a.ContentID);
            add("URL", a.URL);
            // Since list starts as "[", a size above 1 means an object is already in it and a
            // comma is needed.
            list += list.size() > 1 ? ",{" : "{";
            list += fields + "}";
        }
        line.Raw("Attachments", list + "]");
    }
    line.Number("FlagStatus", r.FlagStatus);
    line.Text("Categories", r.Categories);
}

void PrintContact(JsonLine& line, const OlmContactRecord& r) {
// The macro stringizes the member name, so each JSON key is exactly the field's name. Contacts and
// groups both come through here.
#define QOLM_TEXT(field) line.Text(#field, r.field)
    QOLM_TEXT(EmailAddress1);
    QOLM_TEXT(EmailAddress2);
    QOLM_TEXT(EmailAddress3);
    QOLM_TEXT(EmailAddressHome);
    QOLM_TEXT(EmailAddressWork);
    QOLM_TEXT(AssistantName);
    QOLM_TEXT(AssistantPhone);
    line.Date("Birthday", r.Birthday);
    QOLM_TEXT(BusinessCity);
    QOLM_TEXT(BusinessCountry);
    QOLM_TEXT(BusinessFax);
    QOLM_TEXT(BusinessHomePage);
    QOLM_TEXT(BusinessPhone);
    QOLM_TEXT(BusinessPhone2);
    QOLM_TEXT(BusinessZip);
    QOLM_TEXT(BusinessState);
    QOLM_TEXT(BusinessStreetAddress);
    QOLM_TEXT(CallbackPhone);
    QOLM_TEXT(CarPhone);
    QOLM_TEXT(CompanyMainPhone);
    QOLM_TEXT(BusinessCompany);
    QOLM_TEXT(BusinessDepartment);
    QOLM_TEXT(DisplayName);
    QOLM_TEXT(FirstName);
    QOLM_TEXT(InternetFreeBusyAddress);
    QOLM_TEXT(CommonName);
    line.Number("ContactImage", r.ContactImage);
    line.Number("Age", r.Age);
    QOLM_TEXT(Interests);
    QOLM_TEXT(HomeCity);
    QOLM_TEXT(HomeCountry);
    QOLM_TEXT(HomeFax);
    QOLM_TEXT(HomePhone);
    QOLM_TEXT(HomePhone2);
    QOLM_TEXT(HomeZip);
    QOLM_TEXT(HomeState);
    QOLM_TEXT(HomeStreetAddress);
    QOLM_TEXT(IsdnPhone);
    QOLM_TEXT(BusinessTitle);
    QOLM_TEXT(ManagerName);
    QOLM_TEXT(MiddleName);
    QOLM_TEXT(CellPhone);
    QOLM_TEXT(NickName);
    QOLM_TEXT(BusinessOffice);
    QOLM_TEXT(OtherCity);
    QOLM_TEXT(OtherCountry);
    QOLM_TEXT(OtherPhone);
    QOLM_TEXT(OtherPostalCode);
    QOLM_TEXT(OtherState);
    QOLM_TEXT(OtherStreet);
    QOLM_TEXT(Pager);
    QOLM_TEXT(HomeWebPage);
    QOLM_TEXT(PrimaryFax);
    QOLM_TEXT(MainPhone);
    QOLM_TEXT(Profession);
    QOLM_TEXT(RadioPhone);
    QOLM_TEXT(SpousesName);
    QOLM_TEXT(NameSuffix);
    QOLM_TEXT(LastName);
    QOLM_TEXT(TelexNumber);
    QOLM_TEXT(DefaultEmailAddress);
    QOLM_TEXT(TtyTddPhone);
    QOLM_TEXT(DefaultIMAddress);
    line.Date("Anniversary", r.Anniversary);
    line.Date("ModDate", r.ModDate);
    QOLM_TEXT(Children);
    QOLM_TEXT(Custom1Data);
    QOLM_TEXT(Custom2Data);
    QOLM_TEXT(Custom3Data);
    QOLM_TEXT(Custom4Data);
    QOLM_TEXT(AddPicture);
    line.Number("AddPictureLength", r.AddPictureLength);
    QOLM_TEXT(AstrologySign);
    QOLM_TEXT(BloodType);
    QOLM_TEXT(Categories);
    QOLM_TEXT(CustomPhone1);
    QOLM_TEXT(CustomPhone2);
    QOLM_TEXT(CustomPhone3);
    QOLM_TEXT(CustomPhone4);
    QOLM_TEXT(Notes);
    line.Number("NotesLength", r.NotesLength);
    QOLM_TEXT(NotesPlain);
    line.Number("NotesPlainLength", r.NotesPlainLength);
    if (r.GroupMembers) {
        std::string list = "[";
        for (const OlmGroupMember& m : *r.GroupMembers) {
            list += list.size() > 1 ? "," : "";
            // All three member texts are written for every member, even when they are empty,
            // because these are UTF-16 strings and not null-checked pointers.
            list += "{\"Name\":" + JsonLine::Quote(Utf16ToUtf8(m.Name)) +
                    ",\"AddressType\":" + JsonLine::Quote(Utf16ToUtf8(m.AddressType)) +
                    ",\"Address\":" + JsonLine::Quote(Utf16ToUtf8(m.Address)) + "}";
        }
        line.Raw("GroupMembers", list + "]");
    }
    QOLM_TEXT(GroupDisplayName);
#undef QOLM_TEXT
}

// Returns JSON text with its quotes already in place, ready for Raw. Every kind other than notes,
// contacts and groups reports as email. Records skips Skip entries before they ever get here.
const char* KindName(ItemFile kind) {
    switch (kind) {
    case ItemFile::Notes:
        return "\"note\"";
    case ItemFile::Contacts:
        return "\"contact\"";
    case ItemFile::Groups:
        return "\"group\"";
    default:
        return "\"email\"";
    }
}

// Works through each entry in turn: read it, parse it, map its items, print one line per item.
// ClearDocument runs after every parsed entry, including failed ones, so that each parse starts
// from an empty document.
int Records(int argc, char** args) {
    if (argc != 1) {
        std::fprintf(stderr, "usage: olm-bench records ARCHIVE\n");
        return 2;
    }
    COlmItemReader reader;
    if (!OpenBenchArchive(reader.m_ZipReader, args[0]))
        return 1;
    using Clock = std::chrono::steady_clock;
    Clock::duration readTime{}, parseTime{}, mapTime{};
    std::size_t items = 0;
    const auto& entries = reader.m_ZipReader.m_Entries;
    for (std::size_t i = 0; i < entries.size(); ++i) {
        const ItemFile kind = ClassifyItemFile(entries[i].Name);
        if (kind == ItemFile::Skip)
            continue;
        const auto start = Clock::now();
        char* buffer = nullptr;
        // A failed read gives an error line and adds no time, and it needs no ClearDocument
        // because nothing was parsed.
        try {
            buffer = reader.m_ZipReader.ReadItemFile(entries[i]);
        } catch (const std::exception& e) {
            JsonLine line(i);
            line.Raw("kind", KindName(kind));
            line.Raw("error", JsonLine::Quote(e.what()));
            line.Print();
            continue;
        }
        const auto read = Clock::now();
        const bool parsed =
            reader.ParseBuffer(buffer, static_cast<std::int32_t>(entries[i].UncompressedSize));
        const auto parsedAt = Clock::now();
        // The read and parse times are counted even when the parse fails, so the stderr totals
        // include members that gave errors.
        readTime += read - start;
        parseTime += parsedAt - read;
        // The document is cleared before moving on, so a failed parse leaves nothing behind for
        // the next member.
        if (!parsed) {
            JsonLine line(i);
            line.Raw("kind", KindName(kind));
            line.Raw("error",
                     JsonLine::Quote(std::string("parse: ") + reader.m_Document.ErrorDesc()));
            line.Print();
            reader.ClearDocument();
            continue;
        }
        // Each email member is one item, mapped from the whole document and freed once its line is
        // built.
        if (kind == ItemFile::Email) {
            const auto mapStart = Clock::now();
            OlmMailRecord* record = reader.ReadMailItem();
            mapTime += Clock::now() - mapStart;
            JsonLine line(i);
            line.Raw("kind", KindName(kind));
            PrintMail(line, *record);
            line.Print();
            reader.FreeMailRecord(record);
            ++items;
        } else if (const TiXmlElement* root = reader.m_Document.FirstChildElement()) {
            int ordinal = 0;
            // Only element children advance the ordinal, and it is 1-based: the third element
            // child is ordinal 3.
            for (const TiXmlElement* child = root->FirstChildElement(); child;
                 child = child->NextSiblingElement()) {
                ++ordinal;
                JsonLine line(i);
                line.Raw("kind", KindName(kind));
                line.Raw("ordinal", std::to_string(ordinal));
                const auto mapStart = Clock::now();
                if (kind == ItemFile::Notes) {
                    // The shared record is zeroed before each item, so a field the reader does not
                    // set is null or 0 and left out of the line, instead of still holding the
                    // previous item's value.
                    std::memset(&reader.m_MailRecord, 0, sizeof reader.m_MailRecord);
                    reader.ReadNoteItem(child);
                    mapTime += Clock::now() - mapStart;
                    PrintMail(line, reader.m_MailRecord);
                    reader.FreeMailRecord(&reader.m_MailRecord);
                } else {
                    // Contacts and groups share one record and one printer, and only the reading
                    // call differs between them.
                    std::memset(&reader.m_ContactRecord, 0, sizeof reader.m_ContactRecord);
                    if (kind == ItemFile::Contacts)
                        reader.ReadContactItem(child);
                    else
                        reader.ReadGroupItem(child);
                    mapTime += Clock::now() - mapStart;
                    PrintContact(line, reader.m_ContactRecord);
                    reader.FreeContactRecord(&reader.m_ContactRecord);
                }
                // The line holds its own copy of every text, so it can still be printed after the
                // record has been freed.
                line.Print();
                ++items;
            }
        }
        reader.ClearDocument();
    }
    using Seconds = std::chrono::duration<double>;
    // The rate divides the mapped items by read+parse+map time alone. JSON building and printing
    // are left out, as are members that gave errors. When no time was measured, the rate is 0.
    const double parse = Seconds(parseTime).count(), map = Seconds(mapTime).count();
    const double total = Seconds(readTime).count() + parse + map;
    std::fprintf(stderr,
                 "records: %zu items; read %.3f s, parse %.3f s, map %.3f s; %.0f items/s "
                 "(read+parse+map)\n",
                 items, Seconds(readTime).count(), parse, map, total > 0 ? items / total : 0.0);
    return 0;
}

} // namespace

OLM_BENCH_COMMAND(records, "records", "ARCHIVE", Records);
