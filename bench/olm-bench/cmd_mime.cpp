// olm-bench mime ARCHIVE OUTDIR: composes the message file of every e-mail member (the folder
// listing's name rules) exactly as the preview does: search start = the entry's index less one,
// header encoding on as after a scan. Writes OUTDIR/<entry index>.mht and prints one line per
// file: entry index, file size, number of attachment parts with content (read back with the
// library's own parser). A member that cannot be read or parsed gives: index, "error", reason.
// The composing rate (messages per second, parsing of the item XML included) goes to stderr.
//
// olm-bench mime-one ARCHIVE INDEX OUTFILE: the same for one entry, into OUTFILE.
#include "bench/olm-bench/BenchArchive.h"
#include "bench/olm-bench/BenchCommand.h"

#include "mime/MimeBody.h"
#include "olm/OlmItemReader.h"
#include "platform/TextConv.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>

namespace {

// The listing's tests on a member name (case-sensitive substrings): an item file that is one
// e-mail.
bool IsMailMember(const std::u16string& name) {
    if (name.find(u"com.microsoft.__Attachments") != std::u16string::npos ||
        name.find(u".xml") == std::u16string::npos)
        return false;
    const size_t contacts = name.find(u"Contacts.xml");
    const size_t groups = name.find(u"Groups.xml");
    if ((contacts != std::u16string::npos && contacts > 0) ||
        (groups != std::u16string::npos && groups > 0))
        return false;
    return name.find(u"Notes.xml") == std::u16string::npos;
}

// Reads, parses and composes entry index into path. Empty on success, else the reason.
std::string ComposeOne(COlmItemReader& reader, std::uint64_t index, const std::string& path,
                       const std::u16string& archivePath) {
    const OlmArchiveEntry& entry = reader.m_ZipReader.m_Entries[index];
    std::string failure;
    OlmMailRecord* record = nullptr;
    try {
        char* buffer = reader.m_ZipReader.ReadEntry(entry, archivePath);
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

// Attachment parts (every part after the body part) that carry content, read back from the file.
int CountAttachmentsWithContent(const std::string& path, std::uint64_t& size) {
    std::ifstream in(path, std::ios::binary);
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    size = text.size();
    CMimeBody message;
    if (message.Load(text.data(), text.size()) <= 0)
        return -1;
    int count = 0;
    bool first = true;
    for (const auto& part : message.GetParts()) {
        if (!first && part->GetContentLength() > 0)
            ++count;
        first = false;
    }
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
        if (!IsMailMember(entries[i].Name))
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
