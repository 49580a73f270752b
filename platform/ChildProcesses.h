// The processes that this one has started, and theirs: those the web engine runs for the preview.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct ChildProcessInfo {
    int pid = 0;
    std::string name; // the system's short name of its program (15 characters at most)
    std::uint64_t residentBytes = 0;
    std::uint64_t cpuTicks = 0; // processor time used so far, user and system, in clock ticks
};

// Every process below this one (its children, theirs, ...), with its name and resident memory;
// empty when the system does not tell. Reads a few small files per process: cheap enough to be
// called ten times a second.
std::vector<ChildProcessInfo> DescendantProcesses();

// The resident memory of this process.
std::uint64_t OwnResidentBytes();

// Ends the process at once (it cannot refuse); false when it could not be.
bool EndProcessNow(int pid);
