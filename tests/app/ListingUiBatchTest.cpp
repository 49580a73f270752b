#include "app/ListingUiBatch.h"

#include "tests/app/RecordingListingSink.h"

#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

namespace {

// Runs each batch at once and counts the crossings, like the blocking send would.
struct CountingRunner {
    int crossings = 0;
    CUiCallBatch::Runner Runner() {
        return [this](const std::function<void()>& call) {
            ++crossings;
            call();
        };
    }
};

TEST(ListingUiBatchTest, CallsRunInOrderOnceTheBatchIsFullOrFlushed) {
    CountingRunner runner;
    std::vector<int> order;
    {
        CUiCallBatch batch(runner.Runner(), 3, std::chrono::hours(1));
        for (int i = 0; i < 7; ++i)
            batch.Call([&order, i] { order.push_back(i); });
        EXPECT_EQ(order, (std::vector<int>{0, 1, 2, 3, 4, 5}));
        EXPECT_EQ(runner.crossings, 2);
    } // the rest goes over when the batch ends
    EXPECT_EQ(order, (std::vector<int>{0, 1, 2, 3, 4, 5, 6}));
    EXPECT_EQ(runner.crossings, 3);
}

TEST(ListingUiBatchTest, AWaitingCallGoesOverWithTheNextOneAfterTheDelay) {
    CountingRunner runner;
    CUiCallBatch batch(runner.Runner(), 1000, std::chrono::milliseconds(5));
    int runs = 0;
    batch.Call([&runs] { ++runs; });
    EXPECT_EQ(runs, 0);
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
    batch.Call([&runs] { ++runs; });
    EXPECT_EQ(runs, 2);
}

TEST(ListingUiBatchTest, PostedBatchesRunInOrderAndFlushWaitsForThem) {
    // The interface thread's queue: posted batches wait there; a blocking call runs after them.
    std::vector<std::function<void()>> queue;
    auto drain = [&queue] {
        for (std::size_t i = 0; i < queue.size(); ++i)
            queue[i]();
        queue.clear();
    };
    std::vector<int> order;
    int blocking = 0;
    CUiCallBatch batch(
        [&](const std::function<void()>& call) {
            ++blocking;
            drain();
            call();
        },
        [&](std::function<void()> call) { queue.push_back(std::move(call)); }, 2,
        std::chrono::hours(1));
    for (int i = 0; i < 7; ++i)
        batch.Call([&order, i] { order.push_back(i); });
    EXPECT_TRUE(order.empty()); // handed over, not waited for
    EXPECT_EQ(queue.size(), 3u);
    batch.Flush();
    EXPECT_EQ(order, (std::vector<int>{0, 1, 2, 3, 4, 5, 6}));
    EXPECT_EQ(blocking, 1);
    EXPECT_EQ(batch.Crossings(), 4u);
}

TEST(ListingUiBatchTest, TheAfterCallEndsEveryPostedAndFlushedBatch) {
    // -1 marks the after call: it follows the last call of each batch, posted or flushed, and
    // never runs for a flush that had nothing to hand over.
    std::vector<std::function<void()>> queue;
    std::vector<int> order;
    CUiCallBatch batch(
        [&](const std::function<void()>& call) {
            for (const auto& posted : queue)
                posted();
            queue.clear();
            call();
        },
        [&](std::function<void()> call) { queue.push_back(std::move(call)); }, 2,
        std::chrono::hours(1));
    batch.SetAfterEachBatch([&order] { order.push_back(-1); });
    for (int i = 0; i < 5; ++i)
        batch.Call([&order, i] { order.push_back(i); });
    batch.Flush();
    batch.Flush();
    EXPECT_EQ(order, (std::vector<int>{0, 1, -1, 2, 3, -1, 4, -1}));
}

TEST(ListingUiBatchTest, FlushWaitsForPostedBatchesAlsoWhenNothingIsLeftToHandOver) {
    // The interface thread stands in as a thread that runs posted calls a little later.
    std::vector<std::thread> threads;
    std::atomic<int> ran{0};
    {
        CUiCallBatch batch([](const std::function<void()>& call) { call(); },
                           [&threads](std::function<void()> call) {
                               threads.emplace_back([call] {
                                   std::this_thread::sleep_for(std::chrono::milliseconds(20));
                                   call();
                               });
                           },
                           2, std::chrono::hours(1));
        for (int i = 0; i < 4; ++i)
            batch.Call([&ran] { ++ran; });
        // Both batches were full and posted: nothing is queued any more.
        batch.Flush();
        EXPECT_EQ(ran.load(), 4);
    }
    for (std::thread& thread : threads)
        thread.join();
}

TEST(ListingUiBatchTest, DeferredListingKeepsTheOrderAndEmptiesTheRowsAtOnce) {
    CountingRunner runner;
    CRecordingListingSink target;
    CUiCallBatch batch(runner.Runner(), 100, std::chrono::hours(1));
    CDeferredListingSink deferred(target, batch);
    deferred.ClearRows();
    EXPECT_EQ(target.events, (std::vector<std::string>{"clear"}));
    deferred.ShowProgress(true);
    deferred.SetProgressRange(0, 70000);
    CItemGridModel::Row row;
    row.cells[5].text = u"subject";
    deferred.AddRow(row);
    deferred.SetCaption(u"F [1]");
    deferred.AppendLog(u"done");
    deferred.SetProgressPos(70000);
    EXPECT_EQ(target.events.size(), 1u);
    batch.Flush();
    EXPECT_EQ(target.events, (std::vector<std::string>{"clear", "show", "range 0 70000", "row",
                                                       "caption F [1]", "log done", "pos 70000"}));
    EXPECT_EQ(target.Cell(0, 5), "subject");
    EXPECT_EQ(runner.crossings, 2);
}

} // namespace
