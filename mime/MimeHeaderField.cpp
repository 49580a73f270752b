#include "mime/MimeHeaderField.h"

#include "mime/MimeCharClass.h"
#include "mime/MimeFieldCoderRegistry.h"
#include "platform/TextConv.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace {

bool IsBlank(char c) {
    return c == ' ' || c == '\t';
}

// The quote that closes the quoted value opening at `open`. Reading a field decodes the encoded
// words of its whole value, so a name that was encoded because it holds double quotes comes back
// with them inside its own quotes: the closing quote is the first one followed, after blanks, by
// ";" or the end of the value. Without such a quote, the next quote closes the value.
// At most kMaxQuotesTried quotes are tried, so that a hostile value full of quotes costs linear
// time rather than quadratic.
constexpr int kMaxQuotesTried = 64;

size_t ClosingQuote(const std::string& v, size_t open) {
    const size_t next = v.find('"', open + 1);
    int tried = 0;
    for (size_t q = next; q != std::string::npos && tried < kMaxQuotesTried;
         q = v.find('"', q + 1), ++tried) {
        size_t after = q + 1;
        while (after < v.size() && IsSpace(static_cast<unsigned char>(v[after])))
            ++after;
        if (after == v.size() || v[after] == ';')
            return q;
    }
    return next;
}

// A header value must never start a header line of its own: a CR or LF that is not part of a
// fold (CR LF followed by a blank or tab) becomes a blank. Subjects and names from archives carry
// bare line breaks, and the part's label must not be overridden by a line they would inject.
void NeutraliseLineBreaks(char* text, size_t n) {
    for (size_t i = 0; i < n; ++i) {
        if (text[i] == '\r' && i + 2 < n && text[i + 1] == '\n' && IsBlank(text[i + 2])) {
            i += 2;
            continue;
        }
        if (text[i] == '\r' || text[i] == '\n')
            text[i] = ' ';
    }
}

} // namespace

void CMimeHeaderField::Clear() {
    m_strName.clear();
    m_strValue.clear();
    m_strCharset.clear();
}

std::string CMimeHeaderField::GetBareValue() const {
    const size_t semi = m_strValue.find(';');
    if (semi == std::string::npos)
        return m_strValue;
    size_t end = semi;
    while (end > 0 && IsSpace(static_cast<unsigned char>(m_strValue[end - 1])))
        --end;
    return m_strValue.substr(0, end);
}

bool CMimeHeaderField::FindParameter(const char* name, int& position, int& length) const {
    const std::string& v = m_strValue;
    size_t pos = v.find(';');
    if (pos == std::string::npos || !name)
        return false;
    const size_t nameLength = std::strlen(name);
    while (pos < v.size()) {
        while (pos < v.size() && (IsSpace(static_cast<unsigned char>(v[pos])) || v[pos] == ';'))
            ++pos;
        const size_t nameStart = pos;
        const size_t eq = v.find('=', pos);
        if (eq == std::string::npos)
            return false;
        size_t valueStart = eq + 1;
        while (valueStart < v.size() &&
               (IsBlank(v[valueStart]) || v[valueStart] == '\r' || v[valueStart] == '\n'))
            ++valueStart;
        size_t valueEnd = valueStart;
        if (valueStart < v.size() && v[valueStart] == '"') {
            const size_t close = ClosingQuote(v, valueStart);
            // Without a closing quote the value is empty.
            valueEnd = close == std::string::npos ? valueStart : close + 1;
        } else {
            while (valueEnd < v.size() &&
                   (v[valueEnd] == '.' || IsTokenChar(static_cast<unsigned char>(v[valueEnd]))))
                ++valueEnd;
        }
        const size_t after = nameStart + nameLength;
        if (StartsWithNoCase(v, nameStart, name) && after < v.size() &&
            (IsSpace(static_cast<unsigned char>(v[after])) || v[after] == '=')) {
            position = static_cast<int>(valueStart);
            length = static_cast<int>(valueEnd - valueStart);
            return true;
        }
        // Always move on, also past a value that could not be read.
        pos = std::max(valueEnd, eq + 1);
    }
    return false;
}

void CMimeHeaderField::SetParameter(const char* name, const char* value) {
    std::string quoted;
    if (!value) {
        quoted = "\"\"";
    } else {
        quoted = value;
        if (quoted.empty() || quoted.front() != '"')
            quoted.insert(quoted.begin(), '"');
        if (quoted.size() < 2 || quoted.back() != '"')
            quoted.push_back('"');
    }
    int position = 0;
    int length = 0;
    if (FindParameter(name, position, length)) {
        m_strValue.replace(static_cast<size_t>(position), static_cast<size_t>(length), quoted);
        return;
    }
    m_strValue += "; ";
    m_strValue += name ? name : "";
    m_strValue += "=";
    m_strValue += quoted;
}

bool CMimeHeaderField::GetParameter(const char* name, std::string& value) const {
    value.clear();
    int position = 0;
    int length = 0;
    if (!FindParameter(name, position, length))
        return false;
    value = m_strValue.substr(static_cast<size_t>(position), static_cast<size_t>(length));
    if (!value.empty() && value.front() == '"')
        value.erase(0, 1);
    if (!value.empty() && value.back() == '"')
        value.pop_back();
    return true;
}

int CMimeHeaderField::GetLength() const {
    // A value the coders cannot take whole would be written cut: its length is not measurable.
    if (m_strValue.size() > static_cast<size_t>(kMimeMaxLength))
        return kMimeMaxLength;
    auto coder = CreateFieldCoder(m_strName.c_str());
    coder->SetCharset(m_strCharset.c_str());
    coder->SetInput(m_strValue.data(), static_cast<int>(m_strValue.size()), 1);
    const long long total = static_cast<long long>(m_strName.size()) + coder->GetOutputLength() + 4;
    return total > kMimeMaxLength ? kMimeMaxLength : static_cast<int>(total);
}

unsigned long long CMimeHeaderField::Store(char* output, unsigned long long maxLength) const {
    const unsigned long long overhead = m_strName.size() + 4;
    if (maxLength < overhead)
        return 0;
    auto coder = CreateFieldCoder(m_strName.c_str());
    coder->SetCharset(m_strCharset.c_str());
    coder->SetInput(m_strValue.data(), static_cast<int>(m_strValue.size()), 1);
    unsigned long long pos = 0;
    std::memcpy(output, m_strName.data(), m_strName.size());
    pos += m_strName.size();
    output[pos++] = ':';
    output[pos++] = ' ';
    const unsigned long long room = std::min<unsigned long long>(maxLength - overhead, 0x7FFFFFFF);
    const int written = coder->GetOutput(output + pos, static_cast<int>(room));
    NeutraliseLineBreaks(output + pos, static_cast<size_t>(written));
    pos += static_cast<unsigned long long>(written);
    output[pos++] = '\r';
    output[pos++] = '\n';
    return pos;
}

int CMimeHeaderField::Load(const char* text, int length) {
    Clear();
    if (!text || length <= 0)
        return 0;
    int pos = 0;
    // Continuation lines without a field before them are passed over.
    while (pos < length && IsSpace(static_cast<unsigned char>(text[pos]))) {
        if (text[pos] == '\r')
            return 0;
        int next = -1;
        for (int i = pos; i + 1 < length; ++i) {
            if (text[i] == '\r' && text[i + 1] == '\n') {
                next = i + 2;
                break;
            }
        }
        if (next < 0)
            return 0;
        pos = next;
    }
    // The name runs to the first ":" of the line.
    int lineEnd = pos;
    while (lineEnd < length && text[lineEnd] != '\r' && text[lineEnd] != '\n')
        ++lineEnd;
    const void* colon = std::memchr(text + pos, ':', static_cast<size_t>(lineEnd - pos));
    int valueStart = pos;
    if (colon) {
        const int colonPos = static_cast<int>(static_cast<const char*>(colon) - text);
        m_strName.assign(text + pos, static_cast<size_t>(colonPos - pos));
        valueStart = colonPos + 1;
        while (valueStart < length && IsBlank(text[valueStart]))
            ++valueStart;
    }
    // The value ends at a CR LF not followed by a blank or tab.
    int valueEnd = -1;
    for (int i = valueStart; i + 1 < length; ++i) {
        if (text[i] == '\r' && text[i + 1] == '\n' && !(i + 2 < length && IsBlank(text[i + 2]))) {
            valueEnd = i;
            break;
        }
    }
    if (valueEnd < 0) {
        Clear();
        return 0;
    }
    auto coder = CreateFieldCoder(m_strName.c_str());
    coder->SetInput(text + valueStart, valueEnd - valueStart, 0);
    std::vector<char> decoded(static_cast<size_t>(coder->GetOutputLength()) + 1);
    const int n = coder->GetOutput(decoded.data(), static_cast<int>(decoded.size()));
    m_strValue.assign(decoded.data(), static_cast<size_t>(n));
    m_strCharset = coder->GetCharset();
    return valueEnd + 2;
}
