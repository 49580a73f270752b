#include "app/UiDispatch.h"

#include <wx/app.h>
#include <wx/thread.h>

#include <condition_variable>
#include <exception>
#include <memory>
#include <mutex>

namespace qolm {

namespace {

struct PendingCall {
    std::mutex mutex;
    std::condition_variable done;
    bool finished = false;
    std::exception_ptr error;
};

} // namespace

bool IsUiThread() {
    return wxThread::IsMain();
}

void RunOnUiThread(const std::function<void()>& call) {
    if (IsUiThread() || wxTheApp == nullptr) {
        call();
        return;
    }
    // Shared with the queued call: it outlives this frame only if the application drops the
    // queue while the worker is still waiting, which ends the process anyway.
    auto pending = std::make_shared<PendingCall>();
    wxTheApp->CallAfter([pending, &call]() {
        try {
            call();
        } catch (...) {
            pending->error = std::current_exception();
        }
        std::lock_guard<std::mutex> lock(pending->mutex);
        pending->finished = true;
        pending->done.notify_all();
    });
    std::unique_lock<std::mutex> lock(pending->mutex);
    pending->done.wait(lock, [&pending] { return pending->finished; });
    if (pending->error)
        std::rethrow_exception(pending->error);
}

} // namespace qolm
