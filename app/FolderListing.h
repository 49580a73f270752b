// Listing one folder: finding its item files among the entries after the folder's own entry,
// reading each through the item reader, and building one grid row per e-mail, note, contact or
// contact group. The grid, the progress bar, the caption and the log are reached through
// IListingSink, so the window's listing job and the bench harness run this same code.
#pragma once

#include "app/ItemGridModel.h"
#include "app/ListingRowRecord.h"
#include "app/ShownText.h"
#include "olm/OlmMemberNameRules.h"
#include "platform/DateTime.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

class COlmItemReader;
struct OlmMailRecord;

// Where a listing's results go, in the order the listing produces them.
class IListingSink {
  public:
    virtual ~IListingSink() = default;
    virtual void ClearRows() = 0;
    // row.data holds the row's OlmRowRecord; the sink does not own it.
    virtual void AddRow(CItemGridModel::Row row) = 0;
    virtual void ShowProgress(bool show) = 0;
    // The full range: a folder of more than 65,535 items still gets a true bar.
    virtual void SetProgressRange(std::uint64_t lower, std::uint64_t upper) = 0;
    virtual void SetProgressPos(std::uint64_t position) = 0;
    virtual void SetCaption(const std::u16string& text) = 0;
    virtual void AppendLog(const std::u16string& line) = 0;
};

// The most rows one listing makes from the elements of contacts, groups and notes files. A real
// address book holds up to some tens of thousands of contacts (one of 50,000, with its groups,
// lists whole); a contacts file of 64 MB can hold four million elements, each of which would be a
// row, and a small archive many such files. The elements past the limit are counted and said in
// the log; files of those kinds that come after it are not read. E-mails are not counted: each
// is a file of its own.
constexpr std::size_t kMaxElementRowsPerFolder = 100000;

// The log line of a listing that stopped at kMaxElementRowsPerFolder: how many elements of the
// last file read, and how many files after it, were not listed.
std::u16string ElementsLeftOutLine(const std::u16string& folderName, std::uint64_t elements,
                                   std::uint64_t files);

// What a folder's rows keep of their To, From and Subject texts, counted in UTF-16 code units
// (the rows keep them as UTF-16 for the sort, the filter and the report). The item file limit
// bounds one text, not a folder: 16 e-mails with a subject of 60 MB each made rows of 2 GB, and an
// archive of 1 MB can hold a thousand e-mails with a text of 1 MB each.
// A row keeps at most this much of the three together: over three times the To of an e-mail to
// 5,000 named people (some 280,000 characters), which is kept whole.
constexpr std::size_t kMaxRowTextLength = 1u << 20;
// A folder's rows keep at most this much in all (128 MB): 100,000 e-mails of up to 600
// characters of To, From and Subject each stay below it (real ones take a few hundred). Past it,
// a row keeps what its cells show and no more.
constexpr std::size_t kMaxFolderRowTextLength = 64u << 20;
// What each row keeps once the folder's texts reached kMaxFolderRowTextLength: what the three
// cells show (ShownText.h), so that the grid looks the same.
constexpr std::size_t kRowTextLengthPastFolderBound = 3 * kShownLineLength;

struct RowTextBounds {
    std::size_t perRow = kMaxRowTextLength;
    std::size_t perFolder = kMaxFolderRowTextLength;
    std::size_t perRowPastFolder = kRowTextLengthPastFolderBound;
};

// The log line of a listing that kept the texts of `rows` rows cut.
std::u16string RowTextsCutLine(const std::u16string& folderName, std::uint64_t rows,
                               const RowTextBounds& bounds = RowTextBounds());

// The To, From and Subject texts of a row (NUL-terminated UTF-8, each may be null, decoded as
// Utf8ToText decodes them) as cell texts that hold at most `budget` UTF-16 code units together.
// When they are longer, the shorter texts are kept whole and the longer ones cut to equal
// lengths, never within a surrogate pair; only what is kept is ever decoded. True when a text
// was cut.
bool KeepRowTexts(const std::array<const char*, 3>& texts, std::size_t budget,
                  std::array<std::u16string, 3>& kept);

// Record text (NUL-terminated UTF-8, may be null) as display text; null gives an empty text.
std::u16string Utf8ToText(const char* text);

// The Date/Time cell: the UTC FILETIME in local time as "%d/%m/%Y %H:%M:%S"; empty for no date,
// "Invalid DateTime" for a value the calendar conversion rejects.
std::u16string FormatGridDateTime(const FILETIME* date);

class CFolderListing {
  public:
    // currentMail: the frame's pointer to the e-mail last read; each e-mail read is kept there.
    // rowRecords: the frame's list of row records; the listing frees it at its start and appends
    // one record per row. isRunning: the running flag, read before each entry and element.
    CFolderListing(COlmItemReader& reader, OlmMailRecord*& currentMail,
                   std::vector<OlmRowRecord*>& rowRecords, IListingSink& sink,
                   std::function<bool()> isRunning);

    // Lists the folder whose tree item shows folderName and holds folderEntryIndex. Returns the
    // number of rows listed. The running flag is left to the caller.
    std::size_t ListFolderItems(const std::u16string& folderName, std::uint64_t folderEntryIndex);
    // The item files the last listing passed over because they are larger than the reader reads.
    std::size_t TooLargeCount() const { return m_nTooLarge; }
    // Tests list with smaller bounds.
    void SetRowTextBounds(const RowTextBounds& bounds) { m_Bounds = bounds; }

  private:
    // Calls visit with the index of each item file of the folder run that starts at first, while
    // the job runs; passed-over members are skipped, another folder's entry ends the run. False
    // when the job was stopped before the run's end.
    bool ForEachItemFile(std::uint64_t first,
                         const std::function<void(std::uint64_t)>& visit) const;
    void ListItemFile(std::uint64_t entryIndex, ItemFileKind kind);
    void AddRow(CItemGridModel::Row row, std::uint64_t entryIndex, RowKind kind,
                std::int32_t ordinal);
    void AddMailRow(std::uint64_t entryIndex, RowKind kind, std::int32_t ordinal);
    void AddContactRow(std::uint64_t entryIndex, RowKind kind, std::int32_t ordinal);
    // The row's To, From and Subject cells within the row's and the folder's bounds.
    void SetRowTexts(CItemGridModel::Row& row, const char* to, const char* from,
                     const char* subject);

    COlmItemReader& m_Reader;
    OlmMailRecord*& m_pCurrentMail;
    std::vector<OlmRowRecord*>& m_RowRecords;
    IListingSink& m_Sink;
    std::function<bool()> m_IsRunning;
    std::size_t m_nRows = 0;
    std::size_t m_nTooLarge = 0;
    std::size_t m_nElementRows = 0;       // rows made from contacts, groups and notes
    std::uint64_t m_nElementsLeftOut = 0; // elements past kMaxElementRowsPerFolder
    std::uint64_t m_nFilesLeftOut = 0;    // files of those kinds not read because of it
    RowTextBounds m_Bounds;
    std::size_t m_nRowText = 0;   // code units the rows keep of their texts
    std::uint64_t m_nRowsCut = 0; // rows whose texts were cut
    bool m_bStopped = false;      // the job was stopped within an item file's elements
};
