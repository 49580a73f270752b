// Opening an archive for the bench sub-commands that list or read its members.
#pragma once

#include "olm/OlmZipReader.h"

#include <string>
#include <string_view>
#include <vector>

// Scans path into reader. A scan that does not complete says why on stderr, in one line. False
// when the scan failed; a copy cut short is listed up to the cut and answers true.
bool OpenBenchArchive(COlmZipReader& reader, const char* path);

// An entry name's code units narrowed back to the bytes the archive stores.
std::string NarrowEntryName(std::u16string_view name);

// Writes entries to stdout, one per line: index, name (its code units narrowed back to the stored
// bytes), data offset, compressed size, uncompressed size, tab-separated.
void WriteEntryListing(const std::vector<OlmArchiveEntry>& entries);
