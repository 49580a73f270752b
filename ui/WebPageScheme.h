// The preview's web context and the program's own address scheme ("quillmorn:"), through which a
// message's page, and the parts it refers to, reach the web view from memory: each part is held
// once however often the page refers to it, and the page is read by the web view from its bytes
// as they are, not copied on the interface thread.
//
// The scheme is registered once per process on the one web context that every web view of the
// process shares; its handler answers a request only from the page last given to the web view
// that asks, so a page reaches its own parts alone, and nothing is left behind when a view goes.
// That context keeps no website data on disk, caches no pages for going back, and gives its web
// processes a memory ceiling. The toolkit is reached through ui/GtkCalls.h; views and contexts
// are its objects (WebKitWebView, WebKitWebContext) as plain pointers. Interface thread only.
#pragma once

#include "app/MessagePageBuilder.h"

namespace qolm {

// The memory ceiling of a web process, in megabytes: WebKit releases what it can from half of
// it on, and the process is ended past it.
inline constexpr unsigned kWebProcessMemoryLimitMb = 640;

// The one web context of the process, made at the first call; null without WebKit.
void* PreviewWebContext();

// Hands a page and its parts to the web view and loads it at MessagePageUrl(page.serial); until
// the view is given another page (or goes), the scheme serves them to it alone. WebKit's entry
// points must have been found (WebKit().Ok()).
void ServeMessagePage(void* view, CBuiltMessagePage page);
// Drops what the scheme serves to the web view: it shows something else now.
void ForgetServedPage(void* view);

} // namespace qolm
