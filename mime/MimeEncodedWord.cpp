#include "mime/MimeEncodedWord.h"

#include "mime/MimeCharClass.h"
#include "mime/MimeCodeBase64.h"
#include "mime/MimeCodeQP.h"
#include "platform/TextConv.h"

#include <algorithm>
#include <cstring>
#include <string_view>

namespace {

const char kHexDigits[] = "0123456789ABCDEF";

// A charset name so long that no encoded text would fit beside it still gets this much text per
// word, so that encoding always advances.
constexpr int kMinWordText = 4;

// One encoded word found in a text: where it starts and ends, its letter and its text.
struct FoundWord {
    size_t end = 0; // one past its "?=" (or the input's end)
    char letter = 0;
    std::string_view charset;
    std::string_view text;
};

// Reads an encoded word starting at "=?" at pos. The word needs a charset ended by "?", one
// letter ("b" or "q", either case), "?" and at least one byte of text.
bool ParseWordAt(std::string_view in, size_t pos, FoundWord& word) {
    if (in.compare(pos, 2, "=?") != 0)
        return false;
    const size_t charsetStart = pos + 2;
    const size_t q1 = in.find('?', charsetStart);
    if (q1 == std::string_view::npos || q1 + 2 >= in.size() || in[q1 + 2] != '?')
        return false;
    const char letter = FoldAsciiCase(in[q1 + 1]);
    if (letter != 'b' && letter != 'q')
        return false;
    const size_t textStart = q1 + 3;
    if (textStart >= in.size())
        return false;
    size_t textEnd = in.find("?=", textStart);
    word.letter = letter;
    word.charset = in.substr(charsetStart, q1 - charsetStart);
    if (textEnd == std::string_view::npos) {
        word.text = in.substr(textStart);
        word.end = in.size();
    } else {
        word.text = in.substr(textStart, textEnd - textStart);
        word.end = textEnd + 2;
    }
    return true;
}

// A byte the Q form writes as it is; every other one is escaped as "=" and two hex digits.
bool IsQPlain(unsigned char b) {
    return b >= 0x21 && b <= 0x7E && b != '=' && b != '?' && b != '_';
}

bool AllSpace(std::string_view s) {
    for (char c : s) {
        if (!IsSpace(static_cast<unsigned char>(c)))
            return false;
    }
    return true;
}

} // namespace

int CMimeEncodedWord::GetEncodeLength() const {
    if (m_nInputLength <= 0 || m_strCharset.empty())
        return m_nInputLength;
    long long a;
    if (IsBForm()) {
        CMimeCodeBase64 inner;
        inner.SetAddLineBreaks(0);
        inner.SetInput(m_pInput, m_nInputLength, 1);
        a = inner.GetEncodeLength();
    } else {
        CMimeCodeQP inner;
        inner.SetInput(m_pInput, m_nInputLength, 1);
        a = inner.GetEncodeLength();
    }
    const long long c = static_cast<long long>(m_strCharset.size());
    const long long perWord = std::max<long long>(64 - c, kMinWordText);
    const long long estimate = (a / perWord + 1) * (c + 11) + a;
    // The estimate assumes a word holds about 64 - c characters of text. With a charset name of
    // 61 characters or more a word holds far fewer (one escaped byte in the Q form), so the
    // estimate alone would cut the value: the exact length is the floor.
    const long long total = std::max(estimate, WrittenLength());
    return total > 0x7FFFFFFF ? 0x7FFFFFFF : static_cast<int>(total);
}

long long CMimeEncodedWord::WrittenLength() const {
    const long long c = static_cast<long long>(m_strCharset.size());
    long long words = 0;
    long long text = 0;
    if (IsBForm()) {
        const long long chunk = std::max((68 - c) / 4 * 3, 3LL);
        words = (m_nInputLength + chunk - 1) / chunk;
        // Every chunk but the last is a whole number of three-byte groups, so the words' texts
        // together are as long as the base64 of the whole input.
        text = (m_nInputLength + 2LL) / 3 * 4;
    } else {
        // The same walk as EncodeQ, counting instead of writing.
        const unsigned char* in = reinterpret_cast<const unsigned char*>(m_pInput);
        const long long maxText = std::max(68 - c, static_cast<long long>(kMinWordText));
        long long wordText = -1;
        for (int i = 0; i < m_nInputLength; ++i) {
            const int width = IsQPlain(in[i]) ? 1 : 3;
            if (wordText < 0 || wordText + width > maxText) {
                ++words;
                wordText = 0;
            }
            wordText += width;
            text += width;
        }
    }
    // Each word: "=?", the charset, "?B?" or "?Q?", its text and "?="; one blank between words.
    return words * (c + 7) + text + (words - 1);
}

int CMimeEncodedWord::Encode(char* output, int maxLength) {
    if (m_strCharset.empty())
        return CMimeCodeBase::Encode(output, maxLength);
    if (m_nInputLength <= 0)
        return 0;
    return IsBForm() ? EncodeB(output, maxLength) : EncodeQ(output, maxLength);
}

int CMimeEncodedWord::EncodeB(char* output, int maxLength) const {
    const int c = static_cast<int>(m_strCharset.size());
    // 45 bytes for "utf-8": 60 base64 characters, a word of 72.
    const int chunk = std::max((68 - c) / 4 * 3, 3);
    int pos = 0;
    int i = 0;
    while (i < m_nInputLength && maxLength - pos >= c + 7) {
        const int take = std::min(chunk, m_nInputLength - i);
        std::memcpy(output + pos, "=?", 2);
        std::memcpy(output + pos + 2, m_strCharset.data(), static_cast<size_t>(c));
        std::memcpy(output + pos + 2 + c, "?B?", 3);
        pos += c + 5;
        CMimeCodeBase64 inner;
        inner.SetAddLineBreaks(0);
        inner.SetInput(m_pInput + i, take, 1);
        pos += inner.Encode(output + pos, maxLength - pos - 2);
        std::memcpy(output + pos, "?=", 2);
        pos += 2;
        i += take;
        if (i < m_nInputLength) {
            if (pos >= maxLength)
                break;
            output[pos++] = ' ';
        }
    }
    return pos;
}

int CMimeEncodedWord::EncodeQ(char* output, int maxLength) const {
    const unsigned char* in = reinterpret_cast<const unsigned char*>(m_pInput);
    const int c = static_cast<int>(m_strCharset.size());
    const int maxText = std::max(68 - c, kMinWordText);
    int pos = 0;
    int wordText = -1; // text bytes in the open word; -1 when no word is open
    for (int i = 0; i < m_nInputLength; ++i) {
        const unsigned char b = in[i];
        const bool plain = IsQPlain(b);
        const int width = plain ? 1 : 3;
        if (wordText >= 0 && wordText + width > maxText) {
            if (maxLength - pos < 3)
                return pos;
            std::memcpy(output + pos, "?= ", 3);
            pos += 3;
            wordText = -1;
        }
        if (wordText < 0) {
            if (maxLength - pos < c + 7)
                return pos;
            std::memcpy(output + pos, "=?", 2);
            std::memcpy(output + pos + 2, m_strCharset.data(), static_cast<size_t>(c));
            std::memcpy(output + pos + 2 + c, "?Q?", 3);
            pos += c + 5;
            wordText = 0;
        }
        // Keep room for the closing "?=".
        if (maxLength - pos - 2 < width)
            break;
        if (plain) {
            output[pos++] = static_cast<char>(b);
        } else {
            output[pos++] = '=';
            output[pos++] = kHexDigits[b >> 4];
            output[pos++] = kHexDigits[b & 0x0F];
        }
        wordText += width;
    }
    if (wordText >= 0 && maxLength - pos >= 2) {
        std::memcpy(output + pos, "?=", 2);
        pos += 2;
    }
    return pos;
}

int CMimeEncodedWord::Decode(char* output, int maxLength) {
    m_strCharset.clear();
    const std::string_view in(m_pInput ? m_pInput : "", static_cast<size_t>(m_nInputLength));
    bool firstWord = true;
    bool afterWord = false;
    int pos = 0;
    size_t i = 0;
    while (i < in.size() && pos < maxLength) {
        FoundWord word;
        if (maxLength - pos > 2 && ParseWordAt(in, i, word)) {
            if (firstWord) {
                m_strCharset.assign(word.charset);
                m_nEncoding = static_cast<unsigned char>(in[i + 2 + word.charset.size() + 1]);
                firstWord = false;
            }
            if (word.letter == 'b') {
                CMimeCodeBase64 inner;
                inner.SetInput(word.text.data(), static_cast<int>(word.text.size()), 0);
                pos += inner.Decode(output + pos, maxLength - pos);
            } else {
                CMimeCodeQP inner;
                inner.SetInput(word.text.data(), static_cast<int>(word.text.size()), 0);
                pos += inner.Decode(output + pos, maxLength - pos);
            }
            i = word.end;
            afterWord = true;
            continue;
        }
        // Plain text up to the next "=?" that is not where we stand.
        size_t next = in.find("=?", i + 1);
        if (next == std::string_view::npos)
            next = in.size();
        const std::string_view plain = in.substr(i, next - i);
        FoundWord following;
        const bool dropped =
            afterWord && AllSpace(plain) && next < in.size() && ParseWordAt(in, next, following);
        if (!dropped) {
            const int n = std::min(static_cast<int>(plain.size()), maxLength - pos);
            std::memcpy(output + pos, plain.data(), static_cast<size_t>(n));
            pos += n;
        }
        afterWord = false;
        i = next;
    }
    return pos;
}
