/*
 * Fills the coding and field-coder registries through one registrar object. That object is built
 * either by the static initialiser below or by the first call to EnsureMimeRegistrar, whichever
 * runs first. Each header name in the tables is registered with the factory of its coder kind.
 */
#include "mime/MimeRegistrar.h"

#include "mime/FieldCodeAddress.h"
#include "mime/FieldCodeParameter.h"
#include "mime/FieldCodeText.h"
#include "mime/MimeCodeBase64.h"
#include "mime/MimeCodeQP.h"
#include "mime/MimeCodingRegistry.h"
#include "mime/MimeFieldCoderRegistry.h"

namespace {

CMimeCodeBase* NewQP() {
    return new CMimeCodeQP;
}
CMimeCodeBase* NewBase64() {
    return new CMimeCodeBase64;
}
CFieldCodeBase* NewTextCoder() {
    return new CFieldCodeText;
}
CFieldCodeBase* NewAddressCoder() {
    return new CFieldCodeAddress;
}
CFieldCodeBase* NewParameterCoder() {
    return new CFieldCodeParameter;
}

// Each name is registered on its own; lookups compare without case, so "CC" as written by the
// message finds "Cc".
const char* const kTextFields[] = {"Subject", "Comments", "Content-Description"};
const char* const kAddressFields[] = {"From",       "To",        "Resent-To",
                                      "Cc",         "Resent-Cc", "Bcc",
                                      "Resent-Bcc", "Reply-To",  "Resent-Reply-To"};
const char* const kParameterFields[] = {"Content-Type", "Content-Disposition"};

// Built with the other static objects, before main.
const bool g_bMimeRegistered = (EnsureMimeRegistrar(), true);

} // namespace

CMimeRegistrar::CMimeRegistrar() {
    RegisterCoding("quoted-printable", &NewQP);
    RegisterCoding("base64", &NewBase64);
    for (const char* name : kTextFields)
        RegisterFieldCoder(name, &NewTextCoder);
    for (const char* name : kAddressFields)
        RegisterFieldCoder(name, &NewAddressCoder);
    for (const char* name : kParameterFields)
        RegisterFieldCoder(name, &NewParameterCoder);
}

void EnsureMimeRegistrar() {
    // A function-local static is constructed once, on the first call, even when several threads
    // call at the same time.
    static const CMimeRegistrar registrar;
    (void)g_bMimeRegistered;
}
