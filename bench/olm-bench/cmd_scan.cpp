// olm-bench scan ARCHIVE: the entry list the archive scan builds, one entry per line:
// index, name (its code units narrowed back to the stored bytes), data offset, compressed size,
// uncompressed size, tab-separated.
#include "bench/olm-bench/BenchArchive.h"
#include "bench/olm-bench/BenchCommand.h"

#include "olm/OlmZipReader.h"

#include <cstdint>
#include <cstdio>

namespace {

int Scan(int argc, char** args) {
    if (argc != 1) {
        std::fprintf(stderr, "usage: olm-bench scan ARCHIVE\n");
        return 2;
    }
    COlmZipReader reader;
    if (!OpenBenchArchive(reader, args[0]))
        return 1;
    WriteEntryListing(reader.m_Entries);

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
