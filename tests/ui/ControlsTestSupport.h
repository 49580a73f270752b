// Shared by the window tests of the tree, grid and viewer: a wx application for the test process
// (unless the test binary's own main made one), a frame to put controls in, event pumping, and a
// receiver that records the blocking messages the controls send.
#pragma once

#include "platform/NotifyTarget.h"

#include <wx/app.h>
#include <wx/frame.h>
#include <wx/log.h>
#include <wx/utils.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <vector>

namespace controls_test {

// Creates the application on first use. Failed asserts and errors go to stderr: a modal box would
// hang the run.
inline bool EnsureApp() {
    if (wxTheApp != nullptr) {
        return true;
    }
    static char arg0[] = "controls_test";
    static char* argv[] = {arg0, nullptr};
    int argc = 1;
    setenv("GSETTINGS_BACKEND", "memory", 0);
    wxApp::SetInstance(new wxApp);
    if (!wxEntryStart(argc, argv) || !wxTheApp->CallOnInit()) {
        return false;
    }
    wxSetAssertHandler([](const wxString& file, int line, const wxString& func,
                          const wxString& cond, const wxString& msg) {
        std::fprintf(stderr, "wx assert %s:%d %s: %s %s\n", file.utf8_str().data(), line,
                     func.utf8_str().data(), cond.utf8_str().data(), msg.utf8_str().data());
    });
    delete wxLog::SetActiveTarget(new wxLogStderr);
    return true;
}

// Runs pending events until done() answers true or the time is up.
inline bool PumpUntil(const std::function<bool()>& done, int timeoutMs = 5000) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    while (!done()) {
        if (std::chrono::steady_clock::now() > end) {
            return false;
        }
        wxYield();
        wxMilliSleep(5);
    }
    return true;
}

inline void Pump(int ms = 100) {
    PumpUntil([] { return false; }, ms);
}

struct Message {
    unsigned message;
    std::uintptr_t wParam;
    std::intptr_t lParam;
};

class CRecordingTarget : public INotifyTarget {
  public:
    std::intptr_t SendMessage(unsigned message, std::uintptr_t wParam,
                              std::intptr_t lParam) override {
        m_Messages.push_back({message, wParam, lParam});
        return 0;
    }
    std::vector<Message> m_Messages;
};

} // namespace controls_test
