#include "olm/OlmXmlBuffer.h"

#include "platform/TextConv.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <limits>
#include <memory>
#include <new>
#include <string>
#include <string_view>
#include <vector>

namespace {

// TinyXML's UTF-8 reader steps over a whole multi-byte sequence (up to four bytes) after a lead
// byte without looking for the terminator, and an unterminated comment or attribute skips its
// end-marker length past the end as well. The parsed copy therefore carries this many zero bytes
// after its text, so every such step lands on a zero and the parse ends inside the allocation.
constexpr std::size_t kParseSlack = 16;

// A number no character has (past U+10FFFF), and the character that stands for it.
constexpr std::uint32_t kNoCharacter = 0x110000;
constexpr std::uint32_t kReplacementCharacter = 0xFFFD;

// Whether a reference's number names a character that a text can hold: not zero (it would end
// the text where the program copies it), not a surrogate, not past U+10FFFF.
bool NamesCharacter(std::uint32_t value) {
    return value != 0 && value < kNoCharacter && !IsSurrogate(value);
}

bool IsWhite(unsigned char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}
// TinyXML takes every byte from 127 up as a letter (it cannot tell Unicode letters apart).
bool IsNameStart(unsigned char c) {
    return c >= 127 || IsAsciiLetter(c) || c == '_';
}
bool IsNameChar(unsigned char c) {
    return c >= 127 || IsAsciiLetter(c) || IsAsciiDigit(c) || c == '_' || c == '-' || c == '.' ||
           c == ':';
}
int Utf8SequenceLength(unsigned char lead) {
    if (lead >= 0xC2 && lead <= 0xDF)
        return 2;
    if (lead >= 0xE0 && lead <= 0xEF)
        return 3;
    if (lead >= 0xF0 && lead <= 0xF4)
        return 4;
    return 1;
}

// Follows the text the way TinyXML 1 (2.6) parses it, to learn how deep its recursion would go
// without letting it recurse. Positions where TinyXML would stop with an error end the scan: the
// parse fails there, so nothing after it can nest deeper. Runs over the padded copy, so steps past
// the terminator read zeros.
class NestingScanner {
  public:
    // places, when given, receives where each child element of the root lies in text.
    explicit NestingScanner(char* text, std::vector<XmlElementPlace>* places = nullptr)
        : m_base(reinterpret_cast<unsigned char*>(text)), m_p(m_base), m_places(places) {}

    // Whether a reference was rewritten: the text then holds zero bytes that RemoveFill takes out.
    bool Filled() const { return m_filled; }

    bool Within(int maxDepth, int maxAttributes, long maxNodes) {
        m_maxDepth = maxDepth;
        m_maxAttributes = maxAttributes;
        m_nodesLeft = maxNodes;
        if (m_p[0] == 0xEF && m_p[1] == 0xBB && m_p[2] == 0xBF)
            m_encoding = Encoding::Utf8;
        SkipWhite();
        while (*m_p == '<') {
            const Kind kind = Identify();
            if (kind == Kind::Declaration) {
                if (!Counted(kXmlNodesPerElement))
                    return false;
                std::string encodingName;
                const bool ok = Declaration(&encodingName);
                if (m_encoding == Encoding::Unknown)
                    m_encoding = EncodingOf(encodingName);
                if (!ok)
                    return true;
            } else if (!Node(kind)) {
                return !m_exceeded;
            }
            SkipWhite();
        }
        return true;
    }

  private:
    enum class Encoding { Unknown, Utf8, Legacy };
    enum class Kind { Declaration, Comment, CData, Unknown, Element };

    static Encoding EncodingOf(const std::string& name) {
        if (name.empty() || ::StartsWithNoCase(name, 0, "utf-8") ||
            ::StartsWithNoCase(name, 0, "utf8"))
            return Encoding::Utf8;
        return Encoding::Legacy;
    }

    static bool StartsWith(const unsigned char* p, const char* tag) {
        while (*p && *tag && *p == static_cast<unsigned char>(*tag))
            ++p, ++tag;
        return *tag == 0;
    }
    bool StartsWithNoCase(const char* tag) const {
        return ::StartsWithNoCase(reinterpret_cast<const char*>(m_p), tag);
    }

    void SkipWhite() {
        if (m_encoding == Encoding::Utf8) {
            for (;;) {
                if (m_p[0] == 0xEF && ((m_p[1] == 0xBB && m_p[2] == 0xBF) ||
                                       (m_p[1] == 0xBF && (m_p[2] == 0xBE || m_p[2] == 0xBF)))) {
                    m_p += 3;
                } else if (*m_p && IsWhite(*m_p)) {
                    ++m_p;
                } else {
                    break;
                }
            }
        } else {
            while (*m_p && IsWhite(*m_p))
                ++m_p;
        }
    }

    // One character as TinyXML reads it inside text, attribute values and comments: a whole UTF-8
    // sequence in UTF-8 mode, an entity or character reference, else one byte. Null on an
    // ill-formed character reference (TinyXML's parse fails there). A character reference that
    // TinyXML would not store as the character it names is rewritten in place (StoreReference).
    unsigned char* NextChar(unsigned char* p) {
        const int length = m_encoding == Encoding::Utf8 ? Utf8SequenceLength(*p) : 1;
        if (length > 1)
            return p + length;
        if (*p != '&')
            return p + 1;
        if (p[1] == '#' && p[2]) {
            std::uint32_t value = 0;
            unsigned char* end = ReadReference(p, &value);
            return end ? StoreReference(p, end, value) : nullptr;
        }
        static const char* const kEntities[] = {"&amp;", "&lt;", "&gt;", "&quot;", "&apos;"};
        for (const char* entity : kEntities)
            if (std::strncmp(entity, reinterpret_cast<const char*>(p), std::strlen(entity)) == 0)
                return p + std::strlen(entity);
        return p + 1;
    }

    // The character reference at p ("&#" and at least one more byte) as TinyXML reads it: its
    // end past the ';' and the number it names in *value (kNoCharacter for one past U+10FFFF);
    // null when TinyXML's read fails. TinyXML takes the first ';' after it and reads the digits
    // backwards from there up to the 'x' or '#' that starts them; no digits name 0.
    static unsigned char* ReadReference(unsigned char* p, std::uint32_t* value) {
        const bool hex = p[2] == 'x';
        if (hex && !p[3])
            return nullptr;
        char* semicolon = std::strchr(reinterpret_cast<char*>(p + (hex ? 3 : 2)), ';');
        if (!semicolon)
            return nullptr;
        unsigned char* end = reinterpret_cast<unsigned char*>(semicolon);
        unsigned char* q = end - 1;
        for (; *q != (hex ? 'x' : '#'); --q)
            if (hex ? !std::isxdigit(*q) : !std::isdigit(*q))
                return nullptr;
        std::uint32_t named = 0;
        for (++q; q < end; ++q) {
            const std::uint32_t digit =
                std::isdigit(*q) ? *q - '0' : (FoldAsciiCase(char(*q)) - 'a' + 10);
            named = std::min<std::uint32_t>(named * (hex ? 16 : 10) + digit, kNoCharacter);
        }
        *value = named;
        return end + 1;
    }

    // Whether TinyXML stores the character value names as that character: as its UTF-8 when it
    // reads the text as UTF-8, as one byte otherwise, which is that character only in ASCII: the
    // record's texts are UTF-8, and the byte of "&#233;" would read as no character there. A zero
    // would end the text where the program copies it, and a surrogate or a number past U+10FFFF
    // is no character at all.
    bool Storable(std::uint32_t value) const {
        if (!NamesCharacter(value))
            return false;
        return m_encoding == Encoding::Utf8 || value < 0x80;
    }

    // The reference [p, end) naming value, left as it is when TinyXML stores it well. Otherwise
    // it becomes the UTF-8 of the character it names (a high surrogate followed at once by a
    // reference to a low one names the character of the pair), U+FFFD when it names none: the
    // UTF-8 is written at p and the rest of the reference filled with zero bytes, which
    // RemoveFill takes out before the parse. Returns where the text goes on.
    unsigned char* StoreReference(unsigned char* p, unsigned char* end, std::uint32_t value) {
        if (Storable(value))
            return end;
        if (IsLeadSurrogate(value) && end[0] == '&' && end[1] == '#' && end[2]) {
            std::uint32_t low = 0;
            unsigned char* lowEnd = ReadReference(end, &low);
            if (lowEnd && IsTrailSurrogate(low)) {
                value = SurrogatePairCodePoint(value, low);
                end = lowEnd;
            }
        }
        if (!NamesCharacter(value))
            value = kReplacementCharacter;
        unsigned char* out = p + EncodeUtf8(value, reinterpret_cast<char*>(p));
        // Every reference spends at least as many bytes as the UTF-8 of what it names.
        std::memset(out, 0, static_cast<std::size_t>(end - out));
        m_filled = true;
        return end;
    }

    // Reads up to and past endTag. False where TinyXML's read fails: a bad reference, or the text
    // ends first (or right after the end tag).
    bool ReadTextTo(const char* endTag, bool trimWhite) {
        if (trimWhite)
            SkipWhite();
        // White space in a trimmed text is stepped over byte by byte, like any plain byte, so
        // only the end tag's first byte, a reference and (in UTF-8 mode) a lead byte need a look.
        const unsigned char first = static_cast<unsigned char>(endTag[0]);
        const bool utf8 = m_encoding == Encoding::Utf8;
        for (;;) {
            while (*m_p && *m_p != first && *m_p != '&' && !(utf8 && *m_p >= 0xC2))
                ++m_p;
            if (!*m_p)
                return false;
            if (StartsWith(m_p, endTag))
                break;
            m_p = NextChar(m_p);
            if (!m_p)
                return false;
        }
        m_p += std::strlen(endTag);
        return *m_p != 0;
    }

    bool Name() {
        if (!IsNameStart(*m_p))
            return false;
        while (*m_p && IsNameChar(*m_p))
            ++m_p;
        return true;
    }

    // name, '=', then a quoted or bare value.
    bool Attribute(std::string* value = nullptr) {
        SkipWhite();
        if (!*m_p || !Name())
            return false;
        SkipWhite();
        if (*m_p != '=')
            return false;
        ++m_p;
        SkipWhite();
        if (!*m_p)
            return false;
        unsigned char* start;
        if (*m_p == '\'' || *m_p == '"') {
            const char quote[2] = {static_cast<char>(*m_p), 0};
            start = ++m_p;
            if (!ReadTextTo(quote, false))
                return false;
            if (value)
                value->assign(reinterpret_cast<const char*>(start), m_p - 1 - start);
            return true;
        }
        start = m_p;
        while (*m_p && !IsWhite(*m_p) && *m_p != '/' && *m_p != '>') {
            if (*m_p == '\'' || *m_p == '"')
                return false;
            ++m_p;
        }
        if (value)
            value->assign(reinterpret_cast<const char*>(start), m_p - start);
        return true;
    }

    Kind Identify() const {
        if (StartsWithNoCase("<?xml"))
            return Kind::Declaration;
        if (StartsWith(m_p, "<!--"))
            return Kind::Comment;
        if (StartsWith(m_p, "<![CDATA["))
            return Kind::CData;
        if (StartsWith(m_p, "<!"))
            return Kind::Unknown;
        if (IsNameStart(m_p[1]))
            return Kind::Element;
        return Kind::Unknown;
    }

    bool Declaration(std::string* encodingName) {
        m_p += 5;
        while (*m_p) {
            if (*m_p == '>') {
                ++m_p;
                return true;
            }
            SkipWhite();
            if (!*m_p)
                return false;
            if (StartsWithNoCase("version") || StartsWithNoCase("standalone")) {
                if (!Attribute())
                    return false;
            } else if (StartsWithNoCase("encoding")) {
                if (!Attribute(encodingName))
                    return false;
            } else {
                while (*m_p && *m_p != '>' && !IsWhite(*m_p))
                    ++m_p;
            }
        }
        return false;
    }

    // A start tag from its '<': true with *opened when it was not an empty-element tag.
    bool StartTag(bool* opened) {
        ++m_p;
        SkipWhite();
        if (!Name() || !Counted(kXmlNodesPerElement))
            return false;
        for (int attributes = 0;; ++attributes) {
            if (attributes > m_maxAttributes)
                return Exceeded();
            SkipWhite();
            if (!*m_p)
                return false;
            if (*m_p == '/') {
                if (*++m_p != '>')
                    return false;
                ++m_p;
                *opened = false;
                return true;
            }
            if (*m_p == '>') {
                ++m_p;
                *opened = true;
                return true;
            }
            if (!Attribute() || !*m_p || !Counted())
                return false;
        }
    }

    // One node at the current '<' with everything inside it. False where the parse would fail
    // (m_exceeded set when a limit was passed).
    bool Node(Kind kind) {
        if (kind != Kind::Element && !Counted(kind == Kind::Declaration ? kXmlNodesPerElement : 1))
            return false;
        switch (kind) {
        case Kind::Declaration: {
            std::string ignored;
            return Declaration(&ignored);
        }
        case Kind::Comment:
            // Comments are read byte by byte up to "-->": no references, no UTF-8 steps.
            m_p += 4;
            while (*m_p && !StartsWith(m_p, "-->"))
                ++m_p;
            if (!*m_p)
                return false;
            m_p += 3;
            return true;
        case Kind::CData:
            m_p += 9;
            while (*m_p && !StartsWith(m_p, "]]>"))
                ++m_p;
            return ReadTextTo("]]>", false);
        case Kind::Unknown:
            ++m_p;
            while (*m_p && *m_p != '>')
                ++m_p;
            if (*m_p == '>')
                ++m_p;
            return true;
        case Kind::Element:
            break;
        }
        // Depth counts the elements open around the current position, the one being read
        // included, so an empty-element tag counts as one level too.
        if (m_maxDepth < 1)
            return Exceeded();
        // The places of the root's children are kept: TinyXML's root is the first element of
        // the document.
        std::vector<XmlElementPlace>* const places = m_rootRead ? nullptr : m_places;
        m_rootRead = true;
        unsigned char* childStart = nullptr;
        bool opened = false;
        if (!StartTag(&opened))
            return false;
        if (!opened)
            return true;
        int depth = 1;
        SkipWhite();
        while (*m_p) {
            if (*m_p != '<') {
                if (!Counted() || !ReadTextTo("<", true))
                    return false;
                --m_p; // the text ends before its '<'
            } else if (m_p[1] == '/') {
                // The end tag of the innermost open element; TinyXML fails unless the name
                // matches, so which element it closes need not be checked here.
                while (*m_p && *m_p != '>')
                    ++m_p;
                if (!*m_p)
                    return false;
                ++m_p;
                if (--depth == 0)
                    return true;
                if (depth == 1 && places)
                    AddPlace(places, childStart);
            } else {
                const Kind inner = Identify();
                if (inner == Kind::Element) {
                    if (depth + 1 > m_maxDepth)
                        return Exceeded();
                    if (depth == 1)
                        childStart = m_p;
                    if (!StartTag(&opened))
                        return false;
                    if (opened)
                        ++depth;
                    else if (depth == 1 && places)
                        AddPlace(places, childStart);
                } else if (!Node(inner)) {
                    return false;
                }
            }
            SkipWhite();
        }
        return false;
    }

    // The element from start to the current position.
    void AddPlace(std::vector<XmlElementPlace>* places, const unsigned char* start) {
        if (places->size() >= kMaxXmlElementPlaces)
            return;
        XmlElementPlace place;
        place.Offset = static_cast<std::uint32_t>(start - m_base);
        place.Length = static_cast<std::uint32_t>(m_p - start);
        place.Utf8 = m_encoding == Encoding::Utf8;
        place.Ansi = false; // LoadBuffer says so for a text it made UTF-8 first
        places->push_back(place);
    }

    bool Exceeded() {
        m_exceeded = true;
        return false;
    }
    // One more node of the document (an element, an attribute, a text, a comment or other
    // markup), weighing nodes: false once there are more than the document may have.
    bool Counted(long nodes = 1) {
        m_nodesLeft -= nodes;
        return m_nodesLeft >= 0 || Exceeded();
    }

    unsigned char* const m_base;
    unsigned char* m_p;
    std::vector<XmlElementPlace>* const m_places;
    bool m_rootRead = false; // the document's first element has been read
    bool m_filled = false;
    Encoding m_encoding = Encoding::Unknown;
    int m_maxDepth = 0;
    int m_maxAttributes = 0;
    long m_nodesLeft = 0;
    bool m_exceeded = false;
};

// Whether an item file (NUL-terminated) is read through the ANSI code page, Windows-1252, rather
// than as UTF-8: when its declaration names another encoding. A name of Windows-1252 or of a code
// page it contains always is; one of another encoding only when the text is not UTF-8, as record
// texts fall back to the ANSI code page. A byte-order mark, no declaration, or one that names no
// encoding or UTF-8: not.
bool ReadsThroughAnsiCodePage(const char* text) {
    const auto* p = reinterpret_cast<const unsigned char*>(text);
    if (p[0] == 0xEF && p[1] == 0xBB && p[2] == 0xBF)
        return false;
    while (*p && IsWhite(*p))
        ++p;
    for (const char c : std::string_view("<?xml")) // a NUL ends the text first
        if (FoldAsciiCase(static_cast<char>(*p++)) != c)
            return false;
    // The declaration's pseudo-attributes, each name = quoted or bare value, up to its '>'.
    while (*p && *p != '>') {
        if (IsWhite(*p)) {
            ++p;
            continue;
        }
        const unsigned char* name = p;
        while (*p && !IsWhite(*p) && *p != '=' && *p != '>')
            ++p;
        const std::string_view attribute(reinterpret_cast<const char*>(name), p - name);
        while (*p && IsWhite(*p))
            ++p;
        if (*p != '=')
            continue;
        ++p;
        while (*p && IsWhite(*p))
            ++p;
        const unsigned char quote = (*p == '"' || *p == '\'') ? *p++ : 0;
        const unsigned char* value = p;
        while (*p && (quote ? *p != quote : !IsWhite(*p) && *p != '?' && *p != '>'))
            ++p;
        const std::string encoding =
            FoldAsciiCase(std::string(reinterpret_cast<const char*>(value), p - value));
        if (quote && *p)
            ++p;
        if (!EqualsIgnoringAsciiCase(attribute, "encoding"))
            continue;
        if (encoding.empty() || encoding.rfind("utf-8", 0) == 0 || encoding.rfind("utf8", 0) == 0)
            return false;
        static const char* const kAnsiNames[] = {
            "windows-1252", "cp1252",  "x-cp1252", "iso-8859-1", "iso8859-1", "iso_8859-1",
            "latin1",       "latin-1", "l1",       "us-ascii",   "ascii"};
        for (const char* ansiName : kAnsiNames)
            if (encoding == ansiName)
                return true;
        return !IsWellFormedUtf8(text);
    }
    return false;
}

// The UTF-8 of each byte from 0x80 up as the ANSI code page reads it, and its length.
struct AnsiHighBytes {
    char utf8[128][4];
    unsigned char length[128];
};
const AnsiHighBytes& HighBytesAsUtf8() {
    static const AnsiHighBytes table = [] {
        AnsiHighBytes made{};
        std::string bytes;
        for (int b = 0x80; b <= 0xFF; ++b)
            bytes.push_back(static_cast<char>(b));
        const std::u16string units = AnsiToUtf16(bytes);
        for (std::size_t i = 0; i < 128; ++i)
            made.length[i] = static_cast<unsigned char>(EncodeUtf8(units[i], made.utf8[i]));
        return made;
    }();
    return table;
}

// The length of the UTF-8 of a NUL-terminated Windows-1252 text.
std::size_t AnsiAsUtf8Length(const char* text) {
    const AnsiHighBytes& high = HighBytesAsUtf8();
    std::size_t length = 0;
    for (const auto* p = reinterpret_cast<const unsigned char*>(text); *p; ++p)
        length += *p < 0x80 ? 1 : high.length[*p - 0x80];
    return length;
}

// Writes the UTF-8 of a NUL-terminated Windows-1252 text at out (AnsiAsUtf8Length bytes).
void CopyAnsiAsUtf8(const char* text, char* out) {
    const AnsiHighBytes& high = HighBytesAsUtf8();
    for (const auto* p = reinterpret_cast<const unsigned char*>(text); *p; ++p) {
        if (*p < 0x80) {
            *out++ = static_cast<char>(*p);
        } else {
            std::memcpy(out, high.utf8[*p - 0x80], high.length[*p - 0x80]);
            out += high.length[*p - 0x80];
        }
    }
}

// Places found in the UTF-8 copy of a Windows-1252 text, told in the text's own bytes, where an
// element read again alone is taken from. They follow one another, so one walk does.
void PlacesInAnsiText(const char* text, std::vector<XmlElementPlace>& places) {
    const AnsiHighBytes& high = HighBytesAsUtf8();
    const auto* p = reinterpret_cast<const unsigned char*>(text);
    std::size_t inText = 0;
    std::size_t inCopy = 0;
    const auto walkTo = [&](std::size_t copyOffset) {
        while (inCopy < copyOffset && p[inText]) {
            inCopy += p[inText] < 0x80 ? 1 : high.length[p[inText] - 0x80];
            ++inText;
        }
        return inText;
    };
    for (XmlElementPlace& place : places) {
        const std::size_t begin = walkTo(place.Offset);
        const std::size_t end = walkTo(std::size_t(place.Offset) + place.Length);
        place.Offset = static_cast<std::uint32_t>(begin);
        place.Length = static_cast<std::uint32_t>(end - begin);
        place.Ansi = true;
    }
}

// The text of a NUL-terminated item file that the parse reads: UTF-8, made so through the ANSI
// code page when the file reads so, followed by kParseSlack zero bytes. Null when memory runs
// out. length receives the length of the text.
std::unique_ptr<char[]> ParsedCopy(const char* file, std::size_t fileLength, bool ansi,
                                   std::size_t& length) {
    length = ansi ? AnsiAsUtf8Length(file) : fileLength;
    std::unique_ptr<char[]> text(new (std::nothrow) char[length + kParseSlack]);
    if (!text)
        return text;
    if (ansi)
        CopyAnsiAsUtf8(file, text.get());
    else
        std::memcpy(text.get(), file, length);
    std::memset(text.get() + length, 0, kParseSlack);
    return text;
}

} // namespace

bool XmlNestingWithin(const char* text, int maxDepth) {
    // The scan may step up to a few bytes past the terminator, as TinyXML does: give it a padded
    // copy.
    const std::size_t length = std::strlen(text);
    std::unique_ptr<char[]> padded(new char[length + kParseSlack]());
    std::memcpy(padded.get(), text, length);
    return NestingScanner(padded.get())
        .Within(maxDepth, std::numeric_limits<int>::max(), std::numeric_limits<long>::max());
}

std::size_t NormalizeLineEnds(char* text) {
    char* out = text;
    for (const char* in = text; *in; ++in) {
        if (*in == '\r') {
            *out++ = '\n';
            if (in[1] == '\n')
                ++in;
        } else {
            *out++ = *in;
        }
    }
    *out = 0;
    return static_cast<std::size_t>(out - text);
}

namespace {

// Takes the zero bytes that rewritten references left out of text's first length bytes, which
// are followed by kParseSlack zero bytes; every byte after the text stays zero. One pass, in
// place. Returns the new length.
std::size_t RemoveFill(char* text, std::size_t length) {
    char* out = static_cast<char*>(std::memchr(text, 0, length));
    if (!out)
        return length;
    const char* in = out;
    const char* const end = text + length;
    while (in < end) {
        while (in < end && *in == 0)
            ++in;
        const char* zero = static_cast<const char*>(std::memchr(in, 0, end - in));
        const char* pieceEnd = zero ? zero : end;
        std::memmove(out, in, pieceEnd - in);
        out += pieceEnd - in;
        in = pieceEnd;
    }
    std::memset(out, 0, end - out);
    return static_cast<std::size_t>(out - text);
}

} // namespace

bool LoadBuffer(TiXmlDocument& document, char* buffer, std::int32_t length,
                std::vector<XmlElementPlace>* rootChildren, std::size_t nodeBoundLength) {
    if (rootChildren)
        rootChildren->clear();
    std::unique_ptr<char[]> owned(buffer);
    if (!buffer || length < 0)
        return false;
    buffer[length] = 0;
    const std::size_t fileLength = NormalizeLineEnds(buffer);
    const bool ansi = ReadsThroughAnsiCodePage(buffer);
    // Parse from a copy with zero slack after the text (see kParseSlack); the archive reader's
    // buffer goes as soon as it is copied, or once the places are told in its bytes.
    std::size_t textLength = 0;
    std::unique_ptr<char[]> text = ParsedCopy(buffer, fileLength, ansi, textLength);
    if (!text)
        return false;
    if (!ansi || !rootChildren)
        owned.reset();
    NestingScanner scanner(text.get(), rootChildren);
    // The bound goes by the file's length: its UTF-8 copy holds no more nodes.
    if (!scanner.Within(kMaxXmlElementDepth, kMaxXmlAttributesPerElement,
                        MaxXmlNodes(std::max(fileLength, nodeBoundLength)))) {
        if (rootChildren)
            rootChildren->clear();
        return false;
    }
    if (ansi && rootChildren) {
        PlacesInAnsiText(buffer, *rootChildren);
        owned.reset();
    }
    if (scanner.Filled())
        RemoveFill(text.get(), textLength);
    document.Parse(text.get(), nullptr, TIXML_DEFAULT_ENCODING);
    if (document.Error() && rootChildren)
        rootChildren->clear();
    return !document.Error();
}
