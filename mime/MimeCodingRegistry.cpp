#include "mime/MimeCodingRegistry.h"

#include "mime/MimeRegistrar.h"

#include <utility>
#include <vector>

namespace {

std::vector<std::pair<const char*, MimeCoderFactory>>& Codings() {
    static std::vector<std::pair<const char*, MimeCoderFactory>> codings;
    return codings;
}

char LowerAscii(char c) {
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

} // namespace

bool MimeNameEquals(const char* a, const char* b) {
    if (!a || !b)
        return a == b;
    for (; *a && *b; ++a, ++b) {
        if (LowerAscii(*a) != LowerAscii(*b))
            return false;
    }
    return *a == *b;
}

void RegisterCoding(const char* name, MimeCoderFactory factory) {
    auto& codings = Codings();
    for (auto it = codings.begin(); it != codings.end();) {
        if (MimeNameEquals(it->first, name))
            it = codings.erase(it);
        else
            ++it;
    }
    if (factory)
        codings.emplace_back(name, factory);
}

std::unique_ptr<CMimeCodeBase> CreateCoder(const char* name) {
    EnsureMimeRegistrar();
    if (!name || !*name)
        name = "7bit";
    for (const auto& entry : Codings()) {
        if (MimeNameEquals(entry.first, name))
            return std::unique_ptr<CMimeCodeBase>(entry.second());
    }
    return std::make_unique<CMimeCodeBase>();
}
