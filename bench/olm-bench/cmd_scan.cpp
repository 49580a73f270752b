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
    // slots and the names pool's pages.
    const std::uint64_t listBytes =
        reader.m_Entries.capacity() * sizeof(OlmArchiveEntry) + reader.m_Names.CapacityBytes();
    std::fprintf(stderr, "scan: %zu entries, entry list %.1f MB\n", reader.m_Entries.size(),
                 static_cast<double>(listBytes) / (1 << 20));
    return 0;
}

} // namespace

OLM_BENCH_COMMAND(scan, "scan", "ARCHIVE", Scan);
