// The running flag and the workers of the long jobs (scan, listing, preview, snapshots, search).
//
// Rules every job follows:
// - A starter on the interface thread asks MayStartJob(); it refuses while the flag is set and
//   also while a worker of an earlier job is still alive, even one that was stopped and has not
//   noticed yet: two workers would share the item reader and the frame's text members.
// - Workers are detached threads counted while they run; nothing on the interface thread ever
//   waits for one (their blocking sends would deadlock against it).
// - Stop only clears the flag; workers poll it where their job says.
#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>

class CJobRunner {
  public:
    CJobRunner();
    CJobRunner(const CJobRunner&) = delete;
    CJobRunner& operator=(const CJobRunner&) = delete;

    void SetRunning(int value) { m_bRunning.store(value); }
    int IsRunning() const { return m_bRunning.load(); }

    // True when neither the flag is set nor any worker is alive.
    bool MayStartJob() const { return IsRunning() == 0 && AliveWorkers() == 0; }
    int AliveWorkers() const { return m_pWorkers->alive.load(); }

    // Runs `work` on a new thread of its own, counted as alive until `work` returns and what it
    // captured is released. A worker ended by an exception (out of memory, most likely) also
    // ends its job: the flag is cleared, or the program would refuse every command until it is
    // killed. Returns false when the thread cannot be created.
    //
    // Once AliveWorkers() reads 0 the runner may be destroyed at once: a worker's last steps
    // after its count drops touch only the count's shared state, which it keeps alive itself.
    bool StartWorker(std::function<void()> work);

    // For tests and benches, off the interface thread (the program itself never waits for a
    // worker): waits until no worker is alive or the timeout passes; true when none is alive.
    bool WaitUntilIdle(std::chrono::milliseconds timeout);

  private:
    struct Workers {
        std::atomic<int> alive{0};
        std::mutex mutex;
        std::condition_variable idle;
        void Ended();
    };

    std::atomic<int> m_bRunning{0};
    std::shared_ptr<Workers> m_pWorkers;
};
