// Calls from a worker to the windows, carried over in batches: the worker queues each call and
// waits only when a batch is handed to the interface thread, which runs the batch's calls in the
// order they were queued. A listing of 10,000 rows then costs a few dozen crossings instead of one
// per row, and the interface thread is never held longer than one batch. The folder listing uses
// it.
#pragma once

#include "app/FolderListing.h"

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <exception>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

class CUiCallBatch {
  public:
    // Runs a call on the interface thread and returns once it has run (the blocking send).
    using Runner = std::function<void(const std::function<void()>&)>;
    // Queues a call for the interface thread and returns at once; calls posted this way and calls
    // given to the runner run in the order they were handed over.
    using Poster = std::function<void(std::function<void()>)>;
    static constexpr std::size_t kDefaultMaxCalls = 256;
    static constexpr std::chrono::milliseconds kDefaultMaxDelay{50};
    // Batches posted but not yet run; the worker waits before it gets further ahead.
    static constexpr int kMaxBatchesInFlight = 4;

    explicit CUiCallBatch(Runner runOnUi, std::size_t maxCalls = kDefaultMaxCalls,
                          std::chrono::milliseconds maxDelay = kDefaultMaxDelay);
    // With a poster, full batches are handed over without waiting for them (the worker goes on
    // reading while the window takes its rows); Flush still waits until everything has run.
    CUiCallBatch(Runner runOnUi, Poster post, std::size_t maxCalls = kDefaultMaxCalls,
                 std::chrono::milliseconds maxDelay = kDefaultMaxDelay);
    ~CUiCallBatch();
    CUiCallBatch(const CUiCallBatch&) = delete;
    CUiCallBatch& operator=(const CUiCallBatch&) = delete;

    // Queues the call; hands the batch over when it is full or its first call has waited long
    // enough.
    void Call(std::function<void()> call);
    // Hands over what is queued and waits until it, and every batch posted before, has run.
    // A call of a posted batch that threw on the interface thread is rethrown here (or by the
    // next Call that hands a batch over); the calls after it were dropped.
    void Flush();
    // For a worker that ends by an exception: drops the calls not handed over yet and waits
    // until the posted batches have run, so that nothing runs later against the worker's objects.
    void Abandon() noexcept;
    // For destructors of the batch's users: Flush, or Abandon when an exception thrown since
    // `uncaughtBefore` (std::uncaught_exceptions() when the user was made) is unwinding the
    // worker, or when the flush itself fails: a destructor has nobody left to tell.
    void EndOfScope(int uncaughtBefore) noexcept;
    std::size_t Crossings() const { return m_nCrossings; }
    // A call run on the interface thread after the calls of each batch (posted or flushed), e.g.
    // to bring a window in line with everything the batch added at once.
    void SetAfterEachBatch(std::function<void()> after) { m_afterEach = std::move(after); }

  private:
    struct InFlight {
        std::mutex mutex;
        std::condition_variable done;
        int count = 0;
        std::exception_ptr error; // the first call of a posted batch that threw
    };
    void HandOver();
    void WaitForPosted();
    void RethrowPostedError();

    Runner m_runOnUi;
    Poster m_post;
    std::function<void()> m_afterEach;
    std::shared_ptr<InFlight> m_pInFlight = std::make_shared<InFlight>();
    std::size_t m_nMaxCalls;
    std::chrono::milliseconds m_maxDelay;
    std::vector<std::function<void()>> m_Calls;
    std::chrono::steady_clock::time_point m_firstQueued;
    std::size_t m_nCrossings = 0;
    int m_nUncaught = std::uncaught_exceptions(); // at construction: tells unwinding apart
};

// A listing sink for a worker: every call is queued on a batch and made on the target on the
// interface thread, in order. Its calls carry their values with them, so a batch may be posted
// without waiting. Emptying the rows is handed over at once, so the grid no longer
// shows rows whose records the listing is about to free.
class CDeferredListingSink : public IListingSink {
  public:
    CDeferredListingSink(IListingSink& target, CUiCallBatch& batch);
    // The queued calls refer to this sink: as the tree sink's destructor.
    ~CDeferredListingSink() override;
    CDeferredListingSink(const CDeferredListingSink&) = delete;
    CDeferredListingSink& operator=(const CDeferredListingSink&) = delete;
    void ClearRows() override;
    void AddRow(CItemGridModel::Row row) override;
    void ShowProgress(bool show) override;
    void SetProgressRange(std::uint64_t lower, std::uint64_t upper) override;
    void SetProgressPos(std::uint64_t position) override;
    void SetCaption(const std::u16string& text) override;
    void AppendLog(const std::u16string& line) override;

  private:
    IListingSink& m_Target;
    CUiCallBatch& m_Batch;
    int m_nUncaught = std::uncaught_exceptions();
};
