// olm-bench mime ARCHIVE OUTDIR: composes the message file of every e-mail member (the folder
// listing's name rules) exactly as the preview does: search start = the entry's index less one,
// header encoding on as after a scan. Writes OUTDIR/<entry index>.mht and prints one line per
// file: entry index, file size, number of attachment parts with content. A member that cannot be
// read or parsed gives: index, "error", reason. The composing rate (messages per second, parsing of
// the item XML included) goes to stderr.
//
// olm-bench mime-one ARCHIVE INDEX OUTFILE: the same for one entry, into OUTFILE.
#include "bench/olm-bench/BenchArchive.h"
#include "bench/olm-bench/BenchCommand.h"

#include "mime/MimeHeader.h"
#include "olm/OlmItemReader.h"
#include "tests/olm/ItemFileNames.h"
#include "platform/TextConv.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <string_view>

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>
#include <memory>
#include <string>

namespace {

// Reads, parses and composes entry index into path. Empty on success, else the reason.
std::string ComposeOne(COlmItemReader& reader, std::uint64_t index, const std::string& path,
                       const std::u16string& archivePath) {
    const OlmArchiveEntry& entry = reader.m_ZipReader.m_Entries[index];
    std::string failure;
    OlmMailRecord* record = nullptr;
    try {
        char* buffer = reader.m_ZipReader.ReadItemFile(entry);
        if (reader.ParseBuffer(buffer, static_cast<std::int32_t>(entry.UncompressedSize))) {
            record = reader.ReadMailItem();
            reader.WriteMailAsMime(record, Utf8ToUtf16(path), index - 1, archivePath);
        } else {
            failure = "the item file does not parse";
        }
    } catch (const std::exception& e) {
        failure = e.what();
    }
    if (record)
        reader.FreeMailRecord(record);
    reader.ClearDocument();
    return failure;
}

// Attachment parts (every part after the body part) that carry content, counted in the file as
// written: the text after each part's header, up to the next delimiter, is not empty. The file is
// mapped rather than read or parsed, so that counting adds little to the time and memory measured
// for composing. -1 when the file cannot be read.
int CountAttachmentsWithContent(const std::string& path, std::uint64_t& size) {
    size = 0;
    const int fd = open(path.c_str(), O_RDONLY);
    if (fd < 0)
        return -1;
    struct stat st {};
    if (fstat(fd, &st) != 0 || st.st_size == 0) {
        close(fd);
        return -1;
    }
    size = static_cast<std::uint64_t>(st.st_size);
    void* map = mmap(nullptr, size, PROT_READ, MAP_PRIVATE, fd, 0);
    close(fd);
    if (map == MAP_FAILED)
        return -1;
    const std::string_view text(static_cast<const char*>(map), size);
    int count = -1;
    const size_t header = text.find("\r\n\r\n");
    CMimeHeader top;
    if (header != std::string_view::npos && top.Load(text.data(), header + 4) > 0 &&
        !top.GetBoundary().empty()) {
        const std::string delimiter = "\r\n--" + top.GetBoundary();
        count = 0;
        int part = 0;
        // memmem for the boundary itself: it begins with "_", which base64 lines never hold, so
        // the search runs at memory speed through attachment content.
        const std::string boundary = top.GetBoundary();
        auto findDelimiter = [&](size_t from) -> size_t {
            while (from < text.size()) {
                const void* hit = memmem(text.data() + from, text.size() - from, boundary.data(),
                                         boundary.size());
                if (!hit)
                    return std::string_view::npos;
                const size_t at = static_cast<size_t>(static_cast<const char*>(hit) - text.data());
                if (at >= 4 && text.compare(at - 4, 4, "\r\n--") == 0)
                    return at - 4;
                from = at + 1;
            }
            return std::string_view::npos;
        };
        for (size_t pos = findDelimiter(header); pos != std::string_view::npos;) {
            const size_t lineEnd = pos + delimiter.size();
            const size_t next = findDelimiter(lineEnd);
            if (next == std::string_view::npos || text.compare(lineEnd, 2, "\r\n") != 0)
                break;
            // The part: its header lines up to the first empty line, then its content.
            const std::string_view partText = text.substr(lineEnd + 2, next - lineEnd - 2);
            const size_t empty =
                partText.compare(0, 2, "\r\n") == 0 ? 0 : partText.find("\r\n\r\n");
            const size_t contentStart = empty == 0 ? 2 : empty + 4;
            if (part++ > 0 && empty != std::string_view::npos && contentStart < partText.size())
                ++count;
            pos = next;
        }
    }
    munmap(map, size);
    return count;
}

void PrintLine(std::uint64_t index, const std::string& path, const std::string& failure) {
    if (!failure.empty()) {
        std::printf("%llu\terror\t%s\n", static_cast<unsigned long long>(index), failure.c_str());
        return;
    }
    std::uint64_t size = 0;
    const int count = CountAttachmentsWithContent(path, size);
    std::printf("%llu\t%llu\t%d\n", static_cast<unsigned long long>(index),
                static_cast<unsigned long long>(size), count);
}

bool OpenReader(COlmItemReader& reader, const char* archive) {
    if (!OpenBenchArchive(reader.m_ZipReader, archive))
        return false;
    reader.SetEncodeHeaders(1); // as after a scan
    return true;
}

int Mime(int argc, char** args) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: olm-bench mime ARCHIVE OUTDIR\n");
        return 2;
    }
    COlmItemReader reader;
    if (!OpenReader(reader, args[0]))
        return 1;
    const std::u16string archivePath = Utf8ToUtf16(args[0]);
    const std::string outDir = args[1];
    std::chrono::duration<double> composing{0};
    std::uint64_t messages = 0;
    const auto& entries = reader.m_ZipReader.m_Entries;
    for (std::uint64_t i = 0; i < entries.size(); ++i) {
        if (ClassifyItemFile(entries[i].Name) != ItemFile::Email)
            continue;
        const std::string path = outDir + "/" + std::to_string(i) + ".mht";
        const auto start = std::chrono::steady_clock::now();
        const std::string failure = ComposeOne(reader, i, path, archivePath);
        composing += std::chrono::steady_clock::now() - start;
        ++messages;
        PrintLine(i, path, failure);
    }
    std::fprintf(stderr, "olm-bench mime: %llu messages in %.3f s, %.1f messages/s\n",
                 static_cast<unsigned long long>(messages), composing.count(),
                 composing.count() > 0 ? messages / composing.count() : 0.0);
    return 0;
}

int MimeOne(int argc, char** args) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: olm-bench mime-one ARCHIVE INDEX OUTFILE\n");
        return 2;
    }
    COlmItemReader reader;
    if (!OpenReader(reader, args[0]))
        return 1;
    char* end = nullptr;
    const unsigned long long index = std::strtoull(args[1], &end, 10);
    if (!end || *end || index >= reader.m_ZipReader.m_Entries.size()) {
        std::fprintf(stderr, "olm-bench mime-one: no entry %s\n", args[1]);
        return 2;
    }
    const auto start = std::chrono::steady_clock::now();
    const std::string failure = ComposeOne(reader, index, args[2], Utf8ToUtf16(args[0]));
    const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
    PrintLine(index, args[2], failure);
    std::fprintf(stderr, "olm-bench mime-one: composed in %.3f s\n", took.count());
    return failure.empty() ? 0 : 1;
}

} // namespace

OLM_BENCH_COMMAND(mime, "mime", "ARCHIVE OUTDIR", Mime);
OLM_BENCH_COMMAND(mime_one, "mime-one", "ARCHIVE INDEX OUTFILE", MimeOne);
