// CToken: splits a text at a delimiter, one token at a time. The folder tree uses it to cut archive
// member paths ("Local/Inbox/") into their folder names.
#pragma once

#include <string>

class CToken {
  public:
    // The delimiter starts as one blank; SetDelimiter replaces it.
    explicit CToken(std::u16string text);
    virtual ~CToken() = default;

    // The next token. Call only after HasMoreTokens answered true.
    virtual std::u16string NextToken();
    // With bEndingOnly false: whether another token follows (a delimiter is left, or the text after
    // the last delimiter is still to come). With true: only whether a delimiter is left.
    virtual bool HasMoreTokens(bool bEndingOnly = false) const;

    void SetDelimiter(std::u16string delimiter);

  private:
    // Where the delimiter next occurs in the part not yet returned. An empty delimiter is never
    // found: a text split by it yields no token at all.
    std::u16string::size_type FindDelimiter() const;

    // The text given; the part not yet returned starts at m_nStart. Tokens are taken by moving
    // m_nStart on, not by cutting the text, so a text of n tokens costs n steps, not n times its
    // length.
    std::u16string m_strRemaining;
    std::u16string::size_type m_nStart = 0;
    std::u16string m_strDelimiter = u" ";
    int m_bLastPending = 0;
};
