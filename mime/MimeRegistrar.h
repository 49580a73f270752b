// Fills the library's registries once per process: the codings "quoted-printable" and "base64",
// and the field coders of the fourteen header fields that have one. The media-type registry
// stays empty.
#pragma once

class CMimeRegistrar {
  public:
    CMimeRegistrar();
};

// Builds the registrar when it has not been built yet. The registrar is also built before main
// starts; the lookups call this too, so that a lookup made while other static objects are built
// still finds the registered entries.
void EnsureMimeRegistrar();
