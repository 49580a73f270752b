#include "app/JobRunner.h"

#include <cstdio>
#include <system_error>
#include <thread>

bool CJobRunner::StartWorker(std::function<void()> work) {
    m_nAlive.fetch_add(1);
    try {
        std::thread([this, work = std::move(work)]() {
            try {
                work();
            } catch (const std::exception& e) {
                std::fprintf(stderr, "worker ended by an exception: %s\n", e.what());
                SetRunning(0);
            } catch (...) {
                std::fprintf(stderr, "worker ended by an exception\n");
                SetRunning(0);
            }
            WorkerEnded();
        }).detach();
    } catch (const std::system_error&) {
        WorkerEnded();
        return false;
    }
    return true;
}

void CJobRunner::WorkerEnded() {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_nAlive.fetch_sub(1);
    m_idle.notify_all();
}

bool CJobRunner::WaitUntilIdle(std::chrono::milliseconds timeout) {
    std::unique_lock<std::mutex> lock(m_mutex);
    return m_idle.wait_for(lock, timeout, [this] { return m_nAlive.load() == 0; });
}
