#include "app/UiDispatch.h"

#include <condition_variable>
#include <exception>
#include <memory>
#include <mutex>
#include <thread>

namespace qolm {

namespace {

struct PendingCall {
    std::mutex mutex;
    std::condition_variable done;
    bool finished = false;
    std::exception_ptr error;
};

UiThreadHooks& Hooks() {
    static UiThreadHooks hooks;
    return hooks;
}

// Static initialisation runs on the thread that starts the program.
const std::thread::id g_startThread = std::this_thread::get_id();

} // namespace

void SetUiThreadHooks(UiThreadHooks hooks) {
    Hooks() = std::move(hooks);
}

bool IsUiThread() {
    const UiThreadHooks& hooks = Hooks();
    return hooks.isUiThread ? hooks.isUiThread() : std::this_thread::get_id() == g_startThread;
}

void PostToUiThread(std::function<void()> call) {
    const UiThreadHooks& hooks = Hooks();
    if (!hooks.post || !hooks.post(call))
        call();
}

void RunOnUiThread(const std::function<void()>& call) {
    const UiThreadHooks& hooks = Hooks();
    if (!hooks.post || IsUiThread()) {
        call();
        return;
    }
    // Shared with the queued call: it outlives this frame only if the application drops the
    // queue while the worker is still waiting, which ends the process anyway.
    auto pending = std::make_shared<PendingCall>();
    const bool queued = hooks.post([pending, &call]() {
        try {
            call();
        } catch (...) {
            pending->error = std::current_exception();
        }
        std::lock_guard<std::mutex> lock(pending->mutex);
        pending->finished = true;
        pending->done.notify_all();
    });
    if (!queued) {
        call();
        return;
    }
    std::unique_lock<std::mutex> lock(pending->mutex);
    pending->done.wait(lock, [&pending] { return pending->finished; });
    if (pending->error)
        std::rethrow_exception(pending->error);
}

} // namespace qolm
