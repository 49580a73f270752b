/*
 * Holds the transfer-encoding registry and compares MIME names; CreateCoder fills the registry
 * through EnsureMimeRegistrar before each lookup.
 */
#include "mime/MimeCodingRegistry.h"

#include "mime/MimeRegistrar.h"
#include "platform/TextConv.h"

namespace {

CMimeNameRegistry<MimeCoderFactory>& Codings() {
    static CMimeNameRegistry<MimeCoderFactory> codings;
    return codings;
}

} // namespace

bool MimeNameEquals(const char* a, const char* b) {
    // Null equals only null.
    if (!a || !b)
        return a == b;
    for (; *a && *b; ++a, ++b) {
        if (FoldAsciiCase(*a) != FoldAsciiCase(*b))
            return false;
    }
    // Both must end together, so "ab" does not equal "abc".
    return *a == *b;
}

void RegisterCoding(const char* name, MimeCoderFactory factory) {
    Codings().Register(name, factory);
}

std::unique_ptr<CMimeCodeBase> CreateCoder(const char* name) {
    EnsureMimeRegistrar();
    if (!name || !*name)
        name = "7bit";
    if (const MimeCoderFactory factory = Codings().Find(name))
        return std::unique_ptr<CMimeCodeBase>(factory());
    // Unknown names fall back to the identity coder.
    return std::make_unique<CMimeCodeBase>();
}
