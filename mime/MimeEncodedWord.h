// Encoded words for header text (RFC 2047): "=?charset?B?base64?=" or "=?charset?Q?text?=".
// Decoding also picks up the charset and the form of the first word it meets.
#pragma once

#include "mime/MimeCodeBase.h"

#include <string>

class CMimeEncodedWord : public CMimeCodeBase {
  public:
    int GetEncodeLength() const override;
    int Encode(char* output, int maxLength) override;
    int Decode(char* output, int maxLength) override;

    // letter "B" or "b" selects the B form, any other the Q form.
    void SetEncoding(int letter, const char* charset) {
        m_nEncoding = letter;
        m_strCharset = charset ? charset : "";
    }
    const char* GetCharset() const { return m_strCharset.c_str(); }

  protected:
    int m_nEncoding = 0;
    std::string m_strCharset;

  private:
    bool IsBForm() const { return m_nEncoding == 'B' || m_nEncoding == 'b'; }
    // The bytes Encode writes for the whole input when the room does not run out.
    long long WrittenLength() const;
    int EncodeB(char* output, int maxLength) const;
    int EncodeQ(char* output, int maxLength) const;
};
