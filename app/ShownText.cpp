#include "app/ShownText.h"

#include "platform/TextConv.h"

#include <unicode/ubrk.h>
#include <unicode/uchar.h>

namespace {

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

// What a control that lays a text out sees of a direction control.
enum class DirectionControls {
    // Controls that open or close a scope (embeddings, overrides, isolates and their ends) are
    // dropped: one line of a cell joins several texts (the names and addresses of a To), and a
    // direction opened in one would run on over the others and the cut mark. Marks that open
    // nothing (LRM, RLM, ALM) stay.
    DropScopes,
    // Every direction control is dropped: a file name needs none.
    DropAll,
};

bool IsDropped(char32_t code, DirectionControls controls) {
    if (!u_hasBinaryProperty(static_cast<UChar32>(code), UCHAR_BIDI_CONTROL))
        return false;
    if (controls == DirectionControls::DropAll)
        return true;
    switch (u_charDirection(static_cast<UChar32>(code))) {
    case U_LEFT_TO_RIGHT_EMBEDDING:
    case U_RIGHT_TO_LEFT_EMBEDDING:
    case U_LEFT_TO_RIGHT_OVERRIDE:
    case U_RIGHT_TO_LEFT_OVERRIDE:
    case U_POP_DIRECTIONAL_FORMAT:
    case U_LEFT_TO_RIGHT_ISOLATE:
    case U_RIGHT_TO_LEFT_ISOLATE:
    case U_FIRST_STRONG_ISOLATE:
    case U_POP_DIRECTIONAL_ISOLATE:
        return true;
    default:
        return false;
    }
}

// One grapheme cluster iterator for each thread that cuts texts: opening one reads the rules,
// setting a text on it costs nothing.
struct ClusterIterator {
    UBreakIterator* iterator = nullptr;
    ClusterIterator() {
        UErrorCode status = U_ZERO_ERROR;
        iterator = ubrk_open(UBRK_CHARACTER, "", nullptr, 0, &status);
        if (U_FAILURE(status))
            iterator = nullptr;
    }
    ~ClusterIterator() {
        if (iterator != nullptr)
            ubrk_close(iterator);
    }
    ClusterIterator(const ClusterIterator&) = delete;
    ClusterIterator& operator=(const ClusterIterator&) = delete;
};

// Where the cluster that begins at `at` ends, from one cluster start to the next.
class ClusterBounds {
  public:
    explicit ClusterBounds(std::u16string_view text) : m_text(text) {
        thread_local ClusterIterator clusters;
        m_iterator = clusters.iterator;
        UErrorCode status = U_ZERO_ERROR;
        if (m_iterator != nullptr)
            ubrk_setText(m_iterator, text.data(), static_cast<int32_t>(text.size()), &status);
        if (U_FAILURE(status))
            m_iterator = nullptr;
    }
    std::size_t End(std::size_t at) {
        if (m_iterator == nullptr) {
            // Without the rules (no character data): each code point its own cluster.
            return CodePointEnd(m_text, at);
        }
        const int32_t next = ubrk_following(m_iterator, static_cast<int32_t>(at));
        return next == UBRK_DONE ? m_text.size() : static_cast<std::size_t>(next);
    }

  private:
    std::u16string_view m_text;
    UBreakIterator* m_iterator = nullptr;
};

// `text` with at most kShownClusterLength code points of each cluster; `dropped` counts those
// left out.
std::u16string BoundClusters(std::u16string_view text, std::size_t& dropped) {
    std::u16string out;
    if (text.empty())
        return out;
    out.reserve(text.size());
    ClusterBounds clusters(text);
    std::size_t at = 0;
    while (at < text.size()) {
        const std::size_t end = clusters.End(at);
        std::size_t kept = at;
        const std::u16string_view toEnd = text.substr(0, end);
        for (std::size_t codePoints = 0; kept < end && codePoints < kShownClusterLength;
             ++codePoints)
            kept = CodePointEnd(toEnd, kept);
        out.append(text.substr(at, kept - at));
        for (std::size_t rest = kept; rest < end; ++dropped)
            rest = CodePointEnd(toEnd, rest);
        at = end;
    }
    return out;
}

// ShownLine's cut, with the direction controls that `controls` drops.
std::u16string CutLine(std::u16string_view text, std::size_t maxChars, DirectionControls controls) {
    // The first maxChars characters are read; what the line drops of them (direction controls,
    // marks past a cluster's bound) still counts, so that no text makes the cut read further.
    std::u16string line;
    std::size_t chars = 0;
    std::size_t at = 0;
    bool cut = false;
    while (at < text.size()) {
        if (chars == maxChars) {
            cut = true;
            break;
        }
        const char16_t unit = text[at];
        if (CodePointEnd(text, at) == at + 2) {
            const char32_t code = SurrogatePairCodePoint(unit, text[at + 1]);
            if (!IsDropped(code, controls))
                line.append(text.substr(at, 2));
            at += 2;
        } else if (BreaksLine(unit)) {
            line += u' ';
            at += unit == u'\r' && at + 1 < text.size() && text[at + 1] == u'\n' ? 2 : 1;
        } else {
            if (!IsDropped(unit, controls))
                line += unit;
            ++at;
        }
        ++chars;
    }
    std::size_t dropped = 0;
    std::u16string shown = BoundClusters(line, dropped);
    if (cut)
        shown += kShownCutMark;
    return shown;
}

} // namespace

std::u16string ShownLine(std::u16string_view text, std::size_t maxChars) {
    return CutLine(text, maxChars, DirectionControls::DropScopes);
}

std::u16string ShownFileName(std::u16string_view name) {
    return CutLine(name, kShownFileNameLength, DirectionControls::DropAll);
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
    // Marks past a cluster's bound are not shown either: the last line counts them.
    std::u16string result = BoundClusters(Utf8ToUtf16(shown), leftOut);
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
