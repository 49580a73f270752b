/*
 * Encodes a header field value by cutting it into words at spaces and specials and turning each
 * word that holds non-ASCII bytes into an encoded word. Quoted strings, comments and angle-bracket
 * addresses each stay one word. Subclasses choose the delimiters after which a line break is put,
 * and whether the whole value is one word. GetEncodeLength and Encode walk the value with the same
 * ScanWord loop, which carries an open section between calls in a state value, so a change to how
 * words are cut affects both. Decode keeps the charset it finds, and a later Encode uses it.
 */
#include "mime/FieldCodeBase.h"

#include "mime/MimeCharClass.h"
#include "mime/MimeEncodedWord.h"

#include <algorithm>
#include <cstring>

namespace {

// Scan states of the open sections: inside a quoted string, a comment, an address.
constexpr int kScanQuoted = 1;
constexpr int kScanComment = 2;
constexpr int kScanAngle = 3;

char SectionCloser(int state) {
    switch (state) {
    case kScanQuoted:
        return '"';
    case kScanComment:
        return ')';
    default:
        return '>';
    }
}

// Sums are kept in long long and saturate at the int maximum rather than wrapping.
int Clamp(long long v) {
    return v > 0x7FFFFFFF ? 0x7FFFFFFF : static_cast<int>(v);
}

} // namespace

const std::string& CFieldCodeBase::EffectiveCharset() const {
    static const std::string defaultCharset(kMimeDefaultCharset);
    // An empty own charset falls back to the process-wide default.
    return m_strCharset.empty() ? defaultCharset : m_strCharset;
}

// The quoted-printable length is estimated as n + 2k, since each non-ASCII byte grows from one
// byte to three; base64 takes four bytes per three, rounded up. Base64 is chosen only when it is
// shorter and more than one byte in five is non-ASCII. For n = 9 and k = 3, base64 is 12 and Q is
// 15, and 15 > 9, so the result is 'B'. For k = 1, Q is 11, which is not above 12, so the result
// is 'Q'.
int CFieldCodeBase::ChooseEncoding(int n, int k) {
    const long long b64 = (static_cast<long long>(n) + 2) / 3 * 4;
    return (n + 2LL * k > b64 && 5LL * k > n) ? 'B' : 'Q';
}

CFieldCodeBase::Word CFieldCodeBase::ScanWord(int pos, int& state) const {
    const unsigned char* in = reinterpret_cast<const unsigned char*>(m_pInput);
    Word word;
    word.start = pos;
    int i = pos;
    // Free text is one word from pos to the end, never with an ender.
    if (state == kScanStateWholeValue) {
        for (; i < m_nInputLength; ++i)
            word.nonAscii += IsNonAscii(in[i]) ? 1 : 0;
        word.end = i;
        return word;
    }
    // The word is the rest of a section whose opening byte was the previous word's ender. The
    // state is cleared even when no closer is found, and the word then runs to the end.
    if (state != 0) {
        // The section runs through its closing byte.
        const char closer = SectionCloser(state);
        for (; i < m_nInputLength; ++i) {
            word.nonAscii += IsNonAscii(in[i]) ? 1 : 0;
            if (in[i] == static_cast<unsigned char>(closer)) {
                ++i;
                break;
            }
        }
        state = 0;
        word.end = i;
        return word;
    }
    for (; i < m_nInputLength; ++i) {
        const unsigned char c = in[i];
        if (IsNonAscii(c)) {
            ++word.nonAscii;
            continue;
        }
        // The space or special is not part of the word: end stops at it, and hasEnder tells the
        // caller to copy it unchanged. An opening quote, parenthesis or angle bracket sets the
        // state, so the next call takes the whole section as one word.
        if (IsSpace(c) || IsSpecial(c)) {
            word.hasEnder = true;
            if (c == '"')
                state = kScanQuoted;
            else if (c == '(')
                state = kScanComment;
            else if (c == '<')
                state = kScanAngle;
            break;
        }
    }
    word.end = i;
    return word;
}

int CFieldCodeBase::WordEncodedLength(const Word& word) const {
    const int n = word.end - word.start;
    // A word without non-ASCII bytes, or one with no charset to encode in, is counted as it
    // stands.
    if (word.nonAscii == 0 || EffectiveCharset().empty())
        return n;
    CMimeEncodedWord coder;
    coder.SetEncoding(ChooseEncoding(n, word.nonAscii), EffectiveCharset().c_str());
    coder.SetInput(m_pInput + word.start, n, 1);
    return coder.GetEncodeLength();
}

int CFieldCodeBase::WriteWord(const Word& word, char* output, int maxLength) const {
    const int n = word.end - word.start;
    if (word.nonAscii == 0 || EffectiveCharset().empty()) {
        // A raw word is cut to the room left, and a negative room writes nothing.
        const int copy = std::min(n, maxLength);
        if (copy > 0)
            std::memcpy(output, m_pInput + word.start, static_cast<size_t>(copy));
        return std::max(copy, 0);
    }
    CMimeEncodedWord coder;
    coder.SetEncoding(ChooseEncoding(n, word.nonAscii), EffectiveCharset().c_str());
    coder.SetInput(m_pInput + word.start, n, 1);
    return coder.Encode(output, maxLength);
}

int CFieldCodeBase::GetEncodeLength() const {
    if (CopiesUnchanged())
        return m_nInputLength;
    const unsigned char* in = reinterpret_cast<const unsigned char*>(m_pInput);
    long long sum = 0;
    int state = GetInitialScanState();
    int pos = 0;
    while (pos < m_nInputLength) {
        const Word word = ScanWord(pos, state);
        // Each word adds one byte for its ender, whether or not one follows, and each delimiter
        // adds three for the line break. Spaces that Encode skips after a break are counted too,
        // so the sum can be above what Encode writes.
        sum += WordEncodedLength(word) + 1;
        pos = word.end;
        if (word.hasEnder && pos < m_nInputLength) {
            if (IsFieldDelimiter(in[pos]))
                sum += 3;
            ++pos;
        }
    }
    return Clamp(sum);
}

int CFieldCodeBase::Encode(char* output, int maxLength) {
    if (CopiesUnchanged())
        return CMimeCodeBase::Encode(output, maxLength);
    const unsigned char* in = reinterpret_cast<const unsigned char*>(m_pInput);
    int out = 0;
    int state = GetInitialScanState();
    int pos = 0;
    // Output stops at maxLength, possibly in the middle of the value, and the return is the number
    // of bytes written.
    while (pos < m_nInputLength && out < maxLength) {
        const Word word = ScanWord(pos, state);
        out += WriteWord(word, output + out, maxLength - out);
        pos = word.end;
        if (!word.hasEnder || pos >= m_nInputLength)
            continue;
        const unsigned char ender = in[pos++];
        if (out >= maxLength)
            break;
        output[out++] = static_cast<char>(ender);
        // After a delimiter with more value to come, a CR LF TAB folds the line, written whole or
        // not at all. The spaces that followed the delimiter are dropped, so the continuation
        // starts at the next word.
        if (IsFieldDelimiter(ender) && pos < m_nInputLength) {
            if (maxLength - out < 3)
                break;
            std::memcpy(output + out, "\r\n\t", 3);
            out += 3;
            while (pos < m_nInputLength && IsSpace(in[pos]))
                ++pos;
        }
    }
    return out;
}

int CFieldCodeBase::Decode(char* output, int maxLength) {
    CMimeEncodedWord coder;
    coder.SetInput(m_pInput, m_nInputLength, 0);
    const int n = coder.Decode(output, maxLength);
    // The charset of the decoded encoded words is kept, so encoding the value again uses it.
    m_strCharset = coder.GetCharset();
    return n;
}
