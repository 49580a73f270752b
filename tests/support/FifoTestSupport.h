// A FIFO for tests of paths that are not regular files. Opening one for reading waits until a
// writer comes; if the code under test does that, the test would hang instead of failing. So the
// FIFO comes with a rescuer: each time a bound passes while it is alive, it opens the other end
// for a moment, which lets a waiting open return, and records that it had to.
#pragma once

#include <sys/stat.h>

#include <chrono>
#include <condition_variable>
#include <fcntl.h>
#include <mutex>
#include <string>
#include <thread>
#include <unistd.h>

namespace fifotest {

class RescuedFifo {
  public:
    explicit RescuedFifo(std::string path, std::chrono::seconds bound = std::chrono::seconds(10))
        : m_path(std::move(path)) {
        m_made = ::mkfifo(m_path.c_str(), 0600) == 0;
        m_rescuer = std::thread([this, bound] {
            std::unique_lock<std::mutex> lock(m_mutex);
            while (!m_cv.wait_for(lock, bound, [this] { return m_done; })) {
                // The other end for a moment, without waiting: an open() stuck on this end
                // returns.
                for (int flags : {O_WRONLY | O_NONBLOCK, O_RDONLY | O_NONBLOCK}) {
                    const int fd = ::open(m_path.c_str(), flags | O_CLOEXEC);
                    if (fd >= 0)
                        ::close(fd);
                }
                m_rescued = true;
            }
        });
    }
    ~RescuedFifo() {
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_done = true;
        }
        m_cv.notify_all();
        m_rescuer.join();
        ::unlink(m_path.c_str());
    }
    RescuedFifo(const RescuedFifo&) = delete;
    RescuedFifo& operator=(const RescuedFifo&) = delete;

    const std::string& Path() const { return m_path; }
    bool Made() const { return m_made; }
    // True when something waited on the FIFO until the bound ran out.
    bool Rescued() const {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_rescued;
    }

  private:
    std::string m_path;
    bool m_made = false;
    mutable std::mutex m_mutex;
    std::condition_variable m_cv;
    bool m_done = false;
    bool m_rescued = false;
    std::thread m_rescuer;
};

} // namespace fifotest
