// olm-bench scan ARCHIVE: the entry list the archive scan builds, one entry per line:
// index, name (its code units narrowed back to the stored bytes), data offset, compressed size,
// uncompressed size, tab-separated.
#include "bench/olm-bench/BenchArchive.h"
#include "bench/olm-bench/BenchCommand.h"

#include "olm/OlmZipReader.h"

#include <charconv>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>

namespace {

// The listing of a large archive is most of this command's own work: each line is formatted
// straight into one output buffer, written out in large pieces.
class ListingWriter {
  public:
    ~ListingWriter() { Flush(); }
    void Line(std::size_t index, const OlmArchiveEntry& entry) {
        // Five fields of at most 20 digits or the name's units, four tabs and the line feed.
        const std::size_t most = 4 * 20 + entry.Name.size() + 5;
        if (m_used + most > sizeof m_buffer)
            Flush();
        if (most > sizeof m_buffer) {
            std::string line;
            AppendEntryName(line, entry.Name);
            std::fprintf(stdout, "%zu\t%s\t%llu\t%llu\t%llu\n", index, line.c_str(),
                         static_cast<unsigned long long>(entry.DataOffset),
                         static_cast<unsigned long long>(entry.CompressedSize),
                         static_cast<unsigned long long>(entry.UncompressedSize));
            return;
        }
        char* out = m_buffer + m_used;
        out = Number(out, index);
        *out++ = '\t';
        out = Narrow(out, entry.Name);
        *out++ = '\t';
        out = Number(out, entry.DataOffset);
        *out++ = '\t';
        out = Number(out, entry.CompressedSize);
        *out++ = '\t';
        out = Number(out, entry.UncompressedSize);
        *out++ = '\n';
        m_used = static_cast<std::size_t>(out - m_buffer);
    }
    void Flush() {
        std::fwrite(m_buffer, 1, m_used, stdout);
        m_used = 0;
    }

  private:
    // The name's code units narrowed back to bytes; four at a time where the byte order allows.
    static char* Narrow(char* out, const std::u16string& name) {
        const char16_t* in = name.data();
        std::size_t i = 0;
#if defined(__BYTE_ORDER__) && __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__
        for (; i + 4 <= name.size(); i += 4) {
            std::uint64_t four;
            std::memcpy(&four, in + i, 8);
            four &= 0x00FF00FF00FF00FFull;
            four = (four | four >> 8) & 0x0000FFFF0000FFFFull;
            const std::uint32_t bytes = static_cast<std::uint32_t>(four | four >> 16);
            std::memcpy(out + i, &bytes, 4);
        }
#endif
        for (; i < name.size(); ++i)
            out[i] = static_cast<char>(in[i]);
        return out + name.size();
    }
    static char* Number(char* out, std::uint64_t value) {
        return std::to_chars(out, out + 20, value).ptr;
    }
    char m_buffer[1 << 16];
    std::size_t m_used = 0;
};

int Scan(int argc, char** args) {
    if (argc != 1) {
        std::fprintf(stderr, "usage: olm-bench scan ARCHIVE\n");
        return 2;
    }
    COlmZipReader reader;
    if (!OpenBenchArchive(reader, args[0]))
        return 1;
    {
        ListingWriter listing;
        for (std::size_t i = 0; i < reader.m_Entries.size(); ++i)
            listing.Line(i, reader.m_Entries[i]);
    }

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
