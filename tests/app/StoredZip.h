// Small OLM-like archives written by the tests themselves: stored (uncompressed) members with
// plain ZIP local headers and a central directory, enough for the archive scan to list them.
#pragma once

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <unistd.h>
#include <vector>

struct ZipMember {
    std::string name;
    std::string data;
};

namespace zipdetail {

inline void Put16(std::string& out, unsigned value) {
    out.push_back(char(value & 0xFF));
    out.push_back(char((value >> 8) & 0xFF));
}

inline void Put32(std::string& out, std::uint32_t value) {
    Put16(out, value & 0xFFFF);
    Put16(out, value >> 16);
}

} // namespace zipdetail

// Writes the archive; returns false when the file cannot be written. CRCs are left 0: the reader
// never verifies them.
inline bool WriteStoredZip(const std::string& path, const std::vector<ZipMember>& members) {
    using zipdetail::Put16;
    using zipdetail::Put32;
    std::string out;
    std::string central;
    for (const ZipMember& member : members) {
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

    FILE* file = std::fopen(path.c_str(), "wb");
    if (!file)
        return false;
    const bool written = std::fwrite(out.data(), 1, out.size(), file) == out.size();
    return std::fclose(file) == 0 && written;
}

// A folder of its own below the system's temporary folder, removed with its files at the end.
class CScratchFolder {
  public:
    CScratchFolder() {
        char pattern[] = "/tmp/qolm-app-test-XXXXXX";
        if (char* made = mkdtemp(pattern))
            m_path = made;
    }
    ~CScratchFolder() {
        if (!m_path.empty())
            std::system(("rm -rf '" + m_path + "'").c_str());
    }
    const std::string& Path() const { return m_path; }
    std::string File(const std::string& name) const { return m_path + "/" + name; }

  private:
    std::string m_path;
};
