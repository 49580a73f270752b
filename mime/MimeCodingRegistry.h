// The process-wide list that maps a Content-Transfer-Encoding name to its coder. Filled once at
// start-up by CMimeRegistrar and only read afterwards, so it needs no lock.
#pragma once

#include "mime/MimeCodeBase.h"
#include "mime/MimeNameRegistry.h"

#include <memory>

// Makes a new coder; the registry's callers own what it returns.
using MimeCoderFactory = CMimeCodeBase* (*)();

// Removes every entry named name (ASCII letters compared without case), then appends the pair
// when factory is not null. name must be static text.
void RegisterCoding(const char* name, MimeCoderFactory factory);

// The coder for a transfer-encoding name: the first matching entry's, else the identity coder.
// A null or empty name stands for "7bit".
std::unique_ptr<CMimeCodeBase> CreateCoder(const char* name);
