// Fuzz target: the archive scan and the reading of every member it lists, on arbitrary bytes.
// The reader works on files, so each input is written to one temporary file first. An input that
// starts with the byte B1 is placed just before the 1 MB mark, after a hole of zeros, so that
// its headers meet the scan's block boundary; the next two bytes say how far before the mark.
#include "olm/OlmZipReader.h"
#include "tests/fuzz/FuzzInputFile.h"

#include <cstdint>
#include <cstdlib>
#include <fcntl.h>
#include <memory>
#include <string>
#include <unistd.h>

namespace {

constexpr std::uint8_t kBoundaryMarker = 0xB1;
constexpr off_t kBlockSize = 0x100000;

void WriteInput(const std::uint8_t* data, std::size_t size) {
    off_t at = 0;
    if (size >= 3 && data[0] == kBoundaryMarker) {
        at = kBlockSize - 1 - ((data[1] | data[2] << 8) % 4096);
        data += 3;
        size -= 3;
    }
    WriteFuzzInput(data, size, at);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    WriteInput(data, size);
    const std::string& path = FuzzInputPath();
    COlmZipReader reader;
    if (!ScanListed(reader.ScanArchive(std::u16string(path.begin(), path.end()))))
        return 0;
    // Each entry looked for again as a snapshot's would be, also a byte off either way: the
    // search before the data and the descriptor after it stay inside their buffers whatever the
    // bytes around them (whether it is found depends on them: a descriptor the scan took from
    // junk before the next header does not lie right after the data).
    COlmZipReader check;
    if (!check.Open(path, CFile::modeRead))
        std::abort();
    for (OlmArchiveEntry entry : reader.m_Entries) {
        for (const int shift : {0, 1, -2}) {
            entry.DataOffset += static_cast<std::uint64_t>(shift);
            OlmMemberSpan span;
            if (check.FindHeaderOf(entry, span) && span.headerOffset >= entry.DataOffset)
                std::abort(); // a header lies before its data
        }
    }
    for (const OlmArchiveEntry& entry : reader.m_Entries) {
        try {
            std::unique_ptr<char[]> content(reader.ReadEntry(entry));
            if (content[entry.UncompressedSize] != '\0')
                std::abort(); // the buffer always ends with its terminator
        } catch (const CFileException&) {
        } catch (const CMemoryException&) {
        }
    }
    return 0;
}
