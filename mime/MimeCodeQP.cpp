#include "mime/MimeCodeQP.h"

#include "mime/MimeCharClass.h"

#include <cstring>

namespace {

const char kHexDigits[] = "0123456789ABCDEF";

// The value of a hexadecimal digit as this decoder has always read the second digit: unchecked,
// so any byte gives some value.
int LooseHexValue(unsigned char b) {
    if (b >= '0' && b <= '9')
        return b - '0';
    return (b - 55) & 0x0F;
}

} // namespace

int CMimeCodeQP::GetEncodeLength() const {
    long long n = m_nInputLength;
    const unsigned char* in = reinterpret_cast<const unsigned char*>(m_pInput);
    for (int i = 0; i < m_nInputLength; ++i) {
        if (!IsAlnum(in[i]))
            n += 2;
    }
    long long total = n + (n / 74) * 6;
    return total > 0x7FFFFFFF ? 0x7FFFFFFF : static_cast<int>(total);
}

int CMimeCodeQP::Encode(char* output, int maxLength) {
    const unsigned char* in = reinterpret_cast<const unsigned char*>(m_pInput);
    const int n = m_nInputLength;
    const bool textMode = !m_bQuoteLineBreaks;
    int pos = 0;
    int lineLength = 0;
    int breakPoint = -1; // output position of the last blank written on this line

    for (int i = 0; i < n && pos < maxLength; ++i) {
        const unsigned char c = in[i];
        bool escape;
        if (c == ' ' || c == '\t') {
            // A blank at the end of a line would be lost by transports that trim lines.
            escape = (i == n - 1) || (textMode && in[i + 1] == '\r');
            if (lineLength > 0)
                breakPoint = pos;
        } else if (textMode && (c == '\r' || c == '\n')) {
            output[pos++] = static_cast<char>(c);
            lineLength = 0;
            breakPoint = -1;
            continue;
        } else if (textMode && c == '.' && i >= 2 && in[i - 2] == '\r' && in[i - 1] == '\n' &&
                   i + 2 < n && in[i + 1] == '\r' && in[i + 2] == '\n') {
            // A lone "." line ends an SMTP message.
            escape = true;
        } else {
            escape = c < 0x21 || c > 0x7E || c == '=';
        }
        const int width = escape ? 3 : 1;

        // Soft line breaks: at the line's last blank when it has one, else right here. A break at
        // a blank near the line's start can leave the carried-over bytes still too long for this
        // byte, so the test repeats.
        while (lineLength + width >= kQPMaxLineLength && pos + 3 <= maxLength) {
            if (breakPoint >= 0 && breakPoint < pos) {
                const int moved = pos - (breakPoint + 1);
                std::memmove(output + breakPoint + 4, output + breakPoint + 1,
                             static_cast<size_t>(moved));
                std::memcpy(output + breakPoint + 1, "=\r\n", 3);
                pos += 3;
                lineLength = moved;
            } else {
                std::memcpy(output + pos, "=\r\n", 3);
                pos += 3;
                lineLength = 0;
            }
            breakPoint = -1;
        }

        if (escape) {
            if (pos + 3 > maxLength)
                break;
            output[pos++] = '=';
            output[pos++] = kHexDigits[c >> 4];
            output[pos++] = kHexDigits[c & 0x0F];
            lineLength += 3;
        } else {
            if (pos >= maxLength)
                break;
            output[pos++] = static_cast<char>(c);
            lineLength += 1;
        }
    }
    return pos;
}

int CMimeCodeQP::Decode(char* output, int maxLength) {
    const unsigned char* in = reinterpret_cast<const unsigned char*>(m_pInput);
    const int n = m_nInputLength;
    int pos = 0;
    int i = 0;
    while (i < n && pos < maxLength) {
        const unsigned char c = in[i];
        if (c != '=') {
            output[pos++] = static_cast<char>(c);
            ++i;
            continue;
        }
        if (n - i < 3)
            break; // "=" needs two more bytes
        const unsigned char a = in[i + 1];
        const unsigned char b = in[i + 2];
        if (IsHexDigit(a)) {
            output[pos++] = static_cast<char>(LooseHexValue(a) * 16 + LooseHexValue(b));
            i += 3;
        } else if (a == '\r' && b == '\n') {
            i += 3; // soft line break
        } else {
            // Not an escape: the "=" is dropped and the byte after it kept.
            output[pos++] = static_cast<char>(a);
            i += 2;
        }
    }
    return pos;
}
