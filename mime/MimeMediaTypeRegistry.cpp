#include "mime/MimeMediaTypeRegistry.h"

#include "mime/MimeBody.h"
#include "mime/MimeCodingRegistry.h"

#include <utility>
#include <vector>

namespace {

std::vector<std::pair<const char*, MimeBodyFactory>>& MediaTypes() {
    static std::vector<std::pair<const char*, MimeBodyFactory>> types;
    return types;
}

} // namespace

void RegisterMediaType(const char* name, MimeBodyFactory factory) {
    auto& types = MediaTypes();
    for (auto it = types.begin(); it != types.end();) {
        if (MimeNameEquals(it->first, name))
            it = types.erase(it);
        else
            ++it;
    }
    if (factory)
        types.emplace_back(name, factory);
}

CMimeBody* CreateBodyForMediaType(const char* mediaType) {
    if (!mediaType || !*mediaType)
        mediaType = "text";
    for (const auto& entry : MediaTypes()) {
        if (MimeNameEquals(entry.first, mediaType))
            return entry.second();
    }
    return new CMimeBody;
}
