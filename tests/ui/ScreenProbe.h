// What the display shows, read back for the window tests: pixels of a screen rectangle, and the
// texts of the toolkit's tooltip windows that are mapped now. A pointer moved by the X test
// extension makes the toolkit show a tooltip as a user's hover does.
#pragma once

#include <wx/gdicmn.h>
#include <wx/image.h>

#include <string>
#include <vector>

namespace screenprobe {

// The pixels that the screen shows in `screenRect` (screen coordinates).
wxImage Capture(const wxRect& screenRect);

// Whether two captures show the same pixels.
bool SamePixels(const wxImage& a, const wxImage& b);

// The label texts of every tooltip window mapped now.
std::vector<std::string> ShownTooltipTexts();

// A top-level window of the toolkit that is mapped now: its GtkWidget (what wxWindow::GetHandle
// gives), the texts of the labels it shows, run together, and where it is on the screen.
struct ShownWindow {
    void* widget;
    std::string texts;
    wxRect screen;
};

// The mapped top-level windows but tooltips, in the display's stacking order, the one on top
// first: with no window manager, what covers what on the screen.
std::vector<ShownWindow> ShownWindowsTopFirst();

// Moves the real pointer to `screenPoint`, by way of a point outside every window of the test so
// that the toolkit sees the pointer enter.
void HoverAt(const wxPoint& screenPoint);

// Handles events until a tooltip window shows `text` or `timeoutMs` passes.
bool WaitForTooltip(const std::string& text, int timeoutMs = 5000);

// Rests the pointer on `screenPoint` until a tooltip window shows `text`, as a hand does: when no
// tooltip has come for a second (the toolkit drops a pending one when a window it has just shown
// takes the focus), the pointer moves by a pixel and rests again. False after `timeoutMs`.
bool HoverUntilTooltip(const wxPoint& screenPoint, const std::string& text, int timeoutMs = 6000);

// Handles events until no tooltip window is mapped or `timeoutMs` passes.
bool WaitForNoTooltip(int timeoutMs = 3000);

} // namespace screenprobe
