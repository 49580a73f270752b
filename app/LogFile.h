// The log file: the lines of the log list as UTF-16LE text without a byte-order mark, after a
// one-line header and an empty line (kLogFileHeader), every line ended by CR LF.
#pragma once

#include "app/FrameTexts.h"

#include <cstddef>
#include <functional>
#include <string>
#include <vector>

class CFileException;

namespace qolm {

// The longest file-error text a box shows.
inline constexpr std::size_t kMaxFileErrorText = 1024;

// Receives the file's bytes; writes all of them or throws (CFileException).
using LogWriteFn = std::function<void(const void* data, std::size_t size)>;

// Writes the header and the lines, one write per line (the header goes with the first line; with
// no lines, the header alone).
void WriteLogFile(const std::vector<std::u16string>& lines, const LogWriteFn& write);

// What went wrong with a file, in words for a message box; at most kMaxFileErrorText characters.
std::u16string DescribeFileError(const CFileException& error);

} // namespace qolm
