#include "ui/WebPageScheme.h"

#include "ui/GtkCalls.h"

#include <map>
#include <memory>
#include <utility>
#include <vector>

namespace qolm {

namespace {

// What the scheme serves to one web view: the page it was given last and that page's parts.
struct ServedPage {
    std::uint64_t serial = 0;
    void* html = nullptr;                             // GBytes
    std::vector<std::pair<std::string, void*>> parts; // type, GBytes
    ServedPage() = default;
    ServedPage(const ServedPage&) = delete;
    ServedPage& operator=(const ServedPage&) = delete;
    ~ServedPage() {
        if (html)
            WebKit().bytesUnref(html);
        for (auto& part : parts)
            WebKit().bytesUnref(part.second);
    }
};

// By web view (a WebKitWebView): a view is in it from the first page it is given until it is
// finalized, with no page while it shows something else. Interface thread only, as WebKit's
// requests are.
std::map<void*, std::unique_ptr<ServedPage>>& Served() {
    static std::map<void*, std::unique_ptr<ServedPage>> served;
    return served;
}

void OnViewFinalized(void*, void* view) {
    Served().erase(view);
}

// Bytes that WebKit reads from a string of ours, which they take over: nothing is copied.
void* BytesOf(std::string text) {
    auto* owned = new std::string(std::move(text));
    return WebKit().bytesNew(
        owned->data(), owned->size(),
        [](void* string) { delete static_cast<std::string*>(string); }, owned);
}

void Refuse(void* request) {
    void* error = WebKit().errorNew(WebKit().ioErrorQuark(), 1 /* G_IO_ERROR_NOT_FOUND */,
                                    "Not part of the page.");
    WebKit().finishError(request, error);
    WebKit().errorFree(error);
}

// Answers a request of the scheme from the page last given to the web view that asks, and from
// nothing else: another view's page, an earlier page of the same view and an address that is not
// one of the page's get nothing.
void OnSchemeRequest(void* request, void*) {
    const WebKitCalls& api = WebKit();
    const char* uri = api.requestUri(request);
    const auto found = Served().find(api.requestView(request));
    const ServedPage* page = found == Served().end() ? nullptr : found->second.get();
    CMessagePageAddress address;
    void* bytes = nullptr;
    const char* type = nullptr;
    if (page != nullptr && uri != nullptr && ReadMessagePageUrl(uri, address) &&
        address.serial == page->serial) {
        if (!address.isPart) {
            bytes = page->html;
            type = "text/html";
        } else if (address.index < page->parts.size()) {
            bytes = page->parts[address.index].second;
            type = page->parts[address.index].first.c_str();
        }
    }
    if (bytes == nullptr) {
        Refuse(request);
        return;
    }
    // The stream holds the bytes for as long as WebKit reads them, whatever becomes of the page.
    void* stream = api.streamFromBytes(bytes);
    api.finish(request, stream, static_cast<std::int64_t>(api.bytesSize(bytes)), type);
    api.objectUnref(stream);
}

} // namespace

// The one web context of the process, made at the first call: its website data (cookies, caches,
// storage, HSTS) are kept in memory and go with the process, pages are not cached for going back,
// its web processes live under a memory ceiling, and the scheme is registered, to be shown only by
// pages of its own.
void* PreviewWebContext() {
    static void* context = nullptr;
    static bool making = false;
    const WebKitCalls& api = WebKit();
    if (context == nullptr && !making && api.Ok()) {
        making = true;
        // WebKit releases caches from half the ceiling on, urgently from three quarters, and ends
        // the process past the ceiling; the context copies the settings.
        void* pressure = api.pressureNew();
        api.pressureLimit(pressure, kWebProcessMemoryLimitMb);
        api.pressureKill(pressure, 1.0); // each above the one set after it: WebKit checks
        api.pressureStrict(pressure, 0.75);
        api.pressureConservative(pressure, 0.5);
        // Each measure reads the process's whole memory map: not more often than this.
        api.pressurePoll(pressure, 2.0);
        void* data = api.newEphemeralDataManager();
        context =
            api.objectNew(api.contextType(), "website-data-manager", data,
                          "memory-pressure-settings", pressure, static_cast<const char*>(nullptr));
        api.objectUnref(data);
        api.pressureFree(pressure);
        api.setCacheModel(context, 0 /* WEBKIT_CACHE_MODEL_DOCUMENT_VIEWER */);
        api.registerScheme(context, kMessagePageScheme, OnSchemeRequest, nullptr, nullptr);
        api.displayIsolated(api.securityManager(context), kMessagePageScheme);
        making = false;
    }
    return context;
}

void ServeMessagePage(void* view, CBuiltMessagePage page) {
    const WebKitCalls& api = WebKit();
    auto served = std::make_unique<ServedPage>();
    served->serial = page.serial;
    served->html = BytesOf(std::move(page.html));
    served->parts.reserve(page.parts.size());
    for (CBuiltMessagePage::Part& part : page.parts)
        served->parts.emplace_back(std::move(part.contentType), BytesOf(std::move(part.data)));
    auto& all = Served();
    if (all.find(view) == all.end())
        api.weakRef(view, OnViewFinalized, nullptr); // the view's entry goes with the view
    all[view] = std::move(served);
    api.loadUri(view, MessagePageUrl(page.serial).c_str());
}

void ForgetServedPage(void* view) {
    const auto found = Served().find(view);
    if (found != Served().end())
        found->second.reset();
}

} // namespace qolm

// wx 3.2 makes its web view with webkit_web_view_new(), which takes WebKit's default web context,
// and has no other way; WebKit has no way to give its default context a memory ceiling or to make
// it keep its website data off the disk. This definition takes the place of WebKit's own (an
// executable's symbols come first, and the build exports it), for the toolkit and for WebKit
// itself, whose web view calls it through its symbol table too: every web view of the process is
// made with the one context above. It stands in the file whose functions the browser calls, so
// that every program linking the browser links it too.
extern "C" __attribute__((visibility("default"))) void* webkit_web_context_get_default(void) {
    if (void* context = qolm::PreviewWebContext())
        return context;
    return qolm::WebKit().defaultContext ? qolm::WebKit().defaultContext() : nullptr;
}
