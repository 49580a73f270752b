/*
 * Implements the identity coder: both directions copy the input unchanged, so both output lengths
 * equal the input length.
 */
#include "mime/MimeCodeBase.h"

#include <algorithm>
#include <cstring>

int CMimeCodeBase::GetEncodeLength() const {
    return m_nInputLength;
}

int CMimeCodeBase::GetDecodeLength() const {
    return m_nInputLength;
}

int CMimeCodeBase::Encode(char* output, int maxLength) {
    int n = std::max(0, std::min(m_nInputLength, maxLength));
    if (n > 0)
        std::memcpy(output, m_pInput, static_cast<size_t>(n));
    return n;
}

// The qualified call copies even in a subclass that overrides Encode.
int CMimeCodeBase::Decode(char* output, int maxLength) {
    return CMimeCodeBase::Encode(output, maxLength);
}

void CMimeCodeBase::SetInput(const char* input, int length, int encoding) {
    m_pInput = input;
    // A null input or a non-positive length leaves an empty input.
    m_nInputLength = (input && length > 0) ? length : 0;
    m_bEncoding = encoding;
}
