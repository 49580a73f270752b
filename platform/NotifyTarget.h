// A receiver of blocking messages: what a window handle is to code that must not know windows.
// The main frame implements it by marshalling the call to the interface thread and waiting for the
// handler to return; tests implement it by recording the messages.
#pragma once

#include <cstdint>

class INotifyTarget {
  public:
    virtual ~INotifyTarget() = default;
    // Handles the message and returns the handler's result. Blocks until handled.
    virtual std::intptr_t SendMessage(unsigned message, std::uintptr_t wParam,
                                      std::intptr_t lParam) = 0;
};

// Sends to a target that may be absent (no window attached yet): then nothing happens and 0 is
// returned.
inline std::intptr_t SendNotify(INotifyTarget* target, unsigned message, std::uintptr_t wParam,
                                std::intptr_t lParam) {
    return target ? target->SendMessage(message, wParam, lParam) : 0;
}
