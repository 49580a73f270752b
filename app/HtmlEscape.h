// The one escape of text that the program writes into HTML: the preview's message and notice
// pages and the grid's HTML report. A text from the archive (a subject, a plain-text body) may
// hold anything; written through this it is shown, never read as markup.
#pragma once

#include <string_view>

namespace qolm {

// The character reference written for c: "&amp;", "&lt;", "&gt;" and "&quot;" for the characters
// HTML reads as markup in text and in quoted attribute values; empty for every other character.
constexpr std::string_view HtmlReferenceFor(char32_t c) {
    switch (c) {
    case U'&':
        return "&amp;";
    case U'<':
        return "&lt;";
    case U'>':
        return "&gt;";
    case U'"':
        return "&quot;";
    default:
        return {};
    }
}

// Writes text escaped: putRun(run) for each run of characters that need no reference, whole, and
// putReference(reference) (ASCII) in place of each character that does.
template <typename Char, typename PutRun, typename PutReference>
void EscapeHtml(std::basic_string_view<Char> text, PutRun&& putRun, PutReference&& putReference) {
    std::size_t from = 0;
    for (std::size_t at = 0; at < text.size(); ++at) {
        const std::string_view reference = HtmlReferenceFor(static_cast<char32_t>(text[at]));
        if (reference.empty())
            continue;
        if (at > from)
            putRun(text.substr(from, at - from));
        putReference(reference);
        from = at + 1;
    }
    if (from < text.size())
        putRun(text.substr(from));
}

} // namespace qolm
