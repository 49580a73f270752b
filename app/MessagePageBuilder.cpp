#include "app/MessagePageBuilder.h"

#include "app/HtmlEscape.h"
#include "platform/File.h"
#include "platform/TextConv.h"

#include <atomic>
#include <cstring>
#include <map>
#include <memory>

namespace qolm {

namespace {

const char kPagePrefix[] = "quillmorn:page/";
const char kPartPrefix[] = "quillmorn:part/";

const char kContentPolicy[] =
    "<meta http-equiv=\"Content-Security-Policy\" content=\"default-src 'none'; "
    "img-src data: quillmorn:; style-src 'unsafe-inline'; font-src data: quillmorn:\">"
    "<meta charset=\"utf-8\">";

// --- Decoding ---------------------------------------------------------------------------------

// Well-formed UTF-8 as code points; counted first, as a message's text can be tens of megabytes.
std::wstring WideFromWellFormedUtf8(std::string_view utf8) {
    std::size_t count = 0;
    for (char c : utf8)
        count += (static_cast<unsigned char>(c) & 0xC0) != 0x80;
    std::wstring text;
    text.reserve(count);
    for (std::size_t i = 0; i < utf8.size();) {
        const unsigned char lead = static_cast<unsigned char>(utf8[i]);
        const int length = lead < 0x80 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
        char32_t cp = length == 1 ? lead : lead & (0x7F >> length);
        for (int k = 1; k < length; ++k)
            cp = (cp << 6) | (static_cast<unsigned char>(utf8[i + k]) & 0x3F);
        text.push_back(static_cast<wchar_t>(cp));
        i += length;
    }
    return text;
}

// UTF-16 as code points, each pair of surrogates joined; false when a surrogate stands alone.
bool AppendWideFromUtf16(std::u16string_view utf16, std::wstring& text) {
    text.reserve(text.size() + utf16.size());
    for (std::size_t i = 0; i < utf16.size(); ++i) {
        const char16_t unit = utf16[i];
        if (!IsSurrogate(unit)) {
            text.push_back(static_cast<wchar_t>(unit));
        } else if (IsLeadSurrogate(unit) && i + 1 < utf16.size() &&
                   IsTrailSurrogate(utf16[i + 1])) {
            text.push_back(static_cast<wchar_t>(SurrogatePairCodePoint(unit, utf16[i + 1])));
            ++i;
        } else {
            return false;
        }
    }
    return true;
}

std::wstring WideFromLatin1(std::string_view bytes) {
    std::wstring text(bytes.size(), L'\0');
    for (std::size_t i = 0; i < bytes.size(); ++i)
        text[i] = static_cast<wchar_t>(static_cast<unsigned char>(bytes[i]));
    return text;
}

// Windows-1252 has no character for these bytes: text that holds one is no Windows-1252 text.
bool IsWindows1252(std::string_view bytes) {
    return bytes.find_first_of("\x81\x8D\x8F\x90\x9D") == std::string_view::npos;
}

// A charset name of the characters that registered names use: a message's charset parameter is
// given to the converter library only so, never as options (",...") or a file's path.
bool IsPlainCharsetName(const std::string& name) {
    constexpr std::size_t kLongestName = 64;
    if (name.empty() || name.size() > kLongestName)
        return false;
    for (const char c : name) {
        const auto unit = static_cast<unsigned char>(c);
        if (!IsAsciiLetter(unit) && !IsAsciiDigit(unit) &&
            (c == '\0' || std::strchr("-_.:+", c) == nullptr))
            return false;
    }
    return true;
}

// The text by the converter that `charset` names; empty when there is none of that name or it
// cannot decode every byte (an illegal, unassigned or cut-short sequence).
std::wstring DecodeByConverter(std::string_view bytes, const std::string& charset) {
    std::wstring text;
    if (!IsPlainCharsetName(charset) || !DecodeNamedCharset(bytes, charset.c_str(), text))
        text.clear();
    return text;
}

// --- Part references -------------------------------------------------------------------------

int HexValue(char c) {
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

// A reference's identifier as bytes: its text in UTF-8 with the "%XX" escapes undone, read up to
// a NUL that an escape gives; empty when an escape is not two hexadecimal digits or the bytes
// are not UTF-8.
std::string UnescapeIdentifier(std::wstring_view text) {
    const std::string utf8 = WideToUtf8(text);
    std::string bytes;
    bytes.reserve(utf8.size());
    for (std::size_t i = 0; i < utf8.size(); ++i) {
        if (utf8[i] != '%') {
            bytes.push_back(utf8[i]);
            continue;
        }
        const int high = i + 1 < utf8.size() ? HexValue(utf8[i + 1]) : -1;
        const int low = i + 2 < utf8.size() ? HexValue(utf8[i + 2]) : -1;
        if (high < 0 || low < 0)
            return std::string();
        bytes.push_back(static_cast<char>(high << 4 | low));
        i += 2;
    }
    bytes.resize(std::strlen(bytes.c_str()));
    if (!IsWellFormedUtf8(bytes))
        return std::string();
    return bytes;
}

void AppendAscii(std::wstring& text, std::string_view ascii) {
    text.append(ascii.begin(), ascii.end());
}

// --- The page --------------------------------------------------------------------------------

void AppendUtf8(std::string& out, std::wstring_view text) {
    char buffer[4];
    for (wchar_t c : text) {
        char32_t cp = static_cast<char32_t>(c);
        if (cp < 0x80) {
            out.push_back(static_cast<char>(cp));
            continue;
        }
        if (cp > 0x10FFFF || IsSurrogate(cp))
            cp = 0xFFFD;
        out.append(buffer, EncodeUtf8(cp, buffer));
    }
}

// A media type whose two names use only the characters that registered names may (RFC 6838):
// nothing in it can end the address, quoted either way, or the attribute it is written into.
bool IsPlainMediaType(const std::string& type) {
    auto isNameChar = [](unsigned char c) {
        return IsAsciiLetter(c) || IsAsciiDigit(c) ||
               (c != 0 && std::strchr("!#$&-^_.+", c) != nullptr);
    };
    const std::size_t slash = type.find('/');
    if (slash == std::string::npos || slash == 0 || slash + 1 == type.size())
        return false;
    for (std::size_t i = 0; i < type.size(); ++i) {
        if (i != slash && !isNameChar(static_cast<unsigned char>(type[i])))
            return false;
    }
    return true;
}

// The page around a message's decoded text, which it takes over: a message's text can be tens of
// megabytes, four bytes a character here, and is copied once, into the page's UTF-8.
std::string PageFromText(std::wstring text, bool isHtml,
                         const CViewerMessagePage::ResourceMap& parts, std::uint64_t serial,
                         std::vector<std::string>& referred) {
    if (isHtml && !parts.empty()) // plain text has no addresses; without parts, none is replaced
        text = ReferToMessageParts(text, parts, serial, referred);
    std::string page;
    page.reserve(text.length() + 256 + sizeof kContentPolicy);
    if (!isHtml) {
        page += "<html><head>";
        page += kContentPolicy;
        page += "</head><body><pre style=\"white-space:pre-wrap;font-family:sans-serif\">";
        EscapeHtml(
            std::wstring_view(text), [&page](std::wstring_view run) { AppendUtf8(page, run); },
            [&page](std::string_view reference) { page += reference; });
        page += "</pre></body></html>";
        return page;
    }
    // The policy opens a head of our own, before any of the message's markup: the message's own
    // head may be missing, or what looks like one may sit in a comment or be a "<header>". The
    // parser keeps ours as the document's head; a later "<head>" of the message is dropped and
    // what it holds (styles, title) is taken into ours after the policy. Only a doctype with the
    // comments before it stays in front, so that the message keeps its rendering mode.
    const CViewerPagePrologue prologue = FindViewerPagePrologue(text);
    AppendUtf8(page, std::wstring_view(text).substr(prologue.begin, prologue.end - prologue.begin));
    page += "<html><head>";
    page += kContentPolicy;
    page += "</head>";
    AppendUtf8(page, std::wstring_view(text).substr(prologue.end));
    return page;
}

} // namespace

std::string MessagePageUrl(std::uint64_t serial) {
    return kPagePrefix + std::to_string(serial);
}

std::string MessagePartUrl(std::uint64_t serial, std::size_t index) {
    return kPartPrefix + std::to_string(serial) + "/" + std::to_string(index);
}

namespace {

// The unsigned decimal number that starts text, up to `end` (a character, or '\0' for the end of
// the text); false unless there is one, it fits, and `end` follows it. `rest` is what follows.
bool ReadNumber(std::string_view text, char end, std::uint64_t& number, std::string_view& rest) {
    std::size_t digits = 0;
    number = 0;
    for (; digits < text.size() && text[digits] >= '0' && text[digits] <= '9'; ++digits) {
        const unsigned digit = static_cast<unsigned>(text[digits] - '0');
        if (number > (UINT64_MAX - digit) / 10)
            return false;
        number = number * 10 + digit;
    }
    if (digits == 0)
        return false;
    if (end == '\0' ? digits != text.size() : digits == text.size() || text[digits] != end)
        return false;
    rest = text.substr(digits == text.size() ? digits : digits + 1);
    return true;
}

} // namespace

bool ReadMessagePageUrl(std::string_view url, CMessagePageAddress& address) {
    address = CMessagePageAddress();
    std::string_view rest;
    if (url.substr(0, sizeof kPagePrefix - 1) == kPagePrefix)
        return ReadNumber(url.substr(sizeof kPagePrefix - 1), '\0', address.serial, rest);
    if (url.substr(0, sizeof kPartPrefix - 1) != kPartPrefix)
        return false;
    address.isPart = true;
    return ReadNumber(url.substr(sizeof kPartPrefix - 1), '/', address.serial, rest) &&
           ReadNumber(rest, '\0', address.index, rest);
}

std::uint64_t NextMessagePageSerial() {
    static std::atomic<std::uint64_t> s_nextSerial{1};
    return s_nextSerial++;
}

std::wstring DecodeMessageText(std::string_view bytes, const std::string& charset) {
    if (bytes.empty())
        return std::wstring();
    std::string name = charset;
    if (name.empty())
        name = IsWellFormedUtf8(bytes) ? "utf-8" : "windows-1252";
    if (name == "utf-8" || name == "utf8" || name == "us-ascii") {
        if (IsWellFormedUtf8(bytes))
            return WideFromWellFormedUtf8(bytes);
        name = "windows-1252"; // mislabelled: show the bytes rather than nothing
    }
    if (name == "windows-1252" || name == "cp1252") {
        std::wstring text;
        if (IsWindows1252(bytes))
            AppendWideFromUtf16(AnsiToUtf16(bytes), text);
        else
            text = WideFromLatin1(bytes);
        return text;
    }
    std::wstring text = DecodeByConverter(bytes, name);
    if (text.empty())
        text = WideFromLatin1(bytes);
    return text;
}

std::wstring ReferToMessageParts(std::wstring_view html,
                                 const CViewerMessagePage::ResourceMap& parts, std::uint64_t serial,
                                 std::vector<std::string>& referred) {
    std::map<std::string, std::size_t> indexes; // of the parts referred to so far
    std::wstring out;
    out.reserve(html.length());
    std::size_t pos = 0; // what the page holds of html up to here
    FindPartReferences(html, [&](std::size_t begin, std::size_t end) {
        const std::string id = UnescapeIdentifier(html.substr(begin + 4, end - begin - 4));
        if (parts.find(id) == parts.end())
            return; // not a part of the message: left as it stands
        out.append(html, pos, begin - pos);
        const auto index = indexes.emplace(id, referred.size());
        if (index.second)
            referred.push_back(id);
        AppendAscii(out, MessagePartUrl(serial, index.first->second));
        pos = end;
    });
    out.append(html.substr(pos));
    return out;
}

std::string ServedPartType(const std::string& type) {
    return IsPlainMediaType(type) ? type : "application/octet-stream";
}

std::string MessagePageHtml(const CViewerMessagePage& message, std::uint64_t serial,
                            std::vector<std::string>& referred) {
    return PageFromText(DecodeMessageText(message.body, message.charset), message.isHtml,
                        message.resources, serial, referred);
}

CBuiltMessagePage BuildMessagePage(CViewerMessagePage& message) {
    CBuiltMessagePage built;
    built.serial = NextMessagePageSerial();
    built.shown = true;
    std::wstring text = DecodeMessageText(message.body, message.charset);
    std::string().swap(message.body); // its decoded text is all the page needs of it
    std::vector<std::string> referred;
    built.html =
        PageFromText(std::move(text), message.isHtml, message.resources, built.serial, referred);
    // The parts change hands: each is held once, by the page, whatever refers to it.
    built.parts.reserve(referred.size());
    for (const std::string& id : referred) {
        CViewerMessagePage::Resource& part = message.resources[id];
        built.parts.push_back({ServedPartType(part.contentType), std::move(part.data)});
    }
    return built;
}

CBuiltMessagePage BuildNoticePage(std::u16string_view text) {
    CBuiltMessagePage notice;
    notice.serial = NextMessagePageSerial();
    notice.html = std::string("<html><head>") + kContentPolicy +
                  "</head><body style=\"font-family:sans-serif;color:#555\"><p>";
    EscapeHtml(
        text, [&notice](std::u16string_view run) { notice.html += Utf16ToUtf8(run); },
        [&notice](std::string_view reference) { notice.html += reference; });
    notice.html += "</p></body></html>";
    return notice;
}

std::wstring DecodeLocalPage(std::string_view bytes) {
    // Our blank pages are UTF-16LE with a byte-order mark; other pages UTF-8 or by their mark.
    const bool littleEndian = bytes.substr(0, 2) == "\xFF\xFE";
    if (littleEndian || bytes.substr(0, 2) == "\xFE\xFF") {
        const std::string_view data = bytes.substr(2);
        std::wstring text;
        if (data.size() % 2 != 0)
            return text;
        std::u16string units(data.size() / 2, u'\0');
        for (std::size_t i = 0; i < units.size(); ++i) {
            const auto first = static_cast<unsigned char>(data[2 * i]);
            const auto second = static_cast<unsigned char>(data[2 * i + 1]);
            units[i] =
                static_cast<char16_t>(littleEndian ? first | second << 8 : first << 8 | second);
        }
        if (!AppendWideFromUtf16(units, text))
            text.clear();
        return text;
    }
    if (bytes.substr(0, 3) == "\xEF\xBB\xBF")
        return DecodeMessageText(bytes.substr(3), "utf-8");
    return DecodeMessageText(bytes, std::string());
}

bool ReadLocalPage(const std::string& path, std::wstring& html) {
    // The file class opens without blocking and only a regular file: a FIFO put in the page's
    // place would otherwise hold the interface thread for ever.
    CFile file;
    std::string bytes;
    try {
        if (!file.Open(path, CFile::modeRead | CFile::shareDenyNone) ||
            file.GetLengthAtOpen() > kMaxLocalPageSize) {
            return false;
        }
        bytes.resize(static_cast<std::size_t>(file.GetLengthAtOpen()));
        bytes.resize(file.Read(bytes.data(), bytes.size()));
    } catch (const CFileException&) {
        return false;
    }
    html = DecodeLocalPage(bytes);
    return true;
}

std::string WideToUtf8(std::wstring_view text) {
    std::string out;
    out.reserve(text.size());
    AppendUtf8(out, text);
    return out;
}

} // namespace qolm
