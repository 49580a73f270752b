/*
 * Puts a recording handler in place of the message-box handler for the object's lifetime and
 * clears the while handler, keeping both previous handlers to restore in the destructor.
 */
#include "tests/support/MessageBoxRecorder.h"

#include <utility>

CMessageBoxRecorder::CMessageBoxRecorder() : CMessageBoxRecorder(Answerer()) {}

CMessageBoxRecorder::CMessageBoxRecorder(Answerer answerer) : m_answerer(std::move(answerer)) {
    m_previousBox = SetMessageBoxHandler(
        [this](void* owner, const std::u16string& text, const std::u16string& caption,
               unsigned type) { return Record(owner, text, caption, type); });
    m_previousBoxWhile = SetMessageBoxWhileHandler(nullptr);
}

CMessageBoxRecorder::~CMessageBoxRecorder() {
    SetMessageBoxHandler(std::move(m_previousBox));
    SetMessageBoxWhileHandler(std::move(m_previousBoxWhile));
}

int CMessageBoxRecorder::Record(void* owner, const std::u16string& text,
                                const std::u16string& caption, unsigned type) {
    RecordedBox box{text, caption, type, owner};
    {
        const std::lock_guard<std::mutex> lock(m_mutex);
        boxes.push_back(box);
    }
    // The answerer runs after the lock is released, so an answer that shows another box does not
    // block on the mutex; without an answerer the public answer field decides.
    return m_answerer ? m_answerer(box) : answer;
}
