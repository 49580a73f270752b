// Quoted-printable (RFC 2045, 6.7). In text mode, the only mode the program writes, the input's
// own line breaks stay line breaks; in line-break quoting mode every CR and LF is escaped.
#pragma once

#include "mime/MimeCodeBase.h"

// The longest encoded line before the "=" of a soft line break.
constexpr int kQPMaxLineLength = 76;

class CMimeCodeQP : public CMimeCodeBase {
  public:
    int GetEncodeLength() const override;
    int Encode(char* output, int maxLength) override;
    int Decode(char* output, int maxLength) override;

    void SetQuoteLineBreaks(int quote) { m_bQuoteLineBreaks = quote; }

  protected:
    int m_bQuoteLineBreaks = 0;
};
