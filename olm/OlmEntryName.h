// An archive member's name as an entry holds it: a view of UTF-16 code units that live elsewhere,
// in the name pool of the reader that listed the member (COlmNamePool) or in a string literal.
// Copying a name copies the view, never the text, so a copy is only good for as long as the
// storage it points into: an entry's name stays valid until its reader's entry list is emptied.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <type_traits>

// The longest member name the archive scan accepts: a local header naming more bytes is not taken
// for one. Each byte becomes one code unit, so no entry's name is longer, whether the scan or a
// snapshot listed it.
inline constexpr std::size_t kMaxEntryNameLength = 1024;

class OlmEntryName {
  public:
    using value_type = char16_t;
    using const_iterator = const char16_t*;
    static constexpr std::size_t npos = std::u16string_view::npos;

    constexpr OlmEntryName() = default;
    // A literal lives as long as the program does.
    template <std::size_t N>
    constexpr OlmEntryName(const char16_t (&literal)[N]) // NOLINT: implicit on purpose
        : m_data(literal), m_size(N - 1) {}

    constexpr const char16_t* data() const { return m_data; }
    constexpr std::size_t size() const { return m_size; }
    constexpr bool empty() const { return m_size == 0; }
    constexpr const_iterator begin() const { return m_data; }
    constexpr const_iterator end() const { return m_data + m_size; }
    constexpr char16_t operator[](std::size_t i) const { return m_data[i]; }

    constexpr operator std::u16string_view() const { return {m_data, m_size}; }
    // A copy of the text, for a holder that must outlive the entry list.
    std::u16string str() const { return std::u16string(m_data, m_size); }

    std::size_t find(std::u16string_view part, std::size_t from = 0) const {
        return std::u16string_view(*this).find(part, from);
    }

  private:
    friend class COlmNamePool;
    constexpr OlmEntryName(const char16_t* data, std::size_t size) : m_data(data), m_size(size) {}

    const char16_t* m_data = u"";
    std::size_t m_size = 0;
};

// Comparisons by text, with another name or anything that reads as a UTF-16 view.
inline bool operator==(const OlmEntryName& a, const OlmEntryName& b) {
    return std::u16string_view(a) == std::u16string_view(b);
}
inline bool operator!=(const OlmEntryName& a, const OlmEntryName& b) {
    return !(a == b);
}
template <typename T,
          typename = std::enable_if_t<std::is_convertible_v<const T&, std::u16string_view>>>
bool operator==(const OlmEntryName& a, const T& b) {
    return std::u16string_view(a) == std::u16string_view(b);
}
template <typename T,
          typename = std::enable_if_t<std::is_convertible_v<const T&, std::u16string_view>>>
bool operator==(const T& a, const OlmEntryName& b) {
    return b == a;
}
template <typename T,
          typename = std::enable_if_t<std::is_convertible_v<const T&, std::u16string_view>>>
bool operator!=(const OlmEntryName& a, const T& b) {
    return !(a == b);
}
template <typename T,
          typename = std::enable_if_t<std::is_convertible_v<const T&, std::u16string_view>>>
bool operator!=(const T& a, const OlmEntryName& b) {
    return !(b == a);
}
