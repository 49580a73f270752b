// The identity coder and the base of every content coder: one input range, one direction, an
// output size to allocate and one pass that writes into a buffer of that size.
#pragma once

class CMimeCodeBase {
  public:
    CMimeCodeBase() = default;
    // Coders are deleted through this base by the registry's callers.
    virtual ~CMimeCodeBase() = default;
    CMimeCodeBase(const CMimeCodeBase&) = delete;
    CMimeCodeBase& operator=(const CMimeCodeBase&) = delete;

    // Upper bounds of what Encode and Decode write for the current input.
    virtual int GetEncodeLength() const;
    virtual int GetDecodeLength() const;
    // Write at most maxLength bytes into output; return the number written. Never fail: they stop
    // at the end of the input or when the output is full.
    virtual int Encode(char* output, int maxLength);
    virtual int Decode(char* output, int maxLength);

    // input is not owned: the caller keeps it alive while the coder works. encoding non-zero
    // selects Encode, zero Decode.
    void SetInput(const char* input, int length, int encoding);
    int GetOutputLength() const { return m_bEncoding ? GetEncodeLength() : GetDecodeLength(); }
    int GetOutput(char* output, int maxLength) {
        return m_bEncoding ? Encode(output, maxLength) : Decode(output, maxLength);
    }

  protected:
    const char* m_pInput = nullptr;
    int m_nInputLength = 0;
    int m_bEncoding = 0;
};
