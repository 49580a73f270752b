#include "tests/support/WholeFile.h"

#include <fstream>
#include <system_error>

std::string ReadWholeFile(const std::filesystem::path& path) {
    std::string bytes;
    ReadWholeFile(path, bytes);
    return bytes;
}

bool ReadWholeFile(const std::filesystem::path& path, std::string& bytes) {
    bytes.clear();
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return false;
    // In large pieces: a message of tens of megabytes read byte by byte takes seconds in a debug
    // build. The size is a hint only, as files of /proc and FIFOs tell none.
    std::error_code error;
    const auto size = std::filesystem::file_size(path, error);
    if (!error)
        bytes.reserve(static_cast<std::size_t>(size));
    char piece[1 << 16];
    while (in.read(piece, sizeof piece) || in.gcount() > 0)
        bytes.append(piece, static_cast<std::size_t>(in.gcount()));
    return in.eof() && !in.bad();
}
