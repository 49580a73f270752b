// The OLM archive reader: finds the members of an OLM file (a ZIP container) from their local
// headers, without the central directory, and reads one member into memory.
#pragma once

#include "olm/OlmArchiveEntry.h"
#include "olm/OlmMemberRead.h"
#include "olm/OlmNamePool.h"
#include "platform/File.h"
#include "platform/NotifyTarget.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

// Told of each member the scan lists, on the scanning thread, as soon as it is in the entry list:
// its position there and the entry. The name stays as it is; the sizes may still change (a data
// descriptor further on sets them). When the scan fails, the entries it was told of are taken back
// out of the list.
class IScanEntryObserver {
  public:
    virtual void OnEntryListed(std::size_t index, const OlmArchiveEntry& entry) = 0;

  protected:
    ~IScanEntryObserver() = default;
};

// The largest item file that is read: an e-mail's XML, or a folder's contacts, groups or notes
// file (64 MB). An item file costs up to fifteen times its size in memory while it is parsed,
// mapped and made into a message, and a member of under 1 MB can inflate to gigabytes. Real item
// files stay well below it: an e-mail with a 30 MB HTML body, a folder of thousands of contacts or
// a calendar of years take tens of megabytes.
constexpr std::uint64_t kMaxItemFileSize = 64u << 20;

// How a scan of an archive went: the reader says it, the scan job tells the user.
enum class OlmScanOutcome {
    // Ran to its end, also when it found no member.
    Completed,
    // Ran to its end, but a member claims data beyond the end of the file, as in a copy that
    // stopped early: what was listed is kept, the members after that point are missing. Only the
    // members' own sizes count, not the end records, which some writers get wrong.
    CutShort,
    // The file cannot be opened (missing, no access, not a regular file).
    NotOpened,
    // The file is empty.
    EmptyFile,
    // The file failed under the scan: it became shorter, or a read went wrong.
    ReadFailed,
    // Memory ran out: the scan's block buffer, or its lists, could not be had.
    OutOfMemory,
};

// True for the outcomes after which the entries are listed and the file is open.
constexpr bool ScanListed(OlmScanOutcome outcome) {
    return outcome == OlmScanOutcome::Completed || outcome == OlmScanOutcome::CutShort;
}

// The exception ReadItemFile and ReadItemFilePieces throw for an item file past the reader's
// limit (OlmReadOutcome::ItemTooLarge).
class COlmItemFileTooLarge : public CFileException {
  public:
    using CFileException::CFileException;
};

// Where a member lies in the archive, from its local header to the end of its data.
struct OlmMemberSpan {
    std::uint64_t headerOffset = 0;
    // The end of the member's data. Data the file cannot hold (a size running past its end)
    // counts as far as the scan skips it before it looks for the next header.
    std::uint64_t end = 0;
};

class COlmZipReader : public CFile {
  public:
    COlmZipReader() = default;

    // Opens path as this reader's file (closing the one open before), finds the archive's members
    // and appends one entry per member to m_Entries, reporting progress to m_hNotifyWnd
    // (UM_PROGRESS_RANGE 0..1000, then UM_PROGRESS_POS per-mille, twice over: once over the file,
    // once over the headers). Says how it went and tells the user nothing: the caller does.
    // Completed and CutShort leave the file open with the entries appended; every other outcome
    // leaves it closed with nothing appended.
    OlmScanOutcome ScanArchive(std::u16string path);

    // Reads the member entry describes into a new buffer of entry.UncompressedSize + 1 bytes
    // (NUL-terminated, zero where no data reached). Stored when both sizes are equal, raw deflate
    // otherwise. Says how it went, with the content when it was read (also the part before the
    // damage of a damaged stream), and throws nothing of its own: a file that is not open or a
    // read that fails is ReadFailed, sizes that cannot be true for this file are refused before
    // anything is allocated.
    OlmMemberRead ReadMember(const OlmArchiveEntry& entry);
    // ReadMember for an item file, which holds at most m_nMaxItemFileSize bytes. A member whose
    // header states more is refused before anything is allocated; one whose data inflates to more
    // (a header may understate it) is refused as soon as the inflated bytes pass the limit, and
    // nothing after them is read. Both are ItemTooLarge.
    OlmMemberRead ReadItem(const OlmArchiveEntry& entry);
    // Takes one piece of a member's content; false when it wants no more.
    using PieceReceiver = std::function<bool(const unsigned char* piece, std::size_t count)>;
    // The bytes of the item file that ReadItem would return (before its zero fill), handed to
    // receive in pieces of at most 16 KB, in order, without holding the whole file: the reading
    // ends with the member or as soon as receive answers false. Says how it went as ReadItem
    // does (without the content), except that the data after the piece receive stopped at is
    // not followed.
    OlmMemberRead ReadItemPieces(const OlmArchiveEntry& entry, const PieceReceiver& receive);

    // Whether the archive holds a local header that the scan would list as exactly this entry
    // (for an entry that did not come from a scan of this file: a loaded snapshot's): one whose
    // data begins at entry.DataOffset, naming the same member, with the same sizes from the
    // header, its ZIP64 block or the data descriptor after the data. Reads only where such a
    // header can stand (the longest header, name and extra field before the data) and the few
    // bytes of a descriptor, never the member's data. On true, span says where the member lies.
    // Throws CFileException when the file is not open or a read fails.
    bool FindHeaderOf(const OlmArchiveEntry& entry, OlmMemberSpan& span);

    // The same reads for callers that take a failure as an exception (the tools and benches):
    // the content, released to the caller (delete[]), also that of a damaged stream.
    // CFileException when the file is not open, a read fails or the sizes cannot be true;
    // CMemoryException when the content is too large for a buffer or memory runs out;
    // COlmItemFileTooLarge for an item file past the limit. path is not used.
    char* ReadEntry(OlmArchiveEntry entry, std::u16string path = std::u16string());
    char* ReadItemFile(const OlmArchiveEntry& entry);
    void ReadItemFilePieces(const OlmArchiveEntry& entry, const PieceReceiver& receive);
    // The largest item file ReadItem reads.
    std::uint64_t m_nMaxItemFileSize = kMaxItemFileSize;

    // File offsets of the local headers the scan's first pass found; lives within one scan.
    std::vector<std::uint64_t> m_HeaderOffsets;
    // Receives the scan's progress messages; may be null (then nothing is sent).
    INotifyTarget* m_hNotifyWnd = nullptr;
    // Told of each member as the scan lists it; may be null. What it throws ends the scan as a
    // failure does (nothing appended, the file closed) and leaves ScanArchive; std::bad_alloc
    // ends it as OutOfMemory instead.
    IScanEntryObserver* m_pEntryObserver = nullptr;
    // The archive's members in file order. Only appended to by the scan (and the snapshot load).
    std::vector<OlmArchiveEntry> m_Entries;
    // The text of the entries' names. Whoever appends an entry puts its name here; it is only
    // emptied together with the entry list (ClearEntries), so every name in m_Entries, and every
    // copy of one, stays valid until then.
    COlmNamePool m_Names;

    // Empties the entry list and the names pool. No entry or copy of one may be used after it:
    // the callers empty the list only while no job is reading it.
    void ClearEntries();

  private:
    // ReadMember, refusing as ItemTooLarge a deflated member whose stream gives more than
    // streamLimit bytes, whatever its header states: the stream is followed past the header's
    // size, without keeping what does not fit, only up to the limit.
    OlmMemberRead ReadContent(const OlmArchiveEntry& entry, std::uint64_t streamLimit);
    // Read for an entry whose sizes can be true for this file, else why they cannot. Throws
    // CFileException when the file is not open.
    OlmReadOutcome CheckMemberSizes(const OlmArchiveEntry& entry);
    // Inflates a deflated member, handing receive each piece that fits within the entry's
    // UncompressedSize in the order ReadContent keeps them, up to the member's end, the first
    // output that does not fit (unless streamLimit is set), or receive's false. ItemTooLarge when
    // the stream gives more than streamLimit bytes; Damaged when it stops making sense after
    // what it gave. Throws CFileException when a read of the file fails.
    OlmReadOutcome InflateMember(const OlmArchiveEntry& entry, std::uint64_t streamLimit,
                                 const PieceReceiver& receive);
    // The content of a read for the throwing forms, or the exception of its outcome.
    char* ContentOrThrow(OlmMemberRead read) const;
    // Reads count bytes at offset of the open file; small pieces come from a window of the file
    // read ahead, so that members read one after the other cost one system call per window
    // rather than one each. Returns how many bytes the file holds there, like ReadAt.
    std::size_t ReadMemberData(std::uint64_t offset, void* out, std::size_t count,
                               std::uint64_t length);
    std::unique_ptr<unsigned char[]> m_readAhead;
    std::uint64_t m_readAheadStart = 0;
    std::size_t m_readAheadSize = 0;
    std::uint64_t m_readAheadSerial = 0; // GetOpenSerial() of the file the window was read from
    // Where FindHeaderOf reads the stretch before an entry's data.
    std::unique_ptr<unsigned char[]> m_headerWindow;
};
