#include "app/Token.h"

#include <utility>

CToken::CToken(std::u16string text) : m_strRemaining(std::move(text)) {}

void CToken::SetDelimiter(std::u16string delimiter) {
    m_strDelimiter = std::move(delimiter);
}

std::u16string::size_type CToken::FindDelimiter() const {
    if (m_strDelimiter.empty())
        return std::u16string::npos;
    return m_strRemaining.find(m_strDelimiter, m_nStart);
}

bool CToken::HasMoreTokens(bool bEndingOnly) const {
    if (FindDelimiter() != std::u16string::npos)
        return true;
    return !bEndingOnly && m_bLastPending != 0;
}

std::u16string CToken::NextToken() {
    if (m_bLastPending) {
        // The rest itself is the last token; it stays in place so that a later call without
        // HasMoreTokens cannot run past the text.
        m_bLastPending = 0;
        return m_strRemaining.substr(m_nStart);
    }
    const auto p = FindDelimiter();
    if (p == std::u16string::npos)
        return std::u16string();
    std::u16string token = m_strRemaining.substr(m_nStart, p - m_nStart);
    // Only the delimiter's first unit is dropped: a longer delimiter leaves its tail in the rest.
    m_nStart = p + 1;
    if (FindDelimiter() == std::u16string::npos)
        m_bLastPending = 1;
    return token;
}
