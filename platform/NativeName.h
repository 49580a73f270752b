// File names as the file system holds them (bytes) and as the program keeps them (UTF-16). A
// name need not be valid UTF-8: a byte that is not part of a well-formed sequence is kept as the
// lone surrogate U+DC00 + byte, so that the exact name comes back when the file is opened. Shown
// to the user, such a unit reads as U+FFFD.
#pragma once

#include <string>
#include <string_view>

// The bytes of a name or path to UTF-16: well-formed UTF-8 decoded, every other byte (80 to FF)
// kept as U+DC80 ... U+DCFF.
std::u16string NativeNameToUtf16(std::string_view bytes);

// Back to the bytes: U+DC80 ... U+DCFF not paired with a high surrogate become the byte they
// keep; everything else as Utf16ToUtf8.
std::string Utf16ToNativeName(std::u16string_view name);
