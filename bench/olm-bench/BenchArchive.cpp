#include "bench/olm-bench/BenchArchive.h"

#include "platform/TextConv.h"

#include <charconv>
#include <cstdint>
#include <cstdio>
#include <cstring>

namespace {

// Appends an entry name's code units narrowed back to the bytes the archive stores.
void AppendEntryName(std::string& out, std::u16string_view name) {
    for (char16_t unit : name)
        out.push_back(static_cast<char>(unit));
}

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
    static char* Narrow(char* out, std::u16string_view name) {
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

} // namespace

bool OpenBenchArchive(COlmZipReader& reader, const char* path) {
    const OlmScanOutcome outcome = reader.ScanArchive(Utf8ToUtf16(path));
    const char* why = nullptr;
    switch (outcome) {
    case OlmScanOutcome::Completed:
        break;
    case OlmScanOutcome::CutShort:
        why = "cut short: the members after the cut are missing";
        break;
    case OlmScanOutcome::NotOpened:
        why = "cannot open the archive";
        break;
    case OlmScanOutcome::EmptyFile:
        why = "the archive is empty";
        break;
    case OlmScanOutcome::ReadFailed:
        why = "cannot read the archive";
        break;
    case OlmScanOutcome::OutOfMemory:
        why = "not enough memory to scan the archive";
        break;
    }
    if (why != nullptr)
        std::fprintf(stderr, "olm-bench: %s: %s\n", path, why);
    return ScanListed(outcome);
}

std::string NarrowEntryName(std::u16string_view name) {
    std::string bytes;
    bytes.reserve(name.size());
    AppendEntryName(bytes, name);
    return bytes;
}

void WriteEntryListing(const std::vector<OlmArchiveEntry>& entries) {
    ListingWriter listing;
    for (std::size_t i = 0; i < entries.size(); ++i)
        listing.Line(i, entries[i]);
}
