// Base64 (RFC 4648 alphabet, "=" padding). With line breaks on, CR LF follows every 76
// characters and ends a non-empty last line.
#pragma once

#include "mime/MimeCodeBase.h"

constexpr int kBase64LineLength = 76;

class CMimeCodeBase64 : public CMimeCodeBase {
  public:
    int GetEncodeLength() const override;
    int GetDecodeLength() const override;
    int Encode(char* output, int maxLength) override;
    int Decode(char* output, int maxLength) override;

    void SetAddLineBreaks(int add) { m_bAddLineBreaks = add; }

  protected:
    int m_bAddLineBreaks = 1;
};
