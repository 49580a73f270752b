/*
 * Lists one folder of an opened archive as grid rows. ListFolderItems clears the sink's rows and
 * the frame's row records, counts the folder's item files in a first pass to size the progress
 * bar, then walks them again. Each file is read and parsed, and ListItemFile makes one row for an
 * e-mail file or one row per element of a contacts, groups or notes file. Every row passes through
 * SetRowTexts, which spends the per-row and per-folder text bounds, and AddRow, which attaches a
 * new OlmRowRecord. Counters reset at each listing feed the closing log lines, the caption and
 * TooLargeCount.
 */
#include "app/FolderListing.h"

#include "app/FrameTextLines.h"
#include "app/FrameTexts.h"
#include "app/GridCellImages.h"
#include "app/ReadOutcomeTexts.h"
#include "olm/OlmItemReader.h"
#include "platform/TextConv.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <new>
#include <string>
#include <string_view>
#include <utility>

namespace {

// The bar moves on every tenth item file taken (10, 20, 30...). The listing's end sets it to the
// full count, so a folder of 27 files still ends at 27.
constexpr std::uint64_t kProgressEvery = 10;

// Writes one cell of the row by column index; a cell given no image gets kNoImage.
void SetCell(CItemGridModel::Row& row, int column, std::u16string text,
             int image = CItemGridModel::kNoImage) {
    row.cells[column].text = std::move(text);
    row.cells[column].image = image;
}

} // namespace

// Fills in the folder element limit, so callers give only the counts.
std::u16string ElementsLeftOutLine(const std::u16string& folderName, std::uint64_t elements,
                                   std::uint64_t files) {
    return qolm::FolderElementsLeftOutLine(folderName, elements, files, kMaxElementRowsPerFolder);
}

// Passes the three bounds the listing used, so the line names the limits that cut the rows.
std::u16string RowTextsCutLine(const std::u16string& folderName, std::uint64_t rows,
                               const RowTextBounds& bounds) {
    return qolm::FolderRowTextsCutLine(folderName, rows, bounds.perRow, bounds.perRowPastFolder,
                                       bounds.perFolder);
}

namespace {

// Cuts a kept text to `length` code units, not within a surrogate pair, and gives back the room
// the decoding reserved: the row keeps its text for as long as the folder is listed.
void CutTo(std::u16string& text, std::size_t length) {
    if (text.size() > length) {
        // Dropping a lone lead unit keeps a pair out whole: cutting to 5 units when unit 4
        // (0-based) opens a pair leaves 4.
        if (length > 0 && IsLeadSurrogate(text[length - 1]))
            --length;
        text.resize(length);
    }
    // Runs also when nothing was cut, since the decoded text may hold spare capacity.
    if (text.capacity() > text.size())
        text.shrink_to_fit();
}

// The first `maxUnits` code units of a text decoded from UTF-8, or the whole text when it is
// shorter; a surrogate pair is kept whole or not at all. Decodes only a prefix of the bytes: a
// code unit comes from at most three bytes, so the whole sequences among the first
// 3 * maxUnits + 4 bytes give more than maxUnits units, and the sequence cut at the prefix's end
// gives units only past them.
std::u16string DecodePrefix(const char* text, std::size_t maxUnits, bool& cut) {
    cut = false;
    if (text == nullptr)
        return std::u16string();
    // Guards the multiplication: for a budget so large that 3 * maxUnits + 4 would overflow, the
    // whole NUL-terminated text is read. With maxUnits 10, at most 34 bytes are looked at.
    const std::size_t enough = maxUnits > (SIZE_MAX - 4) / 3 ? SIZE_MAX : 3 * maxUnits + 4;
    // strnlen stops at the NUL or at the limit, so a long text is never scanned past what can be
    // kept.
    const std::size_t bytes = strnlen(text, enough);
    std::u16string units = Utf8ToUtf16(std::string_view(text, bytes));
    // A text that decoded to no more than maxUnits is kept as decoded, and cut stays false.
    if (units.size() > maxUnits) {
        cut = true;
        CutTo(units, maxUnits);
    }
    return units;
}

} // namespace

bool KeepRowTexts(const std::array<const char*, 3>& texts, std::size_t budget,
                  std::array<std::u16string, 3>& kept) {
    // Each text is first decoded to at most the whole budget by itself, so the three may still
    // hold up to three budgets together. cut already records any text that is longer than the
    // budget alone.
    bool cut = false;
    for (std::size_t i = 0; i < texts.size(); ++i) {
        bool thisCut = false;
        kept[i] = DecodePrefix(texts[i], budget, thisCut);
        cut = cut || thisCut;
    }
    // The shortest texts first: each takes what it needs up to an equal share of what is left.
    std::array<std::size_t, 3> order{0, 1, 2};
    std::sort(order.begin(), order.end(),
              [&kept](std::size_t a, std::size_t b) { return kept[a].size() < kept[b].size(); });
    std::size_t left = budget;
    for (std::size_t n = 0; n < order.size(); ++n) {
        std::u16string& text = kept[order[n]];
        // With a budget of 100 and texts of 10, 50 and 80 units: the first share is 100 / 3 = 33
        // and keeps the 10 whole, leaving 90. The next is 90 / 2 = 45 and cuts the 50 to 45,
        // leaving 45. The last is 45 and cuts the 80 to 45. A unit that a cut gives up at a
        // surrogate pair stays in left for the texts after it.
        const std::size_t share = left / (order.size() - n);
        if (text.size() > share) {
            cut = true;
            CutTo(text, share);
        } else {
            // Not cut, but still trimmed of spare capacity.
            CutTo(text, text.size());
        }
        left -= text.size();
    }
    return cut;
}

// A null field gives an empty text rather than reaching the converter.
std::u16string Utf8ToText(const char* text) {
    if (text == nullptr)
        return std::u16string();
    return Utf8ToUtf16(text);
}

std::u16string FormatGridDateTime(const FILETIME* date) {
    if (date == nullptr)
        return std::u16string();
    // The UTC value goes to local time, then to calendar fields. A failure at either step gives
    // kInvalidDateTime rather than an empty cell.
    FILETIME local = 0;
    SYSTEMTIME fields{};
    // The calendar type the cell is shown through ends at the year 9999.
    if (!FileTimeToLocalFileTime(*date, &local) || !FileTimeToSystemTime(local, &fields) ||
        fields.wYear > 9999)
        return qolm::kInvalidDateTime;
    const std::string text = FormatSystemTime(fields, "%d/%m/%Y %H:%M:%S");
    // Widens each byte to one code unit, which is exact for the digits, slashes, colons and space
    // this format produces.
    return std::u16string(text.begin(), text.end());
}

// Keeps references only: the reader, the frame's mail pointer, its row-record list and the sink
// must outlive the listing.
CFolderListing::CFolderListing(COlmItemReader& reader, OlmMailRecord*& currentMail,
                               std::vector<OlmRowRecord*>& rowRecords, IListingSink& sink,
                               std::function<bool()> isRunning)
    : m_Reader(reader), m_pCurrentMail(currentMail), m_RowRecords(rowRecords), m_Sink(sink),
      m_IsRunning(std::move(isRunning)) {}

bool CFolderListing::ForEachItemFile(std::uint64_t first,
                                     const std::function<void(std::uint64_t)>& visit) const {
    // Walks the reader's zip entry list directly, from the entry after the folder's own.
    const auto& entries = m_Reader.m_ZipReader.m_Entries;
    for (std::uint64_t i = first; i < entries.size(); ++i) {
        // Entries of other classes are skipped without asking the running flag. An End entry means
        // the run is over and the listing is whole.
        const ListingEntryClass what = ClassifyListingEntry(entries[i].Name);
        if (what == ListingEntryClass::End)
            break;
        if (what == ListingEntryClass::ItemFile) {
            // Stopped with only attachments left, the listing is still whole.
            if (!m_IsRunning())
                return false;
            visit(i);
        }
    }
    return true;
}

std::size_t CFolderListing::ListFolderItems(const std::u16string& folderName,
                                            std::uint64_t folderEntryIndex) {
    // The sink's rows are cleared before the records are freed, because each row's data points to
    // its record and the sink does not own it.
    m_Sink.ClearRows();
    FreeRowRecords(m_RowRecords);
    m_nRows = 0;
    m_nTooLarge = 0;
    m_nElementRows = 0;
    m_nElementsLeftOut = 0;
    m_nFilesLeftOut = 0;
    m_nRowText = 0;
    m_nRowsCut = 0;

    const auto& entries = m_Reader.m_ZipReader.m_Entries;
    const std::uint64_t first = folderEntryIndex + 1;
    std::uint64_t counted = 0;
    // The first pass only counts, and it too stops when the job is stopped, so the progress range
    // is the number of item files the second pass can take.
    ForEachItemFile(first, [&counted](std::uint64_t) { ++counted; });
    m_Sink.ShowProgress(true);
    m_Sink.SetProgressRange(0, counted);

    std::uint64_t taken = 0;
    // Reset here because ListItemFile sets it when a stop comes between the elements of one file.
    m_bStopped = false;
    const bool whole = ForEachItemFile(first, [&](std::uint64_t i) {
        ++taken;
        if (taken % kProgressEvery == 0)
            m_Sink.SetProgressPos(taken);

        const OlmArchiveEntry& entry = entries[i];
        const ItemFileKind kind = ItemFileKindOfName(entry.Name);
        // Once the element limit is reached, contacts, groups and notes files are counted as left
        // out without being read; e-mail files still make rows.
        if (kind != ItemFileKind::Mail && m_nElementRows >= kMaxElementRowsPerFolder) {
            ++m_nFilesLeftOut; // it could only add rows past the limit
            return;
        }
        // An item that could not be read whole makes no row; TellMemberRead decides whether its
        // outcome counts as too large.
        OlmMemberRead read = m_Reader.m_ZipReader.ReadItem(entry);
        if (!read.Whole()) {
            // Passed over; those too large to be read are counted, and the job says how many.
            if (qolm::TellMemberRead(read.outcome, qolm::MemberReadFor::Listing, {})
                    .countedTooLarge)
                ++m_nTooLarge;
            return;
        }
        // The content buffer is released to the parser with the entry's uncompressed size. A parse
        // failure clears the document, so the next file starts from none, and this file makes no
        // row.
        if (!m_Reader.ParseBuffer(read.content.release(),
                                  static_cast<std::int32_t>(entry.UncompressedSize))) {
            m_Reader.ClearDocument();
            return;
        }
        ListItemFile(i, kind);
        // The caption shows the running row count after each file.
        m_Sink.SetCaption(qolm::FolderRowsText(folderName, m_nRows));
    });

    if (m_nElementsLeftOut > 0 || m_nFilesLeftOut > 0)
        m_Sink.AppendLog(ElementsLeftOutLine(folderName, m_nElementsLeftOut, m_nFilesLeftOut));
    if (m_nRowsCut > 0)
        m_Sink.AppendLog(RowTextsCutLine(folderName, m_nRowsCut, m_Bounds));
    std::u16string caption;
    // whole is false when the stop came between item files, and m_bStopped is set when it came
    // between one file's elements. Either way the caption says the rows are not the whole folder.
    if (!whole || m_bStopped) {
        // Stop cut the listing short: the rows are not all the folder holds.
        const std::u16string stopped =
            qolm::FolderRowsText(folderName, m_nRows) + qolm::kCaptionListingStopped;
        m_Sink.AppendLog(stopped + qolm::kLogListingStoppedRest);
        caption = stopped + u".";
    } else if (m_nRows > 0) {
        caption = qolm::FolderRowsText(folderName, m_nRows) + qolm::kCaptionItemsFound;
        m_Sink.AppendLog(caption + qolm::kLogClickForPreview);
    } else {
        // With no rows and no stop, only the log line is written; the caption set below stays
        // empty.
        m_Sink.AppendLog(qolm::kLogNoItemsListed);
    }
    // Sets the bar to the full count even when stopped, or when the count is not a multiple of
    // kProgressEvery, just before hiding it.
    m_Sink.SetProgressPos(counted);
    m_Sink.ShowProgress(false);
    m_Sink.SetCaption(caption);
    return m_nRows;
}

void CFolderListing::ListItemFile(std::uint64_t entryIndex, ItemFileKind kind) {
    // An e-mail file is one row with ordinal 0, so AddRow gives it no element place.
    if (kind == ItemFileKind::Mail) {
        // The mail read is stored in the frame's pointer and freed through it after its row is
        // made; the document is cleared before the next file.
        m_pCurrentMail = m_Reader.ReadMailItem();
        AddMailRow(entryIndex, RowKindMail, 0);
        m_Reader.FreeMailRecord(m_pCurrentMail);
        m_Reader.ClearDocument();
        return;
    }
    const TiXmlElement* root = m_Reader.m_Document.RootElement();
    // ordinal counts this file's elements from 1, and AddRow uses it to pick the element's place
    // (index ordinal - 1).
    std::int32_t ordinal = 0;
    for (const TiXmlElement* child = root ? root->FirstChildElement() : nullptr; child;
         child = child->NextSiblingElement()) {
        if (!m_IsRunning()) {
            m_bStopped = true;
            break;
        }
        // At the limit, the rest of this file's elements are only counted, so the log line can say
        // how many were not listed.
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
            // The record is zeroed before each element is read into it and freed after its row, so
            // no field of the previous element carries over.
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
        // Not reached, because e-mail files returned above; listed so that the switch covers every
        // kind.
        case ItemFileKind::Mail:
            break;
        }
    }
    m_Reader.ClearDocument();
}

void CFolderListing::AddMailRow(std::uint64_t entryIndex, RowKind kind, std::int32_t ordinal) {
    const OlmMailRecord& mail = m_Reader.m_MailRecord;
    CItemGridModel::Row row;
    // Priority 4 shows the low-priority image and 2 the high one; any other value shows normal.
    const int priorityImage = mail.Priority == 4   ? GridCellImages::kImageLowPriority
                              : mail.Priority == 2 ? GridCellImages::kImageHighPriority
                                                   : GridCellImages::kImageNormalPriority;
    // The number cell is the row's 1-based position among the rows made so far.
    SetCell(row, CItemGridModel::kColNumber, DecimalText(m_nRows + 1), priorityImage);
    SetCell(row, CItemGridModel::kColItemType, u"Email",
            mail.IsRead != 0 ? GridCellImages::kImageRead : GridCellImages::kImageUnread);
    // The attachment cell is filled only when the mail has attachments; otherwise it stays empty.
    if (mail.Attachments != nullptr)
        SetCell(row, CItemGridModel::kColAttachment, u"Yes", GridCellImages::kImageAttachment);
    SetRowTexts(row, mail.ToAddresses, mail.FromAddresses, mail.Subject);
    SetCell(row, CItemGridModel::kColDateTime, FormatGridDateTime(mail.ModDate));
    AddRow(std::move(row), entryIndex, kind, ordinal);
}

void CFolderListing::AddContactRow(std::uint64_t entryIndex, RowKind kind, std::int32_t ordinal) {
    const OlmContactRecord& contact = m_Reader.m_ContactRecord;
    CItemGridModel::Row row;
    SetCell(row, CItemGridModel::kColNumber, DecimalText(m_nRows + 1));
    // Groups and contacts leave To and From empty; only the subject cell takes their name.
    if (kind == RowKindGroup) {
        // A group's type reads "Email", as it always has in this list.
        SetCell(row, CItemGridModel::kColItemType, u"Email", GridCellImages::kImageGroup);
        SetRowTexts(row, nullptr, nullptr, contact.GroupDisplayName);
    } else {
        SetCell(row, CItemGridModel::kColItemType, u"Contact", GridCellImages::kImageContact);
        // A contact's name is its common name, else its first name, else its display name; a null
        // display name gives an empty cell.
        const char* name = contact.CommonName  ? contact.CommonName
                           : contact.FirstName ? contact.FirstName
                                               : contact.DisplayName;
        SetRowTexts(row, nullptr, nullptr, name);
    }
    if (contact.AddPicture != nullptr)
        SetCell(row, CItemGridModel::kColAttachment, u"Yes", GridCellImages::kImageAttachment);
    SetCell(row, CItemGridModel::kColDateTime, FormatGridDateTime(contact.ModDate));
    AddRow(std::move(row), entryIndex, kind, ordinal);
}

void CFolderListing::SetRowTexts(CItemGridModel::Row& row, const char* to, const char* from,
                                 const char* subject) {
    // Each row may keep up to the row's bound while the folder's bound has room; past it, each
    // keeps only what its cells show, which still bounds the folder by its number of rows.
    const std::size_t left = m_nRowText < m_Bounds.perFolder ? m_Bounds.perFolder - m_nRowText : 0;
    const std::size_t budget = std::min(m_Bounds.perRow, std::max(left, m_Bounds.perRowPastFolder));
    std::array<std::u16string, 3> kept;
    if (KeepRowTexts({to, from, subject}, budget, kept))
        ++m_nRowsCut;
    // Counts what the rows keep after cutting, not what the records held.
    m_nRowText += kept[0].size() + kept[1].size() + kept[2].size();
    SetCell(row, CItemGridModel::kColTo, std::move(kept[0]));
    SetCell(row, CItemGridModel::kColFrom, std::move(kept[1]));
    SetCell(row, CItemGridModel::kColSubject, std::move(kept[2]));
}

void CFolderListing::AddRow(CItemGridModel::Row row, std::uint64_t entryIndex, RowKind kind,
                            std::int32_t ordinal) {
    // On allocation failure m_nRows is not raised, so the next row takes this number.
    auto* record = new (std::nothrow) OlmRowRecord();
    if (record == nullptr)
        return; // the item gets no row; the listing goes on
    record->EntryIndex = entryIndex;
    record->Kind = kind;
    record->Ordinal = ordinal;
    const auto& places = m_Reader.m_ElementPlaces;
    // Ordinal 0 (an e-mail), or an ordinal past the reader's element places, leaves Place as
    // constructed.
    if (ordinal > 0 && static_cast<std::size_t>(ordinal) <= places.size())
        record->Place = places[static_cast<std::size_t>(ordinal) - 1];
    // The record joins the frame's list before its row reaches the sink, so the list that the next
    // listing frees holds every record a row points to.
    m_RowRecords.push_back(record);
    row.data = record;
    ++m_nRows;
    m_Sink.AddRow(std::move(row));
}
