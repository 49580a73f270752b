// Snapshots of a real archive's scan, for timing the save and the load on it and for comparing
// snapshot files across builds:
//   olm-bench snapshot-save ARCHIVE FILE   scans ARCHIVE and writes its snapshot to FILE
//   olm-bench snapshot-load FILE           reads FILE into an entry list and checks it against its
//                                          archive the way the snapshot load does, and lists the
//                                          entries kept as `scan` does
// Each reports its own phases' times on stderr.
#include "bench/olm-bench/BenchArchive.h"
#include "bench/olm-bench/BenchCommand.h"

#include "app/SnapshotFile.h"
#include "olm/OlmZipReader.h"
#include "platform/File.h"
#include "platform/TextConv.h"

#include <chrono>
#include <cstdio>
#include <string>

namespace {

using Clock = std::chrono::steady_clock;

double Seconds(Clock::time_point since) {
    return std::chrono::duration<double>(Clock::now() - since).count();
}

int SnapshotSave(int argc, char** args) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: olm-bench snapshot-save ARCHIVE FILE\n");
        return 2;
    }
    COlmZipReader reader;
    if (!OpenBenchArchive(reader, args[0]))
        return 1;
    const auto start = Clock::now();
    CFile file;
    if (!file.Open(std::string(args[1]), CFile::modeCreate | CFile::modeReadWrite)) {
        std::fprintf(stderr, "snapshot-save: cannot create %s\n", args[1]);
        return 1;
    }
    qolm::WriteSnapshot(Utf8ToUtf16(args[0]), reader.m_Entries,
                        [&file](const void* data, std::size_t size) { file.Write(data, size); });
    file.Close();
    std::fprintf(stderr, "snapshot-save: %zu entries, write %.3f s\n", reader.m_Entries.size(),
                 Seconds(start));
    return 0;
}

int SnapshotLoad(int argc, char** args) {
    if (argc != 1) {
        std::fprintf(stderr, "usage: olm-bench snapshot-load FILE\n");
        return 2;
    }
    const auto start = Clock::now();
    CFile file;
    if (!file.Open(std::string(args[0]), CFile::modeRead)) {
        std::fprintf(stderr, "snapshot-load: cannot open %s\n", args[0]);
        return 1;
    }
    qolm::CSnapshotReader snapshot(file);
    std::u16string path;
    std::uint64_t count = 0;
    if (!snapshot.ReadPath(path) || !snapshot.ReadEntryCount(count)) {
        std::fprintf(stderr, "snapshot-load: damaged\n");
        return 1;
    }
    COlmZipReader reader;
    reader.m_Entries.reserve(static_cast<std::size_t>(count));
    OlmArchiveEntry scratch;
    for (std::uint64_t i = 0; i < count; ++i) {
        if (!snapshot.ReadEntry(scratch, reader.m_Names)) {
            std::fprintf(stderr, "snapshot-load: damaged\n");
            return 1;
        }
        reader.m_Entries.push_back(scratch);
    }
    const double seconds = Seconds(start);
    // Then checked against the archive, as the load does.
    const auto checkStart = Clock::now();
    if (!reader.Open(path, CFile::modeRead)) {
        std::fprintf(stderr, "snapshot-load: cannot open the archive %s\n",
                     Utf16ToUtf8(path).c_str());
        return 1;
    }
    const std::size_t leftOut = qolm::LeaveOutEntriesNotInArchive(reader);
    const double checkSeconds = Seconds(checkStart);
    WriteEntryListing(reader.m_Entries);
    std::fprintf(stderr,
                 "snapshot-load: %llu entries, read %.3f s; checked against the archive %.3f s, "
                 "%zu left out\n",
                 static_cast<unsigned long long>(count), seconds, checkSeconds, leftOut);
    return 0;
}

} // namespace

OLM_BENCH_COMMAND(snapshot_save, "snapshot-save", "ARCHIVE FILE", SnapshotSave);
OLM_BENCH_COMMAND(snapshot_load, "snapshot-load", "FILE", SnapshotLoad);
