// Texts drawn on one line (grid cells, the filter boxes, the preview's header band, the Name/Value
// list): ShownLine's line of a window text, made once when the text reaches the control. A subject
// or an address may carry line ends or tabs, which the toolkit would lay out as further lines,
// and may be megabytes long, which it would lay out whole at every repaint.
#pragma once

#include "app/ShownText.h"
#include "ui/WxText.h"

#include <wx/string.h>

inline wxString ShownLineText(const wxString& text) {
    // ShownLine reads no more than 2 * kShownLineLength code units; only those are converted.
    constexpr std::size_t kRead = 2 * kShownLineLength + 1;
    return ToWxText(ShownLine(FromWx(text.length() > kRead ? text.Left(kRead) : text)));
}

inline wxString ShownLineText(const std::u16string& text) {
    return ToWxText(ShownLine(text));
}

// An attachment's name as the attachment list shows it (ShownFileName).
inline wxString ShownFileNameText(const wxString& name) {
    constexpr std::size_t kRead = 2 * kShownFileNameLength + 1;
    return ToWxText(ShownFileName(FromWx(name.length() > kRead ? name.Left(kRead) : name)));
}
