#include "app/JobRunner.h"
#include "app/UiDispatch.h"

#include <gtest/gtest.h>

#include <atomic>
#include <future>
#include <stdexcept>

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
