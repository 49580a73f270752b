/*
 * Encodes and decodes base64, with an optional CR LF after every 76 characters. Two lookup tables
 * are built once, on first use: one maps each character back to its 6-bit value, and the other
 * maps a 12-bit value to two characters. Encode writes whole 57-byte lines, or whole groups,
 * through the pair table. It then finishes the tail one group at a time with padding. Decode skips
 * line breaks and stops at the first byte outside the alphabet.
 */
#include "mime/MimeCodeBase64.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

namespace {

const char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

// 0..63 for a letter of the alphabet, -1 otherwise.
struct Base64DecodeTable {
    std::int8_t value[256];
    Base64DecodeTable() {
        for (int c = 0; c < 256; ++c)
            value[c] = -1;
        for (int v = 0; v < 64; ++v)
            value[static_cast<unsigned char>(kAlphabet[v])] = static_cast<std::int8_t>(v);
    }
};

// Two alphabet characters for each 12-bit value, so that a group of three bytes takes two look-ups.
struct Base64PairTable {
    // Example: v = 0x410 gives kAlphabet[16] twice, "QQ".
    char pairs[4096][2];
    Base64PairTable() {
        for (int v = 0; v < 4096; ++v) {
            pairs[v][0] = kAlphabet[v >> 6];
            pairs[v][1] = kAlphabet[v & 0x3F];
        }
    }
};

// Encodes whole groups: n is a multiple of 3; writes n / 3 * 4 characters.
void EncodeGroups(const unsigned char* in, int n, char* out) {
    static const Base64PairTable table;
    for (int i = 0; i < n; i += 3, out += 4) {
        const std::uint32_t group = (std::uint32_t(in[i]) << 16) | (std::uint32_t(in[i + 1]) << 8) |
                                    std::uint32_t(in[i + 2]);
        std::memcpy(out, table.pairs[group >> 12], 2);
        std::memcpy(out + 2, table.pairs[group & 0xFFF], 2);
    }
}

// Caps sizes computed in 64 bits at the largest int.
int Clamp(long long v) {
    return v > 0x7FFFFFFF ? 0x7FFFFFFF : static_cast<int>(v);
}

} // namespace

int CMimeCodeBase64::GetEncodeLength() const {
    // Four characters per started group of three bytes. With line breaks, add two per full line
    // plus two for the last line, so 57 bytes give 76 + 2 + 2 = 80, two more than Encode writes.
    long long a = (static_cast<long long>(m_nInputLength) + 2) / 3 * 4;
    if (m_bAddLineBreaks)
        return Clamp(a + (a / kBase64LineLength) * 2 + 2);
    return Clamp(a);
}

int CMimeCodeBase64::GetDecodeLength() const {
    // Three bytes per four characters, plus two spare; 8 characters give 8.
    return Clamp(static_cast<long long>(m_nInputLength) * 3 / 4 + 2);
}

int CMimeCodeBase64::Encode(char* output, int maxLength) {
    const unsigned char* in = reinterpret_cast<const unsigned char*>(m_pInput);
    const int n = m_nInputLength;
    int pos = 0;
    int lineLength = 0;
    int i = 0;
    // Whole lines while they fit: 57 bytes make 76 characters.
    constexpr int kLineBytes = kBase64LineLength / 4 * 3;
    if (m_bAddLineBreaks) {
        // Each pass needs room for the whole line and its leading CR LF; otherwise the
        // byte-by-byte tail below fills what room is left.
        while (n - i >= kLineBytes && (lineLength == 0 || lineLength == kBase64LineLength)) {
            const int breakBefore = lineLength == kBase64LineLength ? 2 : 0;
            if (maxLength - pos < breakBefore + kBase64LineLength)
                break;
            if (breakBefore) {
                output[pos++] = '\r';
                output[pos++] = '\n';
            }
            EncodeGroups(in + i, kLineBytes, output + pos);
            i += kLineBytes;
            pos += kBase64LineLength;
            lineLength = kBase64LineLength;
        }
    } else {
        // Limited by both the input's whole groups and the room: 10 bytes with 9 characters of
        // room encode 6 bytes into 8 characters.
        const int whole = std::min((n - i) / 3, (maxLength - pos) / 4) * 3;
        EncodeGroups(in + i, whole, output + pos);
        i += whole;
        pos += whole / 3 * 4;
    }
    // Handles what the fast paths left, padding a last group of one or two bytes: one byte 0x41
    // becomes "QQ==".
    while (i < n) {
        if (m_bAddLineBreaks && lineLength == kBase64LineLength) {
            if (pos + 2 > maxLength)
                return pos;
            output[pos++] = '\r';
            output[pos++] = '\n';
            lineLength = 0;
        }
        // Output stops on whole groups, never a partial one.
        if (pos + 4 > maxLength)
            return pos;
        const int left = n - i;
        const std::uint32_t b0 = in[i];
        const std::uint32_t b1 = left > 1 ? in[i + 1] : 0;
        const std::uint32_t b2 = left > 2 ? in[i + 2] : 0;
        const std::uint32_t group = (b0 << 16) | (b1 << 8) | b2;
        output[pos] = kAlphabet[(group >> 18) & 0x3F];
        output[pos + 1] = kAlphabet[(group >> 12) & 0x3F];
        output[pos + 2] = left > 1 ? kAlphabet[(group >> 6) & 0x3F] : '=';
        output[pos + 3] = left > 2 ? kAlphabet[group & 0x3F] : '=';
        pos += 4;
        lineLength += 4;
        i += 3;
    }
    // The final CR LF is written only when it fits.
    if (m_bAddLineBreaks && lineLength > 0 && pos + 2 <= maxLength) {
        output[pos++] = '\r';
        output[pos++] = '\n';
    }
    return pos;
}

int CMimeCodeBase64::Decode(char* output, int maxLength) {
    static const Base64DecodeTable table;
    const unsigned char* in = reinterpret_cast<const unsigned char*>(m_pInput);
    int pos = 0;
    std::uint32_t group = 0;
    int count = 0;
    for (int i = 0; i < m_nInputLength; ++i) {
        const unsigned char c = in[i];
        if (c == '\r' || c == '\n')
            continue;
        const int v = table.value[c];
        if (v < 0)
            break; // padding or a stranger ends the data
        group = (group << 6) | static_cast<std::uint32_t>(v);
        if (++count == 4) {
            // When a full group does not fit, its leading bytes still fill the room before
            // returning.
            if (pos + 3 > maxLength) {
                // Whatever whole bytes still fit.
                for (int k = 0; k < 3 && pos < maxLength; ++k)
                    output[pos++] = static_cast<char>((group >> (16 - 8 * k)) & 0xFF);
                return pos;
            }
            output[pos++] = static_cast<char>((group >> 16) & 0xFF);
            output[pos++] = static_cast<char>((group >> 8) & 0xFF);
            output[pos++] = static_cast<char>(group & 0xFF);
            group = 0;
            count = 0;
        }
    }
    // A trailing partial group gives its complete bytes: 2 characters one byte, 3 two.
    if (count >= 2 && pos < maxLength) {
        // Example: "QQ" leaves count 2 and group 0x410; shifting by 12 gives 0x410000, whose top
        // byte 0x41 is written.
        group <<= 6 * (4 - count);
        output[pos++] = static_cast<char>((group >> 16) & 0xFF);
        if (count == 3 && pos < maxLength)
            output[pos++] = static_cast<char>((group >> 8) & 0xFF);
    }
    return pos;
}
