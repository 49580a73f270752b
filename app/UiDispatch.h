// The one way from a worker thread to the windows: the "blocking send". The call is run on the
// interface thread and the worker waits until it has returned, so the order of a worker's
// changes is kept and the frame's text members are never overwritten while in use.
#pragma once

#include <functional>

namespace qolm {

// Runs `call` on the interface thread and returns when it has run. Called on the interface
// thread itself, it runs `call` at once. Without a running application (headless tests) it
// also runs `call` at once, on the caller's thread.
void RunOnUiThread(const std::function<void()>& call);

bool IsUiThread();

} // namespace qolm
