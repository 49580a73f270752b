/*
 * Holds the field-coder registry, a function-local static created on first use; each lookup first
 * calls EnsureMimeRegistrar so the registrations are in place.
 */
#include "mime/MimeFieldCoderRegistry.h"

#include "mime/MimeNameRegistry.h"
#include "mime/MimeRegistrar.h"

namespace {

CMimeNameRegistry<MimeFieldCoderFactory>& FieldCoders() {
    static CMimeNameRegistry<MimeFieldCoderFactory> coders;
    return coders;
}

} // namespace

void RegisterFieldCoder(const char* name, MimeFieldCoderFactory factory) {
    FieldCoders().Register(name, factory);
}

std::unique_ptr<CFieldCodeBase> CreateFieldCoder(const char* name) {
    EnsureMimeRegistrar();
    if (const MimeFieldCoderFactory factory = FieldCoders().Find(name))
        return std::unique_ptr<CFieldCodeBase>(factory());
    // An unregistered name gets the plain base coder.
    return std::make_unique<CFieldCodeBase>();
}
