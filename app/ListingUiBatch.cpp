/*
 * Carries a worker's window calls over to the interface thread in queued batches. Call queues each
 * call, and once the batch is full or its first call is old enough, HandOver posts it when a
 * poster was given; otherwise Flush runs it through the blocking runner. A shared in-flight record
 * counts the posted batches, keeps the first error any of them threw and wakes those who wait.
 * Each posted closure holds its own share of that record. Flush, Abandon and EndOfScope all wait
 * for the count to reach 0, so no posted call runs after the caller's objects are gone.
 * CDeferredListingSink turns each sink call into a queued closure that carries its own values.
 */
#include "app/ListingUiBatch.h"

#include <memory>
#include <utility>

// A maxCalls of 0 is taken as 1, so each call then makes a batch of its own.
CUiCallBatch::CUiCallBatch(Runner runOnUi, std::size_t maxCalls, std::chrono::milliseconds maxDelay)
    : m_runOnUi(std::move(runOnUi)), m_nMaxCalls(maxCalls == 0 ? 1 : maxCalls),
      m_maxDelay(maxDelay) {}

CUiCallBatch::CUiCallBatch(Runner runOnUi, Poster post, std::size_t maxCalls,
                           std::chrono::milliseconds maxDelay)
    : CUiCallBatch(std::move(runOnUi), maxCalls, maxDelay) {
    // Only a non-empty poster turns on posting; with an empty one, HandOver falls back to Flush.
    m_post = std::move(post);
}

CUiCallBatch::~CUiCallBatch() {
    EndOfScope(m_nUncaught);
}

void CUiCallBatch::EndOfScope(int uncaughtBefore) noexcept {
    // More exceptions in flight than when the user was made means the worker is unwinding, so the
    // queued calls are dropped, not run.
    if (std::uncaught_exceptions() > uncaughtBefore) {
        Abandon();
        return;
    }
    try {
        Flush();
    } catch (...) {
        // The function is noexcept, so a failing flush must not leave it; the remaining calls are
        // dropped instead.
        Abandon();
    }
}

void CUiCallBatch::Abandon() noexcept {
    m_Calls.clear();
    WaitForPosted();
}

void CUiCallBatch::WaitForPosted() {
    // The count drops only in a posted closure's end step, so this returns once every posted batch
    // has run or been skipped.
    std::unique_lock<std::mutex> lock(m_pInFlight->mutex);
    m_pInFlight->done.wait(lock, [this] { return m_pInFlight->count == 0; });
}

void CUiCallBatch::RethrowPostedError() {
    std::exception_ptr error;
    {
        std::lock_guard<std::mutex> lock(m_pInFlight->mutex);
        // The error is copied under the lock and thrown outside it, and it stays set, so each
        // later Flush or hand-over throws it again.
        error = m_pInFlight->error;
    }
    if (error)
        std::rethrow_exception(error);
}

void CUiCallBatch::Call(std::function<void()> call) {
    // The delay is measured from the first call of a batch, and it is checked only when a further
    // call comes in. With the defaults, a batch goes at 256 calls, or at the first call after 50
    // ms.
    if (m_Calls.empty())
        m_firstQueued = std::chrono::steady_clock::now();
    m_Calls.push_back(std::move(call));
    if (m_Calls.size() >= m_nMaxCalls ||
        std::chrono::steady_clock::now() - m_firstQueued >= m_maxDelay)
        HandOver();
}

void CUiCallBatch::HandOver() {
    if (!m_post) {
        // Without a poster, a full batch is run with the blocking send.
        Flush();
        return;
    }
    if (m_Calls.empty())
        return;
    {
        std::unique_lock<std::mutex> lock(m_pInFlight->mutex);
        // This holds the worker while four batches are posted and not yet run. After a posted
        // failure, the error is thrown here, before anything more is posted.
        m_pInFlight->done.wait(lock, [this] { return m_pInFlight->count < kMaxBatchesInFlight; });
        if (m_pInFlight->error) {
            lock.unlock();
            RethrowPostedError();
        }
        // The count is raised before posting, so a Flush that waits on it also covers this batch.
        ++m_pInFlight->count;
    }
    // The calls are shared, so copying the posted closure does not copy them. Swapping them out
    // leaves the queue empty for the next batch.
    auto calls = std::make_shared<std::vector<std::function<void()>>>();
    calls->swap(m_Calls);
    ++m_nCrossings;
    auto inFlight = m_pInFlight;
    auto ended = [inFlight](std::exception_ptr error) {
        std::lock_guard<std::mutex> lock(inFlight->mutex);
        if (error && !inFlight->error)
            inFlight->error = error;
        --inFlight->count;
        inFlight->done.notify_all();
    };
    try {
        // The after-call is copied at hand-over time, so a later SetAfterEachBatch does not change
        // what this batch runs.
        m_post([calls, after = m_afterEach, inFlight, ended] {
            // Once a call has failed, later batches would build on what it did not do: they are
            // dropped. The after-call still runs, to bring the window in line with what did run.
            bool failedBefore;
            {
                std::lock_guard<std::mutex> lock(inFlight->mutex);
                failedBefore = inFlight->error != nullptr;
            }
            std::exception_ptr error;
            try {
                if (!failedBefore) {
                    for (const auto& call : *calls)
                        call();
                }
            } catch (...) {
                error = std::current_exception();
            }
            // The after-call runs even when a call threw; its own error is kept only if none came
            // before it.
            try {
                if (after)
                    after();
            } catch (...) {
                if (!error)
                    error = std::current_exception();
            }
            ended(error);
        });
    } catch (...) {
        // If posting throws, the closure never runs, so the count is lowered here with no error
        // before the exception goes on.
        ended(nullptr);
        throw;
    }
}

void CUiCallBatch::Flush() {
    if (m_Calls.empty()) {
        // Nothing left to hand over, but batches posted earlier may not have run yet: their
        // calls refer to the caller's objects, which must outlive them.
        WaitForPosted();
        RethrowPostedError();
        return;
    }
    std::vector<std::function<void()>> calls;
    calls.swap(m_Calls);
    ++m_nCrossings;
    // Taking the calls by reference is sound only because the runner returns after they have run.
    // If one of them throws, it is not caught here, and the after-call is skipped.
    m_runOnUi([this, &calls] {
        bool failedBefore;
        {
            std::lock_guard<std::mutex> lock(m_pInFlight->mutex);
            failedBefore = m_pInFlight->error != nullptr;
        }
        if (!failedBefore) {
            for (const auto& call : calls)
                call();
        }
        if (m_afterEach)
            m_afterEach();
    });
    // The posted batches ran before these calls; one of them may have failed.
    RethrowPostedError();
}

CDeferredListingSink::CDeferredListingSink(IListingSink& target, CUiCallBatch& batch)
    : m_Target(target), m_Batch(batch) {}

CDeferredListingSink::~CDeferredListingSink() {
    // The queued closures capture this sink, so they are flushed or dropped before it goes.
    m_Batch.EndOfScope(m_nUncaught);
}

void CDeferredListingSink::ClearRows() {
    m_Batch.Call([this] { m_Target.ClearRows(); });
    // The flush waits until the grid is empty before the listing goes on.
    m_Batch.Flush();
}

void CDeferredListingSink::AddRow(CItemGridModel::Row row) {
    // The row moves into the queued call; the call runs once.
    auto shared = std::make_shared<CItemGridModel::Row>(std::move(row));
    m_Batch.Call([this, shared] { m_Target.AddRow(std::move(*shared)); });
}

void CDeferredListingSink::ShowProgress(bool show) {
    m_Batch.Call([this, show] { m_Target.ShowProgress(show); });
}

void CDeferredListingSink::SetProgressRange(std::uint64_t lower, std::uint64_t upper) {
    m_Batch.Call([this, lower, upper] { m_Target.SetProgressRange(lower, upper); });
}

void CDeferredListingSink::SetProgressPos(std::uint64_t position) {
    m_Batch.Call([this, position] { m_Target.SetProgressPos(position); });
}

void CDeferredListingSink::SetCaption(const std::u16string& text) {
    // The text is copied into the closure, so the caller's string may go before the call runs.
    m_Batch.Call([this, text] { m_Target.SetCaption(text); });
}

void CDeferredListingSink::AppendLog(const std::u16string& line) {
    m_Batch.Call([this, line] { m_Target.AppendLog(line); });
}
