#include "mime/MimeFieldCoderRegistry.h"

#include "mime/MimeCodingRegistry.h"
#include "mime/MimeRegistrar.h"

#include <utility>
#include <vector>

namespace {

std::vector<std::pair<const char*, MimeFieldCoderFactory>>& FieldCoders() {
    static std::vector<std::pair<const char*, MimeFieldCoderFactory>> coders;
    return coders;
}

} // namespace

void RegisterFieldCoder(const char* name, MimeFieldCoderFactory factory) {
    auto& coders = FieldCoders();
    for (auto it = coders.begin(); it != coders.end();) {
        if (MimeNameEquals(it->first, name))
            it = coders.erase(it);
        else
            ++it;
    }
    if (factory)
        coders.emplace_back(name, factory);
}

std::unique_ptr<CFieldCodeBase> CreateFieldCoder(const char* name) {
    EnsureMimeRegistrar();
    for (const auto& entry : FieldCoders()) {
        if (MimeNameEquals(entry.first, name))
            return std::unique_ptr<CFieldCodeBase>(entry.second());
    }
    return std::make_unique<CFieldCodeBase>();
}
