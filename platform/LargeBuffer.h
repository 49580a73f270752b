// Buffers of many megabytes that are filled once from start to end (a member read whole, a
// message text): the kernel is asked to back them with huge pages, which costs one page fault per
// 2 MB instead of one per 4 KB. A hint only; without huge pages nothing changes.
#pragma once

#include <cstddef>

// Smallest buffer worth the hint: below it the faults cost less than the call.
constexpr std::size_t kLargeBufferThreshold = 4u << 20;

// Gives the hint for the whole 2 MB pages inside [data, data + size). Call it before the buffer is
// first written.
void AdviseLargeBuffer(void* data, std::size_t size);
