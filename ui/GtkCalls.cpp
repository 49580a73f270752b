/*
 * Resolves GTK, GLib and WebKitGTK entry points at run time with dlsym, gathering them into the
 * GtkDialogCalls and WebKitCalls tables. Each table is built once, on its first use, by a
 * function-local static, and every later caller shares the same pointers. Any symbol not found
 * leaves its field null, so callers must test a pointer before calling it. Only
 * webkit_web_context_get_default is looked up with RTLD_NEXT, which passes over a definition in
 * the calling object and finds the next library's one.
 */
#include "ui/GtkCalls.h"

#include <dlfcn.h>

namespace qolm {

namespace {

// `function` as the entry point `name`, looked up in `handle` (RTLD_DEFAULT: in every library
// loaded; RTLD_NEXT: in those after the program); null when there is none.
template <typename Fn> void Find(Fn& function, void* handle, const char* name) {
    // Fn is deduced from the field passed in, so each pointer takes its field's own signature
    // without naming it here.
    function = reinterpret_cast<Fn>(dlsym(handle, name));
}

GtkDialogCalls LookUpGtkDialog() {
    GtkDialogCalls calls;
    // Each lookup is independent: an absent symbol nulls only its own field.
    Find(calls.response, RTLD_DEFAULT, "gtk_dialog_response");
    Find(calls.hide, RTLD_DEFAULT, "gtk_widget_hide");
    return calls;
}

WebKitCalls LookUpWebKit() {
    WebKitCalls calls;
    // RTLD_NEXT searches the libraries loaded after this object, skipping any definition of the
    // same name in the program itself.
    Find(calls.defaultContext, RTLD_NEXT, "webkit_web_context_get_default");
    Find(calls.contextType, RTLD_DEFAULT, "webkit_web_context_get_type");
    Find(calls.objectNew, RTLD_DEFAULT, "g_object_new");
    Find(calls.newEphemeralDataManager, RTLD_DEFAULT, "webkit_website_data_manager_new_ephemeral");
    Find(calls.pressureNew, RTLD_DEFAULT, "webkit_memory_pressure_settings_new");
    Find(calls.pressureFree, RTLD_DEFAULT, "webkit_memory_pressure_settings_free");
    Find(calls.pressureLimit, RTLD_DEFAULT, "webkit_memory_pressure_settings_set_memory_limit");
    Find(calls.pressureConservative, RTLD_DEFAULT,
         "webkit_memory_pressure_settings_set_conservative_threshold");
    Find(calls.pressureStrict, RTLD_DEFAULT,
         "webkit_memory_pressure_settings_set_strict_threshold");
    Find(calls.pressureKill, RTLD_DEFAULT, "webkit_memory_pressure_settings_set_kill_threshold");
    Find(calls.pressurePoll, RTLD_DEFAULT, "webkit_memory_pressure_settings_set_poll_interval");
    Find(calls.terminateWebProcess, RTLD_DEFAULT, "webkit_web_view_terminate_web_process");
    Find(calls.signalConnect, RTLD_DEFAULT, "g_signal_connect_data");
    Find(calls.signalDisconnect, RTLD_DEFAULT, "g_signal_handler_disconnect");
    Find(calls.setCacheModel, RTLD_DEFAULT, "webkit_web_context_set_cache_model");
    Find(calls.registerScheme, RTLD_DEFAULT, "webkit_web_context_register_uri_scheme");
    Find(calls.securityManager, RTLD_DEFAULT, "webkit_web_context_get_security_manager");
    Find(calls.displayIsolated, RTLD_DEFAULT,
         "webkit_security_manager_register_uri_scheme_as_display_isolated");
    Find(calls.viewContext, RTLD_DEFAULT, "webkit_web_view_get_context");
    Find(calls.dataManager, RTLD_DEFAULT, "webkit_web_context_get_website_data_manager");
    Find(calls.isEphemeral, RTLD_DEFAULT, "webkit_website_data_manager_is_ephemeral");
    Find(calls.settings, RTLD_DEFAULT, "webkit_web_view_get_settings");
    Find(calls.setScripts, RTLD_DEFAULT, "webkit_settings_set_enable_javascript");
    Find(calls.loadUri, RTLD_DEFAULT, "webkit_web_view_load_uri");
    Find(calls.requestUri, RTLD_DEFAULT, "webkit_uri_scheme_request_get_uri");
    Find(calls.requestView, RTLD_DEFAULT, "webkit_uri_scheme_request_get_web_view");
    Find(calls.finish, RTLD_DEFAULT, "webkit_uri_scheme_request_finish");
    Find(calls.finishError, RTLD_DEFAULT, "webkit_uri_scheme_request_finish_error");
    Find(calls.bytesNew, RTLD_DEFAULT, "g_bytes_new_with_free_func");
    Find(calls.bytesUnref, RTLD_DEFAULT, "g_bytes_unref");
    Find(calls.bytesSize, RTLD_DEFAULT, "g_bytes_get_size");
    Find(calls.streamFromBytes, RTLD_DEFAULT, "g_memory_input_stream_new_from_bytes");
    Find(calls.objectUnref, RTLD_DEFAULT, "g_object_unref");
    Find(calls.weakRef, RTLD_DEFAULT, "g_object_weak_ref");
    Find(calls.ioErrorQuark, RTLD_DEFAULT, "g_io_error_quark");
    Find(calls.errorNew, RTLD_DEFAULT, "g_error_new_literal");
    Find(calls.errorFree, RTLD_DEFAULT, "g_error_free");
    return calls;
}

} // namespace

const GtkDialogCalls& GtkDialog() {
    // A function-local static is initialised once even under concurrent first calls. Libraries
    // loaded after this first call are not searched again.
    static const GtkDialogCalls calls = LookUpGtkDialog();
    return calls;
}

const WebKitCalls& WebKit() {
    // Built on first call like GtkDialog; the WebKit symbols are looked up only once, so a library
    // loaded later does not fill null entries.
    static const WebKitCalls calls = LookUpWebKit();
    return calls;
}

} // namespace qolm
