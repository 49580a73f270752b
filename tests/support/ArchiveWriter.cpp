#include "tests/support/ArchiveWriter.h"

#include <zlib.h>

#include <cstdint>
#include <cstdio>

namespace {

void Put16(std::string& out, unsigned value) {
    out.push_back(char(value & 0xFF));
    out.push_back(char((value >> 8) & 0xFF));
}

void Put32(std::string& out, std::uint32_t value) {
    Put16(out, value & 0xFFFF);
    Put16(out, value >> 16);
}

std::string ArchiveBytes(const std::vector<ArchiveMember>& members) {
    std::string out;
    std::string central;
    for (const ArchiveMember& member : members) {
        const auto offset = static_cast<std::uint32_t>(out.size());
        Put32(out, 0x04034B50);
        Put16(out, 20);   // version needed
        Put16(out, 0);    // flags
        Put16(out, 0);    // stored
        Put16(out, 0);    // time
        Put16(out, 0x21); // date
        Put32(out, 0);    // CRC-32
        Put32(out, std::uint32_t(member.data.size()));
        Put32(out, std::uint32_t(member.data.size()));
        Put16(out, unsigned(member.name.size()));
        Put16(out, 0);
        out += member.name;
        out += member.data;

        Put32(central, 0x02014B50);
        Put16(central, 20);
        Put16(central, 20);
        Put16(central, 0);
        Put16(central, 0);
        Put16(central, 0);
        Put16(central, 0x21);
        Put32(central, 0);
        Put32(central, std::uint32_t(member.data.size()));
        Put32(central, std::uint32_t(member.data.size()));
        Put16(central, unsigned(member.name.size()));
        Put16(central, 0);
        Put16(central, 0);
        Put16(central, 0);
        Put16(central, 0);
        Put32(central, 0);
        Put32(central, offset);
        central += member.name;
    }
    const auto centralOffset = static_cast<std::uint32_t>(out.size());
    out += central;
    Put32(out, 0x06054B50);
    Put16(out, 0);
    Put16(out, 0);
    Put16(out, unsigned(members.size()));
    Put16(out, unsigned(members.size()));
    Put32(out, std::uint32_t(central.size()));
    Put32(out, centralOffset);
    Put16(out, 0);
    return out;
}

} // namespace

std::string RawDeflate(const std::string& data, bool finish, int level) {
    z_stream stream{};
    if (deflateInit2(&stream, level, Z_DEFLATED, -MAX_WBITS, 8, Z_DEFAULT_STRATEGY) != Z_OK)
        return std::string();
    std::string out(deflateBound(&stream, data.size()) + 64, '\0');
    stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.data()));
    stream.avail_in = static_cast<uInt>(data.size());
    stream.next_out = reinterpret_cast<Bytef*>(out.data());
    stream.avail_out = static_cast<uInt>(out.size());
    const int result = deflate(&stream, finish ? Z_FINISH : Z_FULL_FLUSH);
    out.resize(result == (finish ? Z_STREAM_END : Z_OK) ? stream.total_out : 0);
    deflateEnd(&stream);
    return out;
}

bool WriteArchive(const std::string& path, const std::vector<ArchiveMember>& members) {
    const std::string out = ArchiveBytes(members);
    FILE* file = std::fopen(path.c_str(), "wb");
    if (!file)
        return false;
    const bool written = std::fwrite(out.data(), 1, out.size(), file) == out.size();
    return std::fclose(file) == 0 && written;
}
