#include "app/JobRunner.h"
#include "app/UiDispatch.h"

#include <gtest/gtest.h>

#include <atomic>
#include <future>
#include <memory>
#include <stdexcept>
#include <thread>

using namespace std::chrono_literals;

TEST(JobRunnerTest, StoppedWorkerStillAliveRefusesNewJob) {
    CJobRunner jobs;
    std::promise<void> release;
    std::shared_future<void> released = release.get_future().share();
    jobs.SetRunning(1);
    ASSERT_TRUE(jobs.StartWorker([released] { released.wait(); }));
    EXPECT_FALSE(jobs.MayStartJob());

    jobs.SetRunning(0); // Stop: the flag clears, the worker has not noticed yet
    EXPECT_EQ(jobs.AliveWorkers(), 1);
    EXPECT_FALSE(jobs.MayStartJob());

    release.set_value();
    ASSERT_TRUE(jobs.WaitUntilIdle(5s));
    EXPECT_TRUE(jobs.MayStartJob());
}

TEST(JobRunnerTest, WorkerEndedByExceptionIsNoLongerAlive) {
    CJobRunner jobs;
    ASSERT_TRUE(jobs.StartWorker([] { throw std::runtime_error("read failed"); }));
    ASSERT_TRUE(jobs.WaitUntilIdle(5s));
    EXPECT_EQ(jobs.AliveWorkers(), 0);
}

// Whoever sees the count reach 0 may free what the job's captures refer to (the reader, the
// frame), so the captures must already be gone by then.
TEST(JobRunnerTest, AJobsCapturesAreReleasedWhileItsWorkerStillCounts) {
    CJobRunner jobs;
    auto aliveAtRelease = std::make_shared<std::atomic<int>>(-1);
    std::shared_ptr<void> capture(
        nullptr, [&jobs, aliveAtRelease](void*) { aliveAtRelease->store(jobs.AliveWorkers()); });
    ASSERT_TRUE(jobs.StartWorker([capture = std::move(capture)] {}));
    ASSERT_TRUE(jobs.WaitUntilIdle(5s));
    for (int i = 0; i < 5000 && aliveAtRelease->load() < 0; ++i)
        std::this_thread::sleep_for(1ms);
    EXPECT_EQ(aliveAtRelease->load(), 1);
}

// The window is closed, and its runner destroyed, as soon as no worker is alive: a worker's
// last steps must not touch the runner after its count drops. ThreadSanitizer reports the
// unordered destruction every time; AddressSanitizer when the worker is caught late.
TEST(JobRunnerTest, TheRunnerMayBeDestroyedAsSoonAsNoWorkerIsAlive) {
    for (int round = 0; round < 200; ++round) {
        auto jobs = std::make_unique<CJobRunner>();
        ASSERT_TRUE(jobs->StartWorker([] {}));
        while (jobs->AliveWorkers() != 0)
            std::this_thread::yield();
        jobs.reset();
    }
}

TEST(JobRunnerTest, FlagSetWithoutWorkerRefuses) {
    CJobRunner jobs;
    EXPECT_TRUE(jobs.MayStartJob());
    jobs.SetRunning(1);
    EXPECT_FALSE(jobs.MayStartJob());
    EXPECT_EQ(jobs.IsRunning(), 1);
}

TEST(UiDispatchTest, WithoutApplicationRunsAtOnceOnCaller) {
    int calls = 0;
    qolm::RunOnUiThread([&calls] { ++calls; });
    EXPECT_EQ(calls, 1);
}
