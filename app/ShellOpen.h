// The shell's "open" verb: hands a file or an address to the desktop (help file, web page, mail
// links, saved reports). Replaceable, so that tests read what would be opened and nothing is
// ever launched from a test run.
#pragma once

#include <functional>
#include <string>

namespace qolm {

// The answer is the only report: a handler shows nothing of its own, also when the desktop has
// no application for the target, since every caller ignores the answer and goes on (the exit
// after Close among them).
// owner: the window the request belongs to (an opaque pointer of the window layer), or null.
// target: a file path or an address ("https://...", "mailto:...").
using ShellOpenHandler = std::function<bool(void* owner, const std::u16string& target)>;

// Replaces the handler and returns the previous one. An empty handler restores the default,
// which only writes the request to stderr and answers false.
ShellOpenHandler SetShellOpenHandler(ShellOpenHandler handler);

bool ShellOpen(void* owner, const std::u16string& target);

} // namespace qolm
