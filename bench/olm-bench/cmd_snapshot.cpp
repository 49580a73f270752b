// olm-bench snapshot ENTRIES FILE: writes a snapshot of ENTRIES made-up entries (names shaped like
// an export's message members) to FILE, reads it back the way the load does, and reports the
// file's size and both times on stderr. The snapshot's point is to be much faster than a scan.
#include "bench/olm-bench/BenchCommand.h"

#include "app/SnapshotFile.h"
#include "platform/File.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

// Returns the seconds elapsed on the steady clock since the given point.
double Seconds(std::chrono::steady_clock::time_point since) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - since).count();
}

int Snapshot(int argc, char** args) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: olm-bench snapshot ENTRIES FILE\n");
        return 2;
    }
    // The count is not checked: text that is not a number gives 0 entries.
    const std::size_t count = std::strtoull(args[0], nullptr, 10);
    COlmNamePool names;
    std::vector<OlmArchiveEntry> entries(count);
    for (std::size_t i = 0; i < count; ++i) {
        const std::string name =
            "Local/com.microsoft.__Messages/Inbox/message_" + std::to_string(i) + ".xml";
        entries[i].Name = names.Add(std::u16string(name.begin(), name.end()));
        // Offsets and sizes are fixed made-up values. Entry 3, for example, gets DataOffset 3000,
        // with every entry 700 bytes compressed and 2100 uncompressed.
        entries[i].DataOffset = 1000 * i;
        entries[i].CompressedSize = 700;
        entries[i].UncompressedSize = 2100;
    }

    auto start = std::chrono::steady_clock::now();
    {
        CFile file;
        if (!file.Open(std::string(args[1]), CFile::modeCreate | CFile::modeReadWrite)) {
            std::fprintf(stderr, "snapshot: cannot create %s\n", args[1]);
            return 1;
        }
        // The archive path stored in the snapshot is a fixed literal, independent of FILE.
        qolm::WriteSnapshot(
            u"/data/bench.olm", entries,
            [&file](const void* data, std::size_t size) { file.Write(data, size); });
    }
    const double writeSeconds = Seconds(start);

    start = std::chrono::steady_clock::now();
    CFile file;
    if (!file.Open(std::string(args[1]), CFile::modeRead)) {
        std::fprintf(stderr, "snapshot: cannot open %s\n", args[1]);
        return 1;
    }
    const std::uint64_t size = file.GetLength();
    qolm::CSnapshotReader reader(file);
    std::u16string path;
    std::uint64_t n = 0;
    std::vector<OlmArchiveEntry> loaded;
    COlmNamePool loadedNames;
    // The path and the entry count come first. If either one cannot be read, no entries are read
    // at all.
    if (!reader.ReadPath(path) || !reader.ReadEntryCount(n)) {
        std::fprintf(stderr, "snapshot: damaged\n");
        return 1;
    }
    loaded.reserve(n);
    OlmArchiveEntry entry;
    // Stops at n entries or at the first entry that fails to read. A short result then fails the
    // size check against the requested count.
    while (loaded.size() < n && reader.ReadEntry(entry, loadedNames))
        loaded.push_back(entry);
    const double readSeconds = Seconds(start);
    if (loaded.size() != count) {
        std::fprintf(stderr, "snapshot: read %zu of %zu entries\n", loaded.size(), count);
        return 1;
    }
    std::fprintf(stderr, "snapshot: %zu entries, %.1f MB, write %.3f s, read %.3f s\n", count,
                 static_cast<double>(size) / (1 << 20), writeSeconds, readSeconds);
    return 0;
}

} // namespace

OLM_BENCH_COMMAND(snapshot, "snapshot", "snapshot ENTRIES FILE", Snapshot);
