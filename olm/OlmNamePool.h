// Where the entry names of one reader live: their code units one after the other in a few large
// pages, instead of one heap block per name. A scan of 200,000 members otherwise touches some
// 30 MB of fresh heap in 4 KB pieces, and on a virtual machine those first-touch page faults cost
// more than reading the archive; the pool's large pages are asked for in huge pages, as the entry
// list is.
//
// Names handed out point into the pool and stay valid until Clear or the pool's end.
#pragma once

#include "olm/OlmEntryName.h"

#include <cstddef>
#include <memory>
#include <string_view>
#include <vector>

class COlmNamePool {
  public:
    COlmNamePool() = default;
    COlmNamePool(const COlmNamePool&) = delete;
    COlmNamePool& operator=(const COlmNamePool&) = delete;

    // A name holding a copy of text.
    OlmEntryName Add(std::u16string_view text);

    // Room for count code units that the caller writes itself, then keeps the first kept of them
    // (at most count) as a name with Keep. Nothing else may use the pool in between. Throws
    // std::bad_alloc when no page can be had.
    char16_t* Room(std::size_t count);
    OlmEntryName Keep(std::size_t kept);

    // Releases every page: each name handed out so far becomes invalid.
    void Clear();

    // Bytes the pages take, used or not.
    std::size_t CapacityBytes() const;

  private:
    struct FreePage {
        void operator()(char16_t* page) const;
    };
    std::vector<std::unique_ptr<char16_t[], FreePage>> m_pages;
    std::size_t m_nBytes = 0;    // what the pages take
    std::size_t m_nLastPage = 0; // code units of the newest page
    char16_t* m_pNext = nullptr; // first free unit of the newest page
    char16_t* m_pEnd = nullptr;  // end of the newest page
};
