// Small OLM-like archives written by the tests themselves: stored (uncompressed) members with
// plain ZIP local headers and a central directory, enough for the archive scan to list them.
// Archives of crafted shapes (sizes that lie, copies cut short, large generated folders) come
// from tools/olmgen.py, which the benches and fuzz corpora use as well.
#pragma once

#include <string>
#include <vector>

struct ArchiveMember {
    std::string name;
    std::string data;
};

// Writes the archive; returns false when the file cannot be written. CRCs are left 0: the reader
// never verifies them.
bool WriteArchive(const std::string& path, const std::vector<ArchiveMember>& members);

// Raw deflate (no header, no checksum) of `data` at zlib's `level`; with finish false the stream
// is flushed to a byte boundary but not ended, so more blocks can follow.
std::string RawDeflate(const std::string& data, bool finish = true, int level = 6);
