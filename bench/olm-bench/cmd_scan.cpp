// olm-bench scan ARCHIVE: the entry list the archive scan builds, one entry per line:
// index, name (its code units narrowed back to the stored bytes), data offset, compressed size,
// uncompressed size, tab-separated.
#include "bench/olm-bench/BenchArchive.h"
#include "bench/olm-bench/BenchCommand.h"

#include "olm/OlmZipReader.h"

#include <charconv>
#include <cstdio>
#include <string>

namespace {

void AppendNumber(std::string& out, std::uint64_t value) {
    char digits[24];
    const auto end = std::to_chars(digits, digits + sizeof digits, value).ptr;
    out.append(digits, end);
}

int Scan(int argc, char** args) {
    if (argc != 1) {
        std::fprintf(stderr, "usage: olm-bench scan ARCHIVE\n");
        return 2;
    }
    COlmZipReader reader;
    if (!OpenBenchArchive(reader, args[0]))
        return 1;
    // The listing of a large archive is most of this command's own work: build it in large
    // pieces rather than a formatted write per field.
    std::string out;
    out.reserve(1 << 17);
    for (std::size_t i = 0; i < reader.m_Entries.size(); ++i) {
        const OlmArchiveEntry& entry = reader.m_Entries[i];
        AppendNumber(out, i);
        out += '\t';
        AppendEntryName(out, entry.Name);
        out += '\t';
        AppendNumber(out, entry.DataOffset);
        out += '\t';
        AppendNumber(out, entry.CompressedSize);
        out += '\t';
        AppendNumber(out, entry.UncompressedSize);
        out += '\n';
        if (out.size() >= (1 << 16)) {
            std::fwrite(out.data(), 1, out.size(), stdout);
            out.clear();
        }
    }
    std::fwrite(out.data(), 1, out.size(), stdout);

    // What the entry list occupies, for judging the scan's peak memory against it: the vector's
    // slots and each name's heap block (names of up to 7 units live inside the entry).
    std::uint64_t listBytes = reader.m_Entries.capacity() * sizeof(OlmArchiveEntry);
    for (const OlmArchiveEntry& entry : reader.m_Entries)
        if (entry.Name.capacity() > 7)
            listBytes += ((entry.Name.capacity() + 1) * sizeof(char16_t) + 8 + 15) / 16 * 16;
    std::fprintf(stderr, "scan: %zu entries, entry list %.1f MB\n", reader.m_Entries.size(),
                 static_cast<double>(listBytes) / (1 << 20));
    return 0;
}

} // namespace

OLM_BENCH_COMMAND(scan, "scan", "ARCHIVE", Scan);
