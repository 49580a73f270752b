// The one way from a worker thread to the windows: the "blocking send". The call is run on the
// interface thread and the worker waits until it has returned, so the order of a worker's
// changes is kept and the frame's text members are never overwritten while in use.
//
// The window layer says how a call reaches its interface thread (SetUiThreadHooks); until it has,
// as in headless tests and tools, every call runs at once on the caller's thread.
#pragma once

#include <functional>

namespace qolm {

struct UiThreadHooks {
    // Queues `call` for the interface thread's event loop and returns at once; false when no loop
    // takes calls (the caller then runs it itself).
    std::function<bool(std::function<void()> call)> post;
    // True on the interface thread.
    std::function<bool()> isUiThread;
};

// Set once at start-up, before any worker runs.
void SetUiThreadHooks(UiThreadHooks hooks);

// Runs `call` on the interface thread and returns when it has run. Called on the interface
// thread itself, it runs `call` at once. Without a running event loop it also runs `call` at
// once, on the caller's thread.
void RunOnUiThread(const std::function<void()>& call);

// Queues `call` for the interface thread and returns without waiting. Posted calls and blocking
// sends run in the order they were made. Without a running event loop it runs `call` at once.
void PostToUiThread(std::function<void()> call);

// Without hooks: the thread that started the program.
bool IsUiThread();

} // namespace qolm
