// Texts drawn on one line (grid cells, the preview's header band). A subject or an address may
// carry line ends or tabs; the toolkit would lay a line end out as a further line, clipped in a
// 20-pixel row or drawn over the next line of the header band.
#pragma once

#include <wx/string.h>

// `text` with every line end, tab and other control character as one blank (a CR LF pair as one).
inline wxString OneLineText(const wxString& text) {
    wxString line;
    line.reserve(text.length());
    for (auto it = text.begin(); it != text.end(); ++it) {
        const wxUniChar c = *it;
        const wxUint32 code = c.GetValue();
        const bool breaks =
            code < 0x20 || code == 0x7F || code == 0x85 || code == 0x2028 || code == 0x2029;
        if (!breaks) {
            line += c;
            continue;
        }
        line += ' ';
        auto next = it;
        if (code == '\r' && ++next != text.end() && *next == '\n') {
            it = next;
        }
    }
    return line;
}
