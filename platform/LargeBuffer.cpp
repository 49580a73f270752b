/*
 * Gives the huge-page hint only for the whole 2 MB pages inside a large buffer, so the advice
 * never reaches memory outside it.
 */
#include "platform/LargeBuffer.h"

#include <cstdint>
#include <sys/mman.h>

namespace {

constexpr std::uintptr_t kHugePageSize = 2u << 20;

} // namespace

void AdviseLargeBuffer(void* data, std::size_t size) {
#ifdef MADV_HUGEPAGE
    if (!data || size < kLargeBufferThreshold)
        return;
    const std::uintptr_t start = reinterpret_cast<std::uintptr_t>(data);
    // The start is rounded up and the end down to 2 MB. For example, start 0x1FF000 and size 4 MB
    // give first 0x200000 and last 0x400000, which is one whole page.
    const std::uintptr_t first = (start + kHugePageSize - 1) & ~(kHugePageSize - 1);
    const std::uintptr_t last = (start + size) & ~(kHugePageSize - 1);
    if (first < last)
        madvise(reinterpret_cast<void*>(first), last - first, MADV_HUGEPAGE); // a hint: no check
#else
    (void)data;
    (void)size;
#endif
}
