// The process's environment variables, as the program reads them: where the user keeps
// temporary and runtime files, and the switches of unattended runs.
#pragma once

#include <optional>
#include <string>

// The value of the environment variable `name` (its bytes, unchanged), or nothing when it is not
// set. A variable set to the empty text has the empty value.
std::optional<std::string> EnvironmentValue(const char* name);
