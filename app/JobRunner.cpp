#include "app/JobRunner.h"

#include <cstdio>
#include <system_error>
#include <thread>

CJobRunner::CJobRunner() : m_pWorkers(std::make_shared<Workers>()) {}

bool CJobRunner::StartWorker(std::function<void()> work) {
    m_pWorkers->alive.fetch_add(1);
    try {
        std::thread([this, workers = m_pWorkers, work = std::move(work)]() mutable {
            try {
                work();
            } catch (const std::exception& e) {
                std::fprintf(stderr, "worker ended by an exception: %s\n", e.what());
                SetRunning(0);
            } catch (...) {
                std::fprintf(stderr, "worker ended by an exception\n");
                SetRunning(0);
            }
            // What the job captured goes while the worker still counts: whoever sees the count
            // reach 0 may free what those captures refer to.
            work = nullptr;
            // The runner itself may be gone from here on.
            workers->Ended();
        }).detach();
    } catch (const std::system_error&) {
        m_pWorkers->Ended();
        return false;
    }
    return true;
}

void CJobRunner::Workers::Ended() {
    const std::lock_guard<std::mutex> lock(mutex);
    alive.fetch_sub(1);
    idle.notify_all();
}

bool CJobRunner::WaitUntilIdle(std::chrono::milliseconds timeout) {
    Workers& workers = *m_pWorkers;
    std::unique_lock<std::mutex> lock(workers.mutex);
    return workers.idle.wait_for(lock, timeout, [&workers] { return workers.alive.load() == 0; });
}
