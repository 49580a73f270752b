// OlmRowRecord: what a grid row keeps so that the preview can find its item again in the archive.
// The folder listing allocates one per row; the frame frees them all together (FreeRowRecords)
// once the grid no longer shows the rows that point to them.
#pragma once

#include "olm/OlmXmlBuffer.h"

#include <cstdint>
#include <vector>

enum RowKind : std::uint8_t {
    RowKindContact = 0,
    RowKindGroup = 1,
    RowKindNote = 2,
    RowKindMail = 3,
};

struct OlmRowRecord {
    // Index in the archive's entry list of the item file the row was read from.
    std::uint64_t EntryIndex = 0;
    // Kept for every row, decided on by nobody: the preview classifies the member name again.
    RowKind Kind = RowKindContact;
    // 1-based position of the item's element among all element children of its file's root,
    // whatever their names; 0 for an e-mail (one file, one item).
    std::int32_t Ordinal = 0;
    // Where the item's element lies in its file's text, so that the preview reads that element
    // alone; no place (Length 0) for an e-mail, or when the listing could not learn it: the
    // preview then finds the element by Ordinal in the whole file.
    XmlElementPlace Place;
};

// Frees every record, setting each element to null first, then empties the vector. Returns 1.
int FreeRowRecords(std::vector<OlmRowRecord*>& records);
