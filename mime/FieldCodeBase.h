// The field coder: turns a header field's value into its header text and back. With no charset
// the value is written as it is; with one, words holding non-ASCII bytes become encoded words.
// Reading always decodes encoded words.
#pragma once

#include "mime/MimeCodeBase.h"

#include <string>

// The two process-wide settings of the field coders. Nothing in the program changes them, so
// they are constants: no default charset, no automatic folding.
constexpr const char* kMimeDefaultCharset = "";
constexpr bool kMimeAutoFolding = false;

// GetInitialScanState of a coder whose whole value is one word (free text).
constexpr int kScanStateWholeValue = 255;

class CFieldCodeBase : public CMimeCodeBase {
  public:
    int GetEncodeLength() const override;
    int Encode(char* output, int maxLength) override;
    int Decode(char* output, int maxLength) override;

    // Bytes after which a structured value continues on a new line (address lists, parameters).
    virtual bool IsFieldDelimiter(unsigned char) const { return false; }
    virtual int GetInitialScanState() const { return 0; }

    void SetCharset(const char* charset) { m_strCharset = charset ? charset : ""; }
    const char* GetCharset() const { return m_strCharset.c_str(); }

    // "B" when base64 is the shorter form of a word of n bytes holding k non-ASCII bytes.
    static int ChooseEncoding(int n, int k);

  protected:
    std::string m_strCharset;

  private:
    struct Word {
        int start = 0;
        int end = 0;           // one past the word's last byte
        bool hasEnder = false; // a byte at end closed the word and follows it unchanged
        int nonAscii = 0;
    };
    // Cuts the next word at pos; state carries an open quoted string, comment or address.
    Word ScanWord(int pos, int& state) const;
    const std::string& EffectiveCharset() const;
    bool CopiesUnchanged() const { return EffectiveCharset().empty() && !kMimeAutoFolding; }
    int WordEncodedLength(const Word& word) const;
    int WriteWord(const Word& word, char* output, int maxLength) const;
};
