// olm-bench scan ARCHIVE: the entry list the archive scan builds, one entry per line:
// index, name (its code units narrowed back to the stored bytes), data offset, compressed size,
// uncompressed size, tab-separated.
#include "bench/olm-bench/BenchCommand.h"
#include "bench/olm-bench/BenchArchive.h"

#include "olm/OlmZipReader.h"

#include <cinttypes>
#include <cstdio>
#include <string>

namespace {

int Scan(int argc, char** args) {
    if (argc != 1) {
        std::fprintf(stderr, "usage: olm-bench scan ARCHIVE\n");
        return 2;
    }
    COlmZipReader reader;
    if (!OpenBenchArchive(reader, args[0]))
        return 1;
    std::string line;
    for (std::size_t i = 0; i < reader.m_Entries.size(); ++i) {
        const OlmArchiveEntry& entry = reader.m_Entries[i];
        line = std::to_string(i);
        line += '\t';
        line += NarrowEntryName(entry.Name);
        char numbers[80];
        std::snprintf(numbers, sizeof numbers, "\t%" PRIu64 "\t%" PRIu64 "\t%" PRIu64 "\n",
                      entry.DataOffset, entry.CompressedSize, entry.UncompressedSize);
        line += numbers;
        std::fwrite(line.data(), 1, line.size(), stdout);
    }
    return 0;
}

} // namespace

OLM_BENCH_COMMAND(scan, "scan", "ARCHIVE", Scan);
