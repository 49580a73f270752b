#include "bench/olm-bench/BenchArchive.h"

#include "platform/MessageBox.h"
#include "platform/TextConv.h"

#include <cstdio>

bool OpenBenchArchive(COlmZipReader& reader, const char* path) {
    bool told = false;
    MessageBoxHandler previous = SetMessageBoxHandler(
        [&](void*, const std::u16string& text, const std::u16string&, unsigned) {
            std::fprintf(stderr, "olm-bench: %s: %s\n", path, Utf16ToUtf8(text).c_str());
            told = true;
            return IDOK;
        });
    const bool scanned = reader.ScanArchive(Utf8ToUtf16(path));
    SetMessageBoxHandler(std::move(previous));
    if (!scanned && !told)
        std::fprintf(stderr, "olm-bench: %s: cannot read the archive\n", path);
    return scanned;
}

void AppendEntryName(std::string& out, const std::u16string& name) {
    for (char16_t unit : name)
        out.push_back(static_cast<char>(unit));
}

std::string NarrowEntryName(const std::u16string& name) {
    std::string bytes;
    bytes.reserve(name.size());
    AppendEntryName(bytes, name);
    return bytes;
}
