/*
 * Reads back what the X display shows, for UI tests. GTK, GDK and GObject functions are fetched by
 * name through uitest::ToolkitCall from the toolkit wx has already loaded, and Xlib supplies
 * stacking order and placement. Toolkit resolves its function table once, and the tooltip and
 * window probes return empty results when any lookup failed. Both probes walk GTK's top-level
 * list, keep mapped windows and join their label texts through CollectLabels. The hover and wait
 * helpers move the real pointer and spin the wx event loop through PumpUntil while polling those
 * probes.
 */
#include "ScreenProbe.h"

#include "UiTestSupport.h"

#include <wx/app.h>
#include <wx/display.h>
#include <wx/uiaction.h>
#include <wx/utils.h>

#include <algorithm>
#include <chrono>
#include <functional>

// Last: Xlib's macros (None, True, Status...) would clash with the headers above.
#include <X11/Xlib.h>

namespace screenprobe {

namespace {

// The few GTK and GObject calls needed to find tooltip windows, looked up in the toolkit that wx
// has loaded already (the development headers of GTK are not needed for anything else).
struct GListNode {
    // Same field order as GLib's list node, so the list from gtk_window_list_toplevels can be
    // walked by following next; data holds each top-level widget.
    void* data;
    GListNode* next;
    GListNode* prev;
};
using GType = unsigned long;

// Filled by Toolkit; a name that was not found leaves its pointer null, so callers check ok before
// calling any member.
struct Gtk {
    GListNode* (*listToplevels)();
    void (*listFree)(GListNode*);
    int (*isMapped)(void*);
    int (*typeHint)(void*);
    GType (*containerType)();
    GType (*labelType)();
    int (*isA)(void*, GType);
    void (*forall)(void*, void (*)(void*, void*), void*);
    const char* (*labelText)(void*);
    void* (*widgetWindow)(void*);
    unsigned long (*xidOf)(void*);
    bool ok = false;
};

// Stores the pointer even when it is null and folds success into ok with &&, so one missing name
// leaves the whole table marked unusable.
template <typename F> void Lookup(F& function, const char* name, bool& ok) {
    function = uitest::ToolkitCall<F>(name);
    ok = ok && function != nullptr;
}

const Gtk& Toolkit() {
    // Function-local static: the lookups run on the first call only, and every later call returns
    // the same table, including a failed one.
    static const Gtk gtk = [] {
        Gtk g{};
        bool ok = true;
        Lookup(g.listToplevels, "gtk_window_list_toplevels", ok);
        Lookup(g.listFree, "g_list_free", ok);
        Lookup(g.isMapped, "gtk_widget_get_mapped", ok);
        Lookup(g.typeHint, "gtk_window_get_type_hint", ok);
        Lookup(g.containerType, "gtk_container_get_type", ok);
        Lookup(g.labelType, "gtk_label_get_type", ok);
        Lookup(g.isA, "g_type_check_instance_is_a", ok);
        Lookup(g.forall, "gtk_container_forall", ok);
        Lookup(g.labelText, "gtk_label_get_text", ok);
        Lookup(g.widgetWindow, "gtk_widget_get_window", ok);
        Lookup(g.xidOf, "gdk_x11_window_get_xid", ok);
        g.ok = ok;
        return g;
    }();
    return gtk;
}

constexpr int kTooltipTypeHint = 10; // GDK_WINDOW_TYPE_HINT_TOOLTIP

// Carried through gtk_container_forall's void* user data: the table to call through and the text
// gathered so far.
struct LabelWalk {
    const Gtk* gtk;
    std::string text;
};

// Skips an unmapped widget together with its whole subtree, appends a label's text with no
// separator and does not descend into it, and recurses into containers. Labels "A" then "B" in one
// tooltip yield "AB".
void CollectLabels(void* widget, void* data) {
    auto* walk = static_cast<LabelWalk*>(data);
    const Gtk& gtk = *walk->gtk;
    if (!gtk.isMapped(widget))
        return;
    if (gtk.isA(widget, gtk.labelType())) {
        const char* text = gtk.labelText(widget);
        walk->text += text ? text : "";
        return;
    }
    if (gtk.isA(widget, gtk.containerType()))
        gtk.forall(widget, CollectLabels, data);
}

// Polls done about every 10 ms while yielding to wx so events keep flowing. On timeout done is
// asked once more, so a condition met during the last sleep still counts. With a done that is
// always false it is a plain timed pump.
bool PumpUntil(const std::function<bool()>& done, int timeoutMs) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    while (!done()) {
        if (std::chrono::steady_clock::now() > end)
            return done();
        // With true, Yield does nothing if a yield is already running rather than reporting a
        // recursive yield.
        wxTheApp->Yield(true);
        wxMilliSleep(10);
    }
    return true;
}

} // namespace

wxImage Capture(const wxRect& screenRect) {
    // Read from the root window each time: wxScreenDC kept showing what an earlier paint left.
    using RootFn = void* (*)();
    using GrabFn = void* (*)(void*, int, int, int, int);
    using PixelsFn = unsigned char* (*)(void*);
    using IntFn = int (*)(void*);
    using UnrefFn = void (*)(void*);
    // Static, so each symbol is looked up on the first capture only; a missing one makes every
    // capture return an empty image.
    static const auto root = uitest::ToolkitCall<RootFn>("gdk_get_default_root_window");
    static const auto grab = uitest::ToolkitCall<GrabFn>("gdk_pixbuf_get_from_window");
    static const auto pixels = uitest::ToolkitCall<PixelsFn>("gdk_pixbuf_get_pixels");
    static const auto stride = uitest::ToolkitCall<IntFn>("gdk_pixbuf_get_rowstride");
    static const auto channels = uitest::ToolkitCall<IntFn>("gdk_pixbuf_get_n_channels");
    static const auto unref = uitest::ToolkitCall<UnrefFn>("g_object_unref");
    if (!root || !grab || !pixels || !stride || !channels || !unref || screenRect.IsEmpty())
        return wxImage();
    void* pixbuf = grab(root(), screenRect.x, screenRect.y, screenRect.width, screenRect.height);
    if (pixbuf == nullptr)
        return wxImage();
    // An RGB image without alpha: 3 bytes per pixel, filled in row order by the loop below.
    wxImage image(screenRect.width, screenRect.height);
    const unsigned char* from = pixels(pixbuf);
    // Rows may be padded, so each row starts at a multiple of the stride rather than of width
    // times channels. With 4 channels and a stride of 40, pixel (2,1) starts at byte 1*40+2*4 =
    // 48. Only the first three channel bytes are copied.
    const int rowBytes = stride(pixbuf);
    const int step = channels(pixbuf);
    unsigned char* to = image.GetData();
    for (int y = 0; y < screenRect.height; ++y) {
        for (int x = 0; x < screenRect.width; ++x) {
            const unsigned char* pixel = from + y * rowBytes + x * step;
            *to++ = pixel[0];
            *to++ = pixel[1];
            *to++ = pixel[2];
        }
    }
    // Released only after the copy, since from points into the pixbuf.
    unref(pixbuf);
    return image;
}

// Compares the RGB bytes only. An invalid image on either side, or differing sizes, gives false.
bool SamePixels(const wxImage& a, const wxImage& b) {
    return a.IsOk() && b.IsOk() && a.GetSize() == b.GetSize() &&
           std::equal(a.GetData(), a.GetData() + a.GetWidth() * a.GetHeight() * 3, b.GetData());
}

// One string per mapped window whose type hint is tooltip, in the order GTK lists them. Each
// string holds that window's labels joined together.
std::vector<std::string> ShownTooltipTexts() {
    std::vector<std::string> texts;
    const Gtk& gtk = Toolkit();
    if (!gtk.ok)
        return texts;
    GListNode* windows = gtk.listToplevels();
    for (GListNode* node = windows; node != nullptr; node = node->next) {
        if (!gtk.isMapped(node->data) || gtk.typeHint(node->data) != kTooltipTypeHint)
            continue;
        LabelWalk walk{&gtk, {}};
        gtk.forall(node->data, CollectLabels, &walk);
        texts.push_back(walk.text);
    }
    // Frees the list nodes; the windows they point to stay the toolkit's.
    gtk.listFree(windows);
    return texts;
}

std::vector<ShownWindow> ShownWindowsTopFirst() {
    std::vector<ShownWindow> shown;
    const Gtk& gtk = Toolkit();
    // A separate connection used for stacking and geometry queries, closed on every return path.
    Display* display = XOpenDisplay(nullptr);
    if (!gtk.ok || display == nullptr) {
        if (display)
            XCloseDisplay(display);
        return shown;
    }
    // The root's children come bottom first.
    Window root = 0, parent = 0;
    Window* children = nullptr;
    unsigned count = 0;
    std::vector<Window> stacking;
    // If the query fails, stacking stays empty.
    if (XQueryTree(display, DefaultRootWindow(display), &root, &parent, &children, &count)) {
        stacking.assign(children, children + count);
        XFree(children);
    }

    // Each window is paired with its position among the root's children, which is later used as
    // its sort key.
    std::vector<std::pair<std::ptrdiff_t, ShownWindow>> ranked;
    GListNode* windows = gtk.listToplevels();
    for (GListNode* node = windows; node != nullptr; node = node->next) {
        // Unmapped windows are read as having no GDK window, and like tooltips they are left out.
        void* gdkWindow = gtk.isMapped(node->data) ? gtk.widgetWindow(node->data) : nullptr;
        if (gdkWindow == nullptr || gtk.typeHint(node->data) == kTooltipTypeHint)
            continue;
        const Window xid = gtk.xidOf(gdkWindow);
        const auto at = std::find(stacking.begin(), stacking.end(), xid);
        LabelWalk walk{&gtk, {}};
        gtk.forall(node->data, CollectLabels, &walk);
        // Where the display put it: the toolkit does not tell wx where it placed its own dialogs.
        wxRect screen;
        XWindowAttributes attributes;
        Window child = 0;
        int x = 0, y = 0;
        // Translating the window's own origin (0,0) to the root gives its top-left in screen
        // coordinates. If either call fails, screen stays an empty wxRect.
        if (XGetWindowAttributes(display, xid, &attributes) &&
            XTranslateCoordinates(display, xid, DefaultRootWindow(display), 0, 0, &x, &y, &child))
            screen = wxRect(x, y, attributes.width, attributes.height);
        ranked.push_back({at - stacking.begin(), ShownWindow{node->data, walk.text, screen}});
    }
    gtk.listFree(windows);
    XCloseDisplay(display);
    // Larger index first: the root lists children bottom first, so a window at index 5 comes
    // before one at index 2.
    std::sort(ranked.begin(), ranked.end(),
              [](const auto& a, const auto& b) { return a.first > b.first; });
    for (auto& entry : ranked)
        shown.push_back(std::move(entry.second));
    return shown;
}

// Parks the pointer near the bottom-right corner of display 0 and pumps for 100 ms, so the later
// moves reach the target from outside it.
void HoverAt(const wxPoint& screenPoint) {
    wxUIActionSimulator pointer;
    const wxRect area = wxDisplay(0u).GetGeometry();
    // GetRight is x+width-1, so on a 1920-pixel-wide display the pointer goes to x = 1918.
    pointer.MouseMove(area.GetRight() - 1, area.GetBottom() - 1);
    PumpUntil([] { return false; }, 100);
    // Two steps inside, as a hand's movement gives the toolkit more than one motion event.
    pointer.MouseMove(screenPoint - wxPoint(2, 1));
    PumpUntil([] { return false; }, 30);
    pointer.MouseMove(screenPoint);
}

// Asks for the tooltip list again on every poll and needs an exact match with one tooltip's joined
// label text.
bool WaitForTooltip(const std::string& text, int timeoutMs) {
    return PumpUntil(
        [&] {
            for (const std::string& shown : ShownTooltipTexts()) {
                if (shown == text)
                    return true;
            }
            return false;
        },
        timeoutMs);
}

bool HoverUntilTooltip(const wxPoint& screenPoint, const std::string& text, int timeoutMs) {
    HoverAt(screenPoint);
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    wxUIActionSimulator pointer;
    // Each round waits up to one second. The deadline is checked only between rounds.
    for (int step = 1;; ++step) {
        if (WaitForTooltip(text, 1000))
            return true;
        if (std::chrono::steady_clock::now() > end)
            return false;
        // step%2 gives offsets 1,0,1,…, so each nudge moves the pointer one pixel from where it
        // rested and the toolkit gets a fresh motion event.
        pointer.MouseMove(screenPoint + wxPoint(step % 2, 0));
    }
}

bool WaitForNoTooltip(int timeoutMs) {
    // True as soon as a poll finds no mapped tooltip window.
    return PumpUntil([] { return ShownTooltipTexts().empty(); }, timeoutMs);
}

} // namespace screenprobe
