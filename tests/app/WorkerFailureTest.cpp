// Workers that end by an exception: the job still ends, and nothing they handed to the interface
// thread runs later against objects of theirs that are gone.
#include "app/JobRunner.h"
#include "app/ListingUiBatch.h"

#include "tests/app/RecordingListingSink.h"

#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <new>
#include <stdexcept>
#include <thread>

using namespace std::chrono_literals;

namespace {

// Stands in for the interface thread: runs posted calls in order, a little later, and runs a
// blocking call after every call posted before it.
class CFakeUiThread {
  public:
    CFakeUiThread() : m_Thread([this] { Loop(); }) {}
    ~CFakeUiThread() {
        Post(nullptr);
        m_Thread.join();
    }
    void Post(std::function<void()> call) {
        std::lock_guard<std::mutex> lock(m_Mutex);
        m_Queue.push_back(std::move(call));
        m_Wake.notify_all();
    }
    void Run(const std::function<void()>& call) {
        std::mutex mutex;
        std::condition_variable done;
        bool finished = false;
        std::exception_ptr error;
        Post([&] {
            try {
                call();
            } catch (...) {
                error = std::current_exception();
            }
            std::lock_guard<std::mutex> lock(mutex);
            finished = true;
            done.notify_all();
        });
        std::unique_lock<std::mutex> lock(mutex);
        done.wait(lock, [&] { return finished; });
        if (error)
            std::rethrow_exception(error);
    }
    CUiCallBatch::Runner Runner() {
        return [this](const std::function<void()>& call) { Run(call); };
    }
    CUiCallBatch::Poster Poster() {
        return [this](std::function<void()> call) { Post(std::move(call)); };
    }

  private:
    void Loop() {
        for (;;) {
            std::function<void()> call;
            {
                std::unique_lock<std::mutex> lock(m_Mutex);
                m_Wake.wait(lock, [this] { return !m_Queue.empty(); });
                call = std::move(m_Queue.front());
                m_Queue.pop_front();
            }
            if (!call)
                return;
            std::this_thread::sleep_for(2ms); // the window is busy: batches stay in flight
            call();
        }
    }
    std::mutex m_Mutex;
    std::condition_variable m_Wake;
    std::deque<std::function<void()>> m_Queue;
    std::thread m_Thread;
};

// Records the rows, and every call that arrives once the worker's sink is gone.
class CWatchedSink : public CRecordingListingSink {
  public:
    std::atomic<bool> sinkGone{false};
    std::atomic<int> lateCalls{0};
    int throwAtRow = -1; // AddRow throws std::bad_alloc when this many rows are in
    void AddRow(CItemGridModel::Row row) override {
        if (sinkGone)
            ++lateCalls;
        if (static_cast<int>(rows.size()) == throwAtRow)
            throw std::bad_alloc();
        CRecordingListingSink::AddRow(std::move(row));
    }
};

// Declared between the batch and the sink, it goes right after the sink.
struct CGoneMarker {
    std::atomic<bool>& gone;
    ~CGoneMarker() { gone = true; }
};

CItemGridModel::Row RowWithSubject(int i) {
    CItemGridModel::Row row;
    row.cells[5].text = Utf8ToUtf16("row " + std::to_string(i));
    return row;
}

TEST(WorkerFailureTest, AWorkerEndedByAnyExceptionClearsTheFlag) {
    const std::function<void()> throwers[] = {
        [] { throw std::bad_alloc(); },
        [] { throw std::runtime_error("read failed"); },
        [] { throw 42; },
    };
    for (const auto& thrower : throwers) {
        CJobRunner jobs;
        jobs.SetRunning(1);
        ASSERT_TRUE(jobs.StartWorker(thrower));
        ASSERT_TRUE(jobs.WaitUntilIdle(5s));
        EXPECT_EQ(jobs.IsRunning(), 0);
        EXPECT_TRUE(jobs.MayStartJob());
    }
}

TEST(WorkerFailureTest, AListingThatThrowsLeavesNoCallToRunAfterItsSinkIsGone) {
    CWatchedSink target;
    {
        CFakeUiThread ui;
        bool thrown = false;
        try {
            CUiCallBatch batch(ui.Runner(), ui.Poster(), 16, std::chrono::hours(1));
            CGoneMarker marker{target.sinkGone};
            CDeferredListingSink sink(target, batch);
            // Four full batches posted and still in flight, ten rows queued.
            for (int i = 0; i < 74; ++i)
                sink.AddRow(RowWithSubject(i));
            throw std::bad_alloc(); // the listing runs out of memory
        } catch (const std::bad_alloc&) {
            thrown = true;
        }
        EXPECT_TRUE(thrown);
    } // the fake interface thread has run everything it was given
    EXPECT_EQ(target.lateCalls.load(), 0);
    // What was handed over arrived whole and in order; what was still queued was dropped.
    EXPECT_EQ(target.rows.size() % 16, 0u);
    EXPECT_LE(target.rows.size(), 64u);
    for (std::size_t i = 0; i < target.rows.size(); ++i)
        EXPECT_EQ(target.Cell(i, 5), "row " + std::to_string(i));
}

TEST(WorkerFailureTest, ACallThatThrowsOnTheInterfaceThreadEndsTheWorkerAndLaterBatchesAreDropped) {
    // The call fails in a posted batch, in the final flush, or in a flush of a batch without
    // a poster.
    struct Case {
        int throwAtRow;
        int rows;
        bool posted;
    };
    const Case cases[] = {{20, 200, true}, {195, 200, true}, {20, 200, false}};
    for (const Case& c : cases) {
        CWatchedSink target;
        target.throwAtRow = c.throwAtRow;
        CFakeUiThread ui;
        bool thrown = false;
        try {
            CUiCallBatch batch =
                c.posted ? CUiCallBatch(ui.Runner(), ui.Poster(), 16, std::chrono::hours(1))
                         : CUiCallBatch(ui.Runner(), 16, std::chrono::hours(1));
            CDeferredListingSink sink(target, batch);
            for (int i = 0; i < c.rows; ++i)
                sink.AddRow(RowWithSubject(i));
            batch.Flush();
        } catch (const std::bad_alloc&) {
            thrown = true;
        }
        EXPECT_TRUE(thrown) << c.throwAtRow;
        EXPECT_EQ(target.rows.size(), static_cast<std::size_t>(c.throwAtRow)) << c.throwAtRow;
        EXPECT_EQ(target.lateCalls.load(), 0);
    }
}

} // namespace
