// Fuzz target: the archive scan and the reading of every member it lists, on arbitrary bytes.
// The reader works on files, so each input is written to one temporary file first.
#include "olm/OlmZipReader.h"
#include "platform/MessageBox.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <unistd.h>

namespace {

const std::string& InputPath() {
    static const std::string path = [] {
        const char* dir = std::getenv("TMPDIR");
        std::string pattern = std::string(dir && *dir ? dir : "/tmp") + "/fuzz_zip-XXXXXX";
        const int fd = mkstemp(pattern.data());
        if (fd < 0)
            std::abort();
        close(fd);
        std::atexit([] { unlink(InputPath().c_str()); });
        return pattern;
    }();
    return path;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // The scan's two failure messages would otherwise go to stderr for every empty input.
    static const bool quiet = [] {
        SetMessageBoxHandler([](void*, const std::u16string&, const std::u16string&, unsigned) {
            return IDOK;
        });
        return true;
    }();
    (void)quiet;

    const std::string& path = InputPath();
    {
        std::unique_ptr<FILE, int (*)(FILE*)> out(std::fopen(path.c_str(), "wb"), &std::fclose);
        if (!out)
            std::abort();
        if (size > 0 && std::fwrite(data, 1, size, out.get()) != size)
            std::abort();
    }
    COlmZipReader reader;
    if (!reader.ScanArchive(std::u16string(path.begin(), path.end())))
        return 0;
    for (const OlmArchiveEntry& entry : reader.m_Entries) {
        try {
            std::unique_ptr<char[]> content(reader.ReadEntry(entry));
            if (content[entry.UncompressedSize] != '\0')
                std::abort(); // the buffer must always end with its terminator
        } catch (const CFileException&) {
        } catch (const CMemoryException&) {
        }
    }
    return 0;
}
