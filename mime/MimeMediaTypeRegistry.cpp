/*
 * Keeps the media-type list in a function-local static, so it exists before any registration made
 * while static objects are built. It makes parts from that list, or a plain CMimeBody when no
 * entry matches.
 */
#include "mime/MimeMediaTypeRegistry.h"

#include "mime/MimeBody.h"
#include "mime/MimeNameRegistry.h"

namespace {

CMimeNameRegistry<MimeBodyFactory>& MediaTypes() {
    static CMimeNameRegistry<MimeBodyFactory> types;
    return types;
}

} // namespace

void RegisterMediaType(const char* name, MimeBodyFactory factory) {
    MediaTypes().Register(name, factory);
}

CMimeBody* CreateBodyForMediaType(const char* mediaType) {
    if (!mediaType || !*mediaType)
        mediaType = "text";
    if (const MimeBodyFactory factory = MediaTypes().Find(mediaType))
        return factory();
    return new CMimeBody;
}
