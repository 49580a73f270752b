// olm-bench read ARCHIVE: reads every member; one line per entry: index, CRC-32 of the content
// (8 lowercase hex digits) and its length, or index, "error" and the exception's text. On stderr,
// the time spent scanning, reading members and computing CRCs, apart.
#include "bench/olm-bench/BenchArchive.h"
#include "bench/olm-bench/BenchCommand.h"

#include "olm/OlmZipReader.h"

#include <zlib.h>

#include <chrono>
#include <cstdio>
#include <exception>
#include <memory>

namespace {

using Clock = std::chrono::steady_clock;

// zlib's crc32 takes at most a uInt per call.
unsigned long Crc32(const char* data, std::uint64_t size) {
    unsigned long crc = crc32(0L, Z_NULL, 0);
    const auto* bytes = reinterpret_cast<const Bytef*>(data);
    while (size > 0) {
        const uInt piece = size > 0x40000000u ? 0x40000000u : static_cast<uInt>(size);
        crc = crc32(crc, bytes, piece);
        bytes += piece;
        size -= piece;
    }
    return crc;
}

double Seconds(Clock::duration d) {
    return std::chrono::duration<double>(d).count();
}

int Read(int argc, char** args) {
    if (argc != 1) {
        std::fprintf(stderr, "usage: olm-bench read ARCHIVE\n");
        return 2;
    }
    const auto start = Clock::now();
    COlmZipReader reader;
    if (!OpenBenchArchive(reader, args[0]))
        return 1;
    const auto scanned = Clock::now();
    Clock::duration reading{}, checking{};
    std::uint64_t bytes = 0;
    for (std::size_t i = 0; i < reader.m_Entries.size(); ++i) {
        const OlmArchiveEntry& entry = reader.m_Entries[i];
        try {
            const auto before = Clock::now();
            std::unique_ptr<char[]> content(reader.ReadEntry(entry));
            const auto read = Clock::now();
            const unsigned long crc = Crc32(content.get(), entry.UncompressedSize);
            checking += Clock::now() - read;
            reading += read - before;
            bytes += entry.UncompressedSize;
            std::printf("%zu\t%08lx\t%llu\n", i, crc,
                        static_cast<unsigned long long>(entry.UncompressedSize));
        } catch (const std::exception& e) {
            std::printf("%zu\terror\t%s\n", i, e.what());
        }
    }
    std::fprintf(stderr, "read: scan %.3f s, ReadEntry %.3f s (%llu bytes), crc32 %.3f s\n",
                 Seconds(scanned - start), Seconds(reading), static_cast<unsigned long long>(bytes),
                 Seconds(checking));
    return 0;
}

} // namespace

OLM_BENCH_COMMAND(read, "read", "ARCHIVE", Read);
