// A file's whole content, read in one go: what the tests compare with what they wrote or expect.
#pragma once

#include <filesystem>
#include <string>

// The bytes of the file at `path`; empty when it cannot be opened.
std::string ReadWholeFile(const std::filesystem::path& path);
// The same into `bytes`, answering whether the file could be opened and read to its end.
bool ReadWholeFile(const std::filesystem::path& path, std::string& bytes);
