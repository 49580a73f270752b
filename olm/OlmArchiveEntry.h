// One member of an OLM archive as the scan lists it: where its data lies and how long it is.
#pragma once

#include "olm/OlmEntryName.h"

#include <cstdint>

struct OlmArchiveEntry {
    // The member's name from its local header, each stored byte widened to the code unit of the
    // same value (a UTF-8 name keeps one unit per byte; nothing is decoded). The text lives in
    // the name pool of the reader whose list holds the entry (a copied entry points there too).
    OlmEntryName Name;
    // File offset of the member's data: header offset + 30 + name length + extra field length.
    std::uint64_t DataOffset = 0;
    // Length of the member's data in the file.
    std::uint64_t CompressedSize = 0;
    // Length of the member's content once read.
    std::uint64_t UncompressedSize = 0;
};
