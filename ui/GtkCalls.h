// The C entry points of GTK, WebKitGTK and GLib that the windows call where wx has no call of its
// own. They are looked up at run time in the libraries that wx has loaded, so the build needs none
// of their development headers, and the web view's library is the one wx uses. This is the one
// place of the program that looks symbols up: a call of the toolkit below wx is added here.
//
// An entry point that cannot be found is null: each caller says what it does without it.
#pragma once

#include <cstddef>
#include <cstdint>

namespace qolm {

// GtkDialog: what ends a toolkit message box that runs a loop of its own, which wx cannot end.
struct GtkDialogCalls {
    void (*response)(void* dialog, int responseId) = nullptr; // gtk_dialog_response
    void (*hide)(void* widget) = nullptr;                     // gtk_widget_hide
};
constexpr int kGtkResponseCancel = -6; // GTK_RESPONSE_CANCEL

const GtkDialogCalls& GtkDialog();

// The preview's web view: its context, its settings and the program's URI scheme (WebKitGTK),
// and the byte buffers, streams and errors that the scheme hands to WebKit (GLib). Pointers are
// the toolkit's objects (WebKitWebView, WebKitWebContext, GBytes, GError ...).
struct WebKitCalls {
    // WebKit's own default context entry point, the one after the program's: the program
    // defines an entry point of this name itself (ui/WebPageScheme.cpp).
    void* (*defaultContext)() = nullptr;

    // The context is made as an object with its properties (GObject), as its memory ceiling can
    // be given only when it is made.
    unsigned long (*contextType)() = nullptr;
    void* (*objectNew)(unsigned long, const char*, ...) = nullptr;
    void* (*newEphemeralDataManager)() = nullptr;
    // WebKitMemoryPressureSettings: a limit in megabytes, thresholds as fractions of it, the
    // interval in seconds.
    void* (*pressureNew)() = nullptr;
    void (*pressureFree)(void*) = nullptr;
    void (*pressureLimit)(void*, unsigned) = nullptr;
    void (*pressureConservative)(void*, double) = nullptr;
    void (*pressureStrict)(void*, double) = nullptr;
    void (*pressureKill)(void*, double) = nullptr;
    void (*pressurePoll)(void*, double) = nullptr;
    // Ends the view's web process; the view then says so through "web-process-terminated".
    void (*terminateWebProcess)(void*) = nullptr;
    unsigned long (*signalConnect)(void*, const char*, void (*)(), void*, void (*)(void*, void*),
                                   int) = nullptr;
    void (*signalDisconnect)(void*, unsigned long) = nullptr;
    void (*setCacheModel)(void*, int) = nullptr;
    void (*registerScheme)(void*, const char*, void (*)(void*, void*), void*,
                           void (*)(void*)) = nullptr;
    void* (*securityManager)(void*) = nullptr;
    void (*displayIsolated)(void*, const char*) = nullptr;
    void* (*viewContext)(void*) = nullptr;
    void* (*dataManager)(void*) = nullptr;
    int (*isEphemeral)(void*) = nullptr;
    void* (*settings)(void*) = nullptr;
    void (*setScripts)(void*, int) = nullptr;
    void (*loadUri)(void*, const char*) = nullptr;
    const char* (*requestUri)(void*) = nullptr;
    void* (*requestView)(void*) = nullptr;
    void (*finish)(void*, void*, std::int64_t, const char*) = nullptr;
    void (*finishError)(void*, void*) = nullptr;
    // GLib
    void* (*bytesNew)(const void*, std::size_t, void (*)(void*), void*) = nullptr;
    void (*bytesUnref)(void*) = nullptr;
    std::size_t (*bytesSize)(void*) = nullptr;
    void* (*streamFromBytes)(void*) = nullptr;
    void (*objectUnref)(void*) = nullptr;
    void (*weakRef)(void*, void (*)(void*, void*), void*) = nullptr;
    std::uint32_t (*ioErrorQuark)() = nullptr;
    void* (*errorNew)(std::uint32_t, int, const char*) = nullptr;
    void (*errorFree)(void*) = nullptr;

    // Every entry point that the program's scheme and context need was found (the settings'
    // are looked at where they are used).
    bool Ok() const {
        return defaultContext && contextType && objectNew && newEphemeralDataManager &&
               pressureNew && pressureFree && pressureLimit && pressureConservative &&
               pressureStrict && pressureKill && pressurePoll && terminateWebProcess &&
               signalConnect && signalDisconnect && setCacheModel && registerScheme &&
               securityManager && displayIsolated && viewContext && dataManager && isEphemeral &&
               loadUri && requestUri && requestView && finish && finishError && bytesNew &&
               bytesUnref && bytesSize && streamFromBytes && objectUnref && weakRef &&
               ioErrorQuark && errorNew && errorFree;
    }
};

const WebKitCalls& WebKit();

} // namespace qolm
