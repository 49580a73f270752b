// Opening an archive for the bench sub-commands that list or read its members.
#pragma once

#include "olm/OlmZipReader.h"

#include <string>
#include <string_view>
#include <vector>

// Scans path into reader with the scan's message boxes sent to stderr as one line. False (after
// that line) when the archive cannot be scanned.
bool OpenBenchArchive(COlmZipReader& reader, const char* path);

// An entry name's code units narrowed back to the bytes the archive stores.
std::string NarrowEntryName(std::u16string_view name);
// Appends an entry name's code units narrowed back to the bytes the archive stores.
void AppendEntryName(std::string& out, std::u16string_view name);

// Writes entries to stdout, one per line: index, name (its code units narrowed back to the stored
// bytes), data offset, compressed size, uncompressed size, tab-separated.
void WriteEntryListing(const std::vector<OlmArchiveEntry>& entries);
