#include "olm/OlmNamePool.h"

#include "platform/LargeBuffer.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <new>

namespace {

// The pages grow from one that holds a small archive's names whole to pages of huge-page size,
// so that a small archive takes little memory and a large one few page faults.
constexpr std::size_t kFirstPageUnits = 16 * 1024; // 32 KB
constexpr std::size_t kPageGrowth = 16;            // 512 KB, then the large pages
constexpr std::size_t kLargePageBytes = 4u << 20;  // two huge pages
constexpr std::size_t kLargePageUnits = kLargePageBytes / sizeof(char16_t);
constexpr std::size_t kLargePageAlignment = 2u << 20; // a huge page's size

char16_t* AllocatePage(std::size_t units) {
    const std::size_t bytes = units * sizeof(char16_t);
    void* page = nullptr;
    if (bytes >= kLargePageBytes) {
        // Aligned, so that every 2 MB of the page can be one huge page.
        const std::size_t rounded =
            (bytes + kLargePageAlignment - 1) / kLargePageAlignment * kLargePageAlignment;
        page = std::aligned_alloc(kLargePageAlignment, rounded);
        AdviseLargeBuffer(page, rounded);
    } else {
        page = std::malloc(bytes);
    }
    if (!page)
        throw std::bad_alloc();
    return static_cast<char16_t*>(page);
}

} // namespace

void COlmNamePool::FreePage::operator()(char16_t* page) const {
    std::free(page);
}

char16_t* COlmNamePool::Room(std::size_t count) {
    if (static_cast<std::size_t>(m_pEnd - m_pNext) >= count)
        return m_pNext;
    std::size_t units =
        m_pages.empty() ? kFirstPageUnits : std::min(m_nLastPage * kPageGrowth, kLargePageUnits);
    units = std::max(units, count);
    m_pages.reserve(m_pages.size() + 1); // so that the push cannot throw with the page in hand
    m_pages.emplace_back(AllocatePage(units));
    m_nBytes += units * sizeof(char16_t);
    m_nLastPage = units;
    m_pNext = m_pages.back().get();
    m_pEnd = m_pNext + units;
    return m_pNext;
}

OlmEntryName COlmNamePool::Keep(std::size_t kept) {
    if (kept == 0)
        return OlmEntryName(); // also before the first page
    const OlmEntryName name(m_pNext, kept);
    m_pNext += kept;
    return name;
}

OlmEntryName COlmNamePool::Add(std::u16string_view text) {
    if (text.empty())
        return OlmEntryName();
    std::memcpy(Room(text.size()), text.data(), text.size() * sizeof(char16_t));
    return Keep(text.size());
}

void COlmNamePool::Clear() {
    m_pages.clear();
    m_pages.shrink_to_fit();
    m_nBytes = 0;
    m_nLastPage = 0;
    m_pNext = nullptr;
    m_pEnd = nullptr;
}

std::size_t COlmNamePool::CapacityBytes() const {
    return m_nBytes;
}
