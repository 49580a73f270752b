/*
 * Builds small ZIP archives in memory and writes them out. ArchiveBytes lays down each member as a
 * local header, its name, an optional ZIP64 extra block and its stored bytes, while building the
 * matching central directory entry in a second buffer. After the last member the central directory
 * is appended, followed by an end record that points back to it. WriteArchive only moves those
 * bytes to a file, and ForeignNamesExport supplies a member list for it, while RawDeflate and
 * WidenedName serve tests on their own.
 */
#include "tests/support/ArchiveWriter.h"

#include <zlib.h>

#include <cstdint>
#include <cstdio>

namespace {

// Little-endian, as every ZIP field is, so 0x04034B50 goes out as 50 4B 03 04.
void Put16(std::string& out, unsigned value) {
    out.push_back(char(value & 0xFF));
    out.push_back(char((value >> 8) & 0xFF));
}

// Low half first, keeping all four bytes little-endian; Put64 splits the same way.
void Put32(std::string& out, std::uint32_t value) {
    Put16(out, value & 0xFFFF);
    Put16(out, value >> 16);
}

void Put64(std::string& out, std::uint64_t value) {
    Put32(out, std::uint32_t(value & 0xFFFFFFFF));
    Put32(out, std::uint32_t(value >> 32));
}

std::string ArchiveBytes(const std::vector<ArchiveMember>& members, ArchiveShape shape) {
    const bool zip64 = shape == ArchiveShape::MacExport;
    const unsigned version = zip64 ? 45 : 20;
    const unsigned flags = zip64 ? 0x0800 : 0;
    std::string out;
    std::string central;
    for (const ArchiveMember& member : members) {
        // The offset stays a 32-bit field in both shapes; only the sizes move to the ZIP64 block.
        const auto offset = static_cast<std::uint32_t>(out.size());
        const auto size = std::uint32_t(member.data.size());
        // The ZIP64 block: uncompressed, then compressed size.
        std::string extra;
        if (zip64) {
            // Tag 1 with a 16-byte body of two 64-bit sizes, the same value twice because members
            // are stored uncompressed.
            Put16(extra, 0x0001);
            Put16(extra, 16);
            Put64(extra, size);
            Put64(extra, size);
        }
        // 0xFFFFFFFF in both 32-bit size fields tells a ZIP reader to take the sizes from the
        // ZIP64 block instead.
        const std::uint32_t sizeField = zip64 ? 0xFFFFFFFF : size;
        Put32(out, 0x04034B50);
        Put16(out, version);
        Put16(out, flags);
        Put16(out, 0);    // stored
        Put16(out, 0);    // time
        // 0x21 sets day 1 and month 1 in the DOS date bit fields with year field 0; an all-zero
        // date would mean month 0.
        Put16(out, 0x21); // date
        Put32(out, 0);    // CRC-32
        Put32(out, sizeField);
        Put32(out, sizeField);
        Put16(out, unsigned(member.name.size()));
        Put16(out, unsigned(extra.size()));
        out += member.name;
        out += extra;
        out += member.data;

        // The central entry repeats the local header's fields and adds version made by, comment
        // length, disk number, both attribute fields and the local header offset recorded above.
        Put32(central, 0x02014B50);
        Put16(central, version);
        Put16(central, version);
        Put16(central, flags);
        Put16(central, 0);
        Put16(central, 0);
        Put16(central, 0x21);
        Put32(central, 0);
        Put32(central, sizeField);
        Put32(central, sizeField);
        Put16(central, unsigned(member.name.size()));
        Put16(central, unsigned(extra.size()));
        Put16(central, 0);
        Put16(central, 0);
        Put16(central, 0);
        Put32(central, 0);
        Put32(central, offset);
        central += member.name;
        central += extra;
    }
    // The central directory begins right after the last member's data.
    const auto centralOffset = static_cast<std::uint32_t>(out.size());
    out += central;
    // End record: disk numbers 0, the entry count twice (this disk and total, both 16-bit), the
    // directory's size and offset, and no comment.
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

// Negative window bits give a raw stream without a zlib header or trailer. The buffer from
// deflateBound plus slack lets one deflate call take all the input; failed initialization or any
// result other than Z_STREAM_END when finishing, or Z_OK after a full flush, yields an empty
// string.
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

// Reports success only when every byte was written and the close succeeded; fclose runs even after
// a short write.
bool WriteArchive(const std::string& path, const std::vector<ArchiveMember>& members,
                  ArchiveShape shape) {
    const std::string out = ArchiveBytes(members, shape);
    FILE* file = std::fopen(path.c_str(), "wb");
    if (!file)
        return false;
    const bool written = std::fwrite(out.data(), 1, out.size(), file) == out.size();
    return std::fclose(file) == 0 && written;
}

// Each byte becomes the unit of its unsigned value, so 0xE9 gives U+00E9 rather than a
// sign-extended unit.
std::u16string WidenedName(std::string_view bytes) {
    std::u16string name;
    for (const char byte : bytes)
        name.push_back(static_cast<unsigned char>(byte));
    return name;
}

// The e-mail's XML names the attachment by the same full path that names member 2.
std::vector<ArchiveMember> ForeignNamesExport() {
    using namespace foreignnames;
    const std::string german = std::string("Local/") + kGerman + "/";
    const std::string attachment = german + "com.microsoft.__Attachments/" + kAttachmentName;
    return {
        {"Local/", ""},
        {german, ""},
        {attachment, kAttachmentContent},
        {german + "message_00000.xml",
         "<emails><email><OPFMessageCopySubject>Entwurf</OPFMessageCopySubject>"
         "<OPFMessageCopyHTMLBody>&lt;p&gt;Anhang&lt;/p&gt;</OPFMessageCopyHTMLBody>"
         "<OPFMessageCopyAttachmentList><messageAttachment OPFAttachmentName=\"" +
             std::string(kAttachmentName) + "\" OPFAttachmentURL=\"" + attachment +
             "\"/></OPFMessageCopyAttachmentList></email></emails>"},
        {std::string("Local/") + kJapanese + "/", ""},
        {std::string("Local/") + kHebrew + "/", ""},
        {std::string("Local/") + kLatin1 + "/", ""},
    };
}
