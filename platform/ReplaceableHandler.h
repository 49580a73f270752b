// One process-wide function that the program installs and tests replace: the message boxes and
// the desktop's file dialogs and shell are stood in for through it. Reading takes a copy under the
// lock, so a handler may be replaced while another thread is inside the previous one.
#pragma once

#include <mutex>
#include <utility>

namespace qolm {

template <typename Handler> class CReplaceableHandler {
  public:
    // Returns the previous handler.
    Handler Set(Handler handler) {
        std::lock_guard<std::mutex> lock(m_mutex);
        Handler previous = std::move(m_handler);
        m_handler = std::move(handler);
        return previous;
    }

    Handler Get() const {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_handler;
    }

  private:
    mutable std::mutex m_mutex;
    Handler m_handler;
};

} // namespace qolm
