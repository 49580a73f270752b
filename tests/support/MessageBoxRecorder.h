// Message boxes recorded instead of shown, for the life of the object.
#pragma once

#include "platform/MessageBox.h"

#include <functional>
#include <mutex>
#include <string>
#include <vector>

struct RecordedBox {
    std::u16string text;
    std::u16string caption;
    unsigned type;
    void* owner;
};

// Installs itself as the message-box handler, records each box's text, caption, buttons and
// owner, and answers it; the handlers it replaced come back when it goes. A box about a passing
// state is asked as an ordinary one, so it is recorded too.
class CMessageBoxRecorder {
  public:
    // Decides the answer to a box that has just been recorded; it runs on the thread that shows
    // the box.
    using Answerer = std::function<int(const RecordedBox& box)>;

    // Every box answers `answer`.
    CMessageBoxRecorder();
    explicit CMessageBoxRecorder(Answerer answerer);
    ~CMessageBoxRecorder();
    CMessageBoxRecorder(const CMessageBoxRecorder&) = delete;
    CMessageBoxRecorder& operator=(const CMessageBoxRecorder&) = delete;

    // The boxes in the order they were shown. Boxes shown by other threads may be read once
    // those threads are done.
    std::vector<RecordedBox> boxes;
    int answer = IDOK; // what every box answers unless an answerer is given

  private:
    int Record(void* owner, const std::u16string& text, const std::u16string& caption,
               unsigned type);

    Answerer m_answerer;
    std::mutex m_mutex; // boxes may be shown by several workers at once
    MessageBoxHandler m_previousBox;
    MessageBoxWhileHandler m_previousBoxWhile;
};
