// One header field: its name, its value (parameters included, each as "; name=\"value\"") and
// the charset for encoded words in its header text (empty: plain text).
#pragma once

#include <string>

// Lengths of texts are ints: GetLength saturates at this value, which therefore means "this long
// or longer". Such a text cannot be stored whole.
constexpr int kMimeMaxLength = 0x7FFFFFFF;

class CMimeHeaderField {
  public:
    void SetName(const char* name) { m_strName = name ? name : ""; }
    void SetValue(const char* value) { m_strValue = value ? value : ""; }
    void SetCharset(const char* charset) { m_strCharset = charset ? charset : ""; }
    const char* GetName() const { return m_strName.c_str(); }
    const char* GetValue(int* length = nullptr) const {
        if (length)
            *length = static_cast<int>(m_strValue.size());
        return m_strValue.c_str();
    }
    const char* GetCharset() const { return m_strCharset.c_str(); }
    void Clear();

    // The value up to its first ";", trailing white space removed.
    std::string GetBareValue() const;
    // Sets a parameter: its value is put in double quotes unless already quoted; an existing
    // parameter of that name has its value replaced in place, else "; name=value" is appended.
    void SetParameter(const char* name, const char* value);
    // The parameter's value without its surrounding quotes; false and empty when absent.
    bool GetParameter(const char* name, std::string& value) const;
    // Where the parameter's value (quotes included) lies in the value.
    bool FindParameter(const char* name, int& position, int& length) const;

    // Bytes Store writes for this field at most; kMimeMaxLength when that does not fit an int.
    int GetLength() const;
    // Writes "name: value" and CR LF; 0 when maxLength cannot hold the name and its 4 bytes.
    unsigned long long Store(char* output, unsigned long long maxLength) const;
    // Reads one field (with its folded lines); returns the bytes consumed through its CR LF, 0 at
    // the end of the header or for text that is not a field.
    int Load(const char* text, int length);

  private:
    std::string m_strName;
    std::string m_strValue;
    std::string m_strCharset;
};
