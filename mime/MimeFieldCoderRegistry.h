// The process-wide list that maps a header field's name to its field coder. Filled once at
// start-up by CMimeRegistrar and only read afterwards.
#pragma once

#include "mime/FieldCodeBase.h"

#include <memory>

using MimeFieldCoderFactory = CFieldCodeBase* (*)();

// Removes every entry named name (without case), then appends the pair when factory is not null.
// name must be static text.
void RegisterFieldCoder(const char* name, MimeFieldCoderFactory factory);

// The first matching entry's new coder, else a plain CFieldCodeBase.
std::unique_ptr<CFieldCodeBase> CreateFieldCoder(const char* name);
