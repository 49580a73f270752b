#include "app/FolderListing.h"

#include "olm/OlmItemReader.h"
#include "platform/TextConv.h"

#include <climits>
#include <cstring>
#include <new>
#include <string>
#include <string_view>
#include <utility>

namespace {

// Cell images of the grid's image list.
constexpr int kImagePriorityLow = 58;  // priority 4
constexpr int kImagePriorityHigh = 53; // priority 2
constexpr int kImagePriorityNormal = 54;
constexpr int kImageRead = 52;
constexpr int kImageUnread = 51;
constexpr int kImageContact = 10;
constexpr int kImageGroup = 9;
constexpr int kImageAttachment = 56;

constexpr std::uint64_t kProgressEvery = 10;

bool Contains(std::u16string_view text, const char16_t* part) {
    return text.find(part) != std::u16string_view::npos;
}

// The first occurrence lies after the name's first character.
bool OccursAfterFirst(std::u16string_view text, const char16_t* part) {
    const auto position = text.find(part);
    return position != std::u16string_view::npos && position > 0;
}

std::u16string Number(std::uint64_t n) {
    const std::string digits = std::to_string(n);
    return std::u16string(digits.begin(), digits.end());
}

void SetCell(CItemGridModel::Row& row, int column, std::u16string text,
             int image = CItemGridModel::kNoImage) {
    row.cells[column].text = std::move(text);
    row.cells[column].image = image;
}

} // namespace

ListingEntryClass ClassifyListingEntry(std::u16string_view name) {
    if (Contains(name, u"com.microsoft.__Attachments"))
        return ListingEntryClass::PassedOver;
    const bool xml = Contains(name, u".xml");
    if (!xml && (Contains(name, u"Address Book") || Contains(name, u"Notes")))
        return ListingEntryClass::PassedOver;
    return xml ? ListingEntryClass::ItemFile : ListingEntryClass::End;
}

ItemFileKind ItemFileKindOfName(std::u16string_view name) {
    if (OccursAfterFirst(name, u"Contacts.xml"))
        return ItemFileKind::Contacts;
    if (OccursAfterFirst(name, u"Groups.xml"))
        return ItemFileKind::Groups;
    if (Contains(name, u"Notes.xml"))
        return ItemFileKind::Notes;
    return ItemFileKind::Mail;
}

std::u16string ElementsLeftOutLine(const std::u16string& folderName, std::uint64_t elements,
                                   std::uint64_t files) {
    std::u16string what;
    if (elements > 0)
        what = Number(elements) + u" items";
    if (files > 0)
        what += (what.empty() ? u"" : u" and ") + Number(files) + u" item files";
    return folderName + u": " + what + u" not listed: a folder lists at most " +
           Number(kMaxElementRowsPerFolder) + u" contacts, groups and notes.";
}

std::u16string Utf8ToText(const char* text) {
    if (text == nullptr)
        return std::u16string();
    return Utf8ToUtf16(text);
}

std::u16string FormatGridDateTime(const FILETIME* date) {
    if (date == nullptr)
        return std::u16string();
    FILETIME local = 0;
    SYSTEMTIME fields{};
    // The calendar type the cell is shown through ends at the year 9999.
    if (!FileTimeToLocalFileTime(*date, &local) || !FileTimeToSystemTime(local, &fields) ||
        fields.wYear > 9999)
        return u"Invalid DateTime";
    const std::string text = FormatSystemTime(fields, "%d/%m/%Y %H:%M:%S");
    return std::u16string(text.begin(), text.end());
}

CFolderListing::CFolderListing(COlmItemReader& reader, OlmMailRecord*& currentMail,
                               std::vector<OlmRowRecord*>& rowRecords, IListingSink& sink,
                               std::function<bool()> isRunning)
    : m_Reader(reader), m_pCurrentMail(currentMail), m_RowRecords(rowRecords), m_Sink(sink),
      m_IsRunning(std::move(isRunning)) {}

void CFolderListing::ForEachItemFile(std::uint64_t first,
                                     const std::function<void(std::uint64_t)>& visit) const {
    const auto& entries = m_Reader.m_ZipReader.m_Entries;
    for (std::uint64_t i = first; i < entries.size(); ++i) {
        if (!m_IsRunning())
            break;
        const ListingEntryClass what = ClassifyListingEntry(entries[i].Name);
        if (what == ListingEntryClass::End)
            break;
        if (what == ListingEntryClass::ItemFile)
            visit(i);
    }
}

std::size_t CFolderListing::ListFolderItems(const std::u16string& folderName,
                                            std::uint64_t folderEntryIndex) {
    m_Sink.ClearRows();
    FreeRowRecords(m_RowRecords);
    m_nRows = 0;
    m_nTooLarge = 0;
    m_nElementRows = 0;
    m_nElementsLeftOut = 0;
    m_nFilesLeftOut = 0;

    const auto& entries = m_Reader.m_ZipReader.m_Entries;
    const std::uint64_t first = folderEntryIndex + 1;
    std::uint64_t counted = 0;
    ForEachItemFile(first, [&counted](std::uint64_t) { ++counted; });
    m_Sink.ShowProgress(true);
    m_Sink.SetProgressRange(0, counted);

    std::uint64_t taken = 0;
    ForEachItemFile(first, [&](std::uint64_t i) {
        ++taken;
        if (taken % kProgressEvery == 0)
            m_Sink.SetProgressPos(taken);

        const OlmArchiveEntry& entry = entries[i];
        const ItemFileKind kind = ItemFileKindOfName(entry.Name);
        if (kind != ItemFileKind::Mail && m_nElementRows >= kMaxElementRowsPerFolder) {
            ++m_nFilesLeftOut; // it could only add rows past the limit
            return;
        }
        // The parse takes a 32-bit length: a larger member could not be parsed, so it is not
        // read into memory either.
        if (entry.UncompressedSize > static_cast<std::uint64_t>(INT32_MAX)) {
            ++m_nTooLarge;
            return;
        }
        char* buffer = nullptr;
        try {
            buffer = m_Reader.m_ZipReader.ReadItemFile(entry);
        } catch (const COlmItemFileTooLarge&) {
            ++m_nTooLarge; // passed over too, and counted: the job says how many
            return;
        } catch (...) {
            return; // an unreadable member is passed over silently
        }
        if (!m_Reader.ParseBuffer(buffer, static_cast<std::int32_t>(entry.UncompressedSize))) {
            m_Reader.ClearDocument();
            return;
        }
        ListItemFile(i, kind);
        m_Sink.SetCaption(folderName + u" [" + Number(m_nRows) + u"]");
    });

    if (m_nElementsLeftOut > 0 || m_nFilesLeftOut > 0)
        m_Sink.AppendLog(ElementsLeftOutLine(folderName, m_nElementsLeftOut, m_nFilesLeftOut));
    std::u16string itemsFound;
    if (m_nRows > 0) {
        itemsFound = folderName + u" [" + Number(m_nRows) + u"] Items found. ";
        m_Sink.AppendLog(itemsFound + u"Click on emails items to see preview.");
    } else {
        m_Sink.AppendLog(u"Select another folder to recover items.");
    }
    m_Sink.SetProgressPos(counted);
    m_Sink.ShowProgress(false);
    m_Sink.SetCaption(itemsFound);
    return m_nRows;
}

void CFolderListing::ListItemFile(std::uint64_t entryIndex, ItemFileKind kind) {
    if (kind == ItemFileKind::Mail) {
        m_pCurrentMail = m_Reader.ReadMailItem();
        AddMailRow(entryIndex, RowKindMail, 0);
        m_Reader.FreeMailRecord(m_pCurrentMail);
        m_Reader.ClearDocument();
        return;
    }
    const TiXmlElement* root = m_Reader.m_Document.RootElement();
    std::int32_t ordinal = 0;
    for (const TiXmlElement* child = root ? root->FirstChildElement() : nullptr; child;
         child = child->NextSiblingElement()) {
        if (!m_IsRunning())
            break;
        if (m_nElementRows >= kMaxElementRowsPerFolder) {
            for (; child; child = child->NextSiblingElement())
                ++m_nElementsLeftOut;
            break;
        }
        ++m_nElementRows;
        ++ordinal;
        switch (kind) {
        case ItemFileKind::Contacts:
        case ItemFileKind::Groups: {
            const bool contacts = kind == ItemFileKind::Contacts;
            std::memset(&m_Reader.m_ContactRecord, 0, sizeof m_Reader.m_ContactRecord);
            if (contacts)
                m_Reader.ReadContactItem(child);
            else
                m_Reader.ReadGroupItem(child);
            AddContactRow(entryIndex, contacts ? RowKindContact : RowKindGroup, ordinal);
            m_Reader.FreeContactRecord(&m_Reader.m_ContactRecord);
            break;
        }
        case ItemFileKind::Notes:
            std::memset(&m_Reader.m_MailRecord, 0, sizeof m_Reader.m_MailRecord);
            m_Reader.ReadNoteItem(child);
            AddMailRow(entryIndex, RowKindNote, ordinal);
            m_Reader.FreeMailRecord(&m_Reader.m_MailRecord);
            break;
        case ItemFileKind::Mail:
            break;
        }
    }
    m_Reader.ClearDocument();
}

void CFolderListing::AddMailRow(std::uint64_t entryIndex, RowKind kind, std::int32_t ordinal) {
    const OlmMailRecord& mail = m_Reader.m_MailRecord;
    CItemGridModel::Row row;
    const int priorityImage = mail.Priority == 4   ? kImagePriorityLow
                              : mail.Priority == 2 ? kImagePriorityHigh
                                                   : kImagePriorityNormal;
    SetCell(row, CItemGridModel::kColNumber, Number(m_nRows + 1), priorityImage);
    SetCell(row, CItemGridModel::kColItemType, u"Email",
            mail.IsRead != 0 ? kImageRead : kImageUnread);
    if (mail.Attachments != nullptr)
        SetCell(row, CItemGridModel::kColAttachment, u"Yes", kImageAttachment);
    SetCell(row, CItemGridModel::kColTo, Utf8ToText(mail.ToAddresses));
    SetCell(row, CItemGridModel::kColFrom, Utf8ToText(mail.FromAddresses));
    SetCell(row, CItemGridModel::kColSubject, Utf8ToText(mail.Subject));
    SetCell(row, CItemGridModel::kColDateTime, FormatGridDateTime(mail.ModDate));
    AddRow(std::move(row), entryIndex, kind, ordinal);
}

void CFolderListing::AddContactRow(std::uint64_t entryIndex, RowKind kind, std::int32_t ordinal) {
    const OlmContactRecord& contact = m_Reader.m_ContactRecord;
    CItemGridModel::Row row;
    SetCell(row, CItemGridModel::kColNumber, Number(m_nRows + 1));
    if (kind == RowKindGroup) {
        // A group's type reads "Email", as it always has in this list.
        SetCell(row, CItemGridModel::kColItemType, u"Email", kImageGroup);
        SetCell(row, CItemGridModel::kColSubject, Utf8ToText(contact.GroupDisplayName));
    } else {
        SetCell(row, CItemGridModel::kColItemType, u"Contact", kImageContact);
        const char* name = contact.CommonName  ? contact.CommonName
                           : contact.FirstName ? contact.FirstName
                                               : contact.DisplayName;
        SetCell(row, CItemGridModel::kColSubject, Utf8ToText(name));
    }
    if (contact.AddPicture != nullptr)
        SetCell(row, CItemGridModel::kColAttachment, u"Yes", kImageAttachment);
    SetCell(row, CItemGridModel::kColDateTime, FormatGridDateTime(contact.ModDate));
    AddRow(std::move(row), entryIndex, kind, ordinal);
}

void CFolderListing::AddRow(CItemGridModel::Row row, std::uint64_t entryIndex, RowKind kind,
                            std::int32_t ordinal) {
    auto* record = new (std::nothrow) OlmRowRecord();
    if (record == nullptr)
        return; // the item gets no row; the listing goes on
    record->EntryIndex = entryIndex;
    record->Kind = kind;
    record->Ordinal = ordinal;
    const auto& places = m_Reader.m_ElementPlaces;
    if (ordinal > 0 && static_cast<std::size_t>(ordinal) <= places.size())
        record->Place = places[static_cast<std::size_t>(ordinal) - 1];
    m_RowRecords.push_back(record);
    row.data = record;
    ++m_nRows;
    m_Sink.AddRow(std::move(row));
}
