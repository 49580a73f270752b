/*
 * Converts file-name bytes to UTF-16 and back so that every byte survives the round trip. Runs of
 * well-formed UTF-8 go through the ordinary converters, and each other byte becomes U+DC00 plus
 * the byte. WellFormedLength applies the same strict sequence rules as the UTF-8 decoder, so a run
 * handed to Utf8ToUtf16 never contains a byte it would replace.
 */
#include "platform/NativeName.h"

#include "platform/TextConv.h"

namespace {

constexpr char16_t kKeptByteBase = 0xDC00;

// The length of the well-formed UTF-8 sequence at the start of `bytes`, or 0.
std::size_t WellFormedLength(std::string_view bytes) {
    const auto at = [&](std::size_t i) { return static_cast<unsigned char>(bytes[i]); };
    // The view is never empty here, because the caller's loop stops at the end of the bytes.
    const unsigned char lead = at(0);
    if (lead < 0x80)
        return 1;
    std::size_t length = 0;
    unsigned char low = 0x80, high = 0xBF; // the range of the second byte
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        if (lead == 0xE0)
            low = 0xA0; // no overlong forms
        if (lead == 0xED)
            high = 0x9F; // no surrogates
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        if (lead == 0xF0)
            low = 0x90;
        if (lead == 0xF4)
            high = 0x8F; // nothing above U+10FFFF
    } else {
        return 0;
    }
    if (bytes.size() < length || at(1) < low || at(1) > high)
        return 0;
    for (std::size_t i = 2; i < length; ++i) {
        if (at(i) < 0x80 || at(i) > 0xBF)
            return 0;
    }
    return length;
}

} // namespace

std::u16string NativeNameToUtf16(std::string_view bytes) {
    std::u16string name;
    std::size_t start = 0; // of the well-formed run not yet decoded
    std::size_t i = 0;
    while (i < bytes.size()) {
        const std::size_t length = WellFormedLength(bytes.substr(i));
        if (length > 0) {
            i += length;
            continue;
        }
        // Flushes the well-formed run before the bad byte, then keeps the byte. For "a\xFFb" this
        // gives u"a", then U+DCFF, and "b" is decoded after the loop.
        name += Utf8ToUtf16(bytes.substr(start, i - start));
        name += char16_t(kKeptByteBase + static_cast<unsigned char>(bytes[i]));
        start = ++i;
    }
    name += Utf8ToUtf16(bytes.substr(start));
    return name;
}

std::string Utf16ToNativeName(std::u16string_view name) {
    std::string bytes;
    std::size_t start = 0;
    for (std::size_t i = 0; i < name.size(); ++i) {
        const char16_t unit = name[i];
        // A unit right after a lead surrogate is left to Utf16ToUtf8 as half of a pair. Units
        // U+DC00 to U+DC7F are never kept, since bytes below 0x80 always decode as ASCII.
        const bool kept = unit >= kKeptByteBase + 0x80 && unit <= kKeptByteBase + 0xFF &&
                          (i == 0 || !IsLeadSurrogate(name[i - 1]));
        if (!kept)
            continue;
        bytes += Utf16ToUtf8(name.substr(start, i - start));
        bytes += static_cast<char>(unit - kKeptByteBase);
        start = i + 1;
    }
    bytes += Utf16ToUtf8(name.substr(start));
    return bytes;
}
