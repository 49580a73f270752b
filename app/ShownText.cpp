#include "app/ShownText.h"

#include "platform/TextConv.h"

namespace {

bool IsHighSurrogate(char16_t unit) {
    return unit >= 0xD800 && unit <= 0xDBFF;
}
bool IsLowSurrogate(char16_t unit) {
    return unit >= 0xDC00 && unit <= 0xDFFF;
}

// A character that would break the line or show as nothing useful: drawn as a blank.
bool BreaksLine(char32_t code) {
    return code < 0x20 || code == 0x7F || code == 0x85 || code == 0x2028 || code == 0x2029;
}

bool IsContinuation(char byte) {
    return (static_cast<unsigned char>(byte) & 0xC0) == 0x80;
}

// The bytes of the character that begins at `at`: its first byte and the continuation bytes after
// it, three at most, so that a run of stray continuation bytes still counts as many characters
// and a cut between two characters never splits a sequence the decoder would take as one.
std::size_t Utf8CharLength(std::string_view text, std::size_t at) {
    std::size_t end = at + 1;
    while (end < text.size() && end - at < 4 && IsContinuation(text[end]))
        ++end;
    return end - at;
}

bool IsLineEnd(char byte) {
    return byte == '\n' || byte == '\r';
}

// 59738112 as "59,738,112".
std::u16string GroupedNumber(std::size_t value) {
    const std::string digits = std::to_string(value);
    std::u16string out;
    for (std::size_t i = 0; i < digits.size(); ++i) {
        if (i > 0 && (digits.size() - i) % 3 == 0)
            out += u',';
        out += static_cast<char16_t>(digits[i]);
    }
    return out;
}

} // namespace

std::u16string ShownLine(std::u16string_view text, std::size_t maxChars) {
    std::u16string line;
    std::size_t chars = 0;
    std::size_t at = 0;
    while (at < text.size()) {
        if (chars == maxChars) {
            line += kShownCutMark;
            break;
        }
        const char16_t unit = text[at];
        if (IsHighSurrogate(unit) && at + 1 < text.size() && IsLowSurrogate(text[at + 1])) {
            line.append(text.substr(at, 2));
            at += 2;
        } else if (BreaksLine(unit)) {
            line += u' ';
            at += unit == u'\r' && at + 1 < text.size() && text[at + 1] == u'\n' ? 2 : 1;
        } else {
            line += unit;
            ++at;
        }
        ++chars;
    }
    return line;
}

std::u16string ShownText(std::string_view text, std::size_t maxChars, std::size_t maxLineChars) {
    std::string shown;
    std::size_t shownChars = 0;
    std::size_t leftOut = 0;
    std::size_t lineChars = 0;
    std::size_t at = 0;
    while (at < text.size() && shownChars < maxChars) {
        const std::size_t length = Utf8CharLength(text, at);
        if (IsLineEnd(text[at])) {
            lineChars = 0;
        } else if (lineChars == maxLineChars) {
            // The rest of an over-long line, up to its end, is left out.
            shown += "\xE2\x80\xA6"; // kShownCutMark
            while (at < text.size() && !IsLineEnd(text[at])) {
                at += Utf8CharLength(text, at);
                ++leftOut;
            }
            lineChars = 0;
            continue;
        } else {
            ++lineChars;
        }
        shown.append(text.substr(at, length));
        ++shownChars;
        at += length;
    }
    for (; at < text.size(); at += Utf8CharLength(text, at))
        ++leftOut;
    std::u16string result = Utf8ToUtf16(shown);
    if (leftOut > 0) {
        if (!result.empty() && result.back() != u'\n' && result.back() != u'\r')
            result += u'\n';
        result += ShownTextLeftOutLine(leftOut);
    }
    return result;
}

std::u16string ShownText(const char* text) {
    return text == nullptr ? std::u16string() : ShownText(std::string_view(text));
}

std::u16string ShownTextLeftOutLine(std::size_t leftOut) {
    return u"[" + GroupedNumber(leftOut) + u" characters of this text are not shown]";
}
