// Modal message boxes without a window toolkit. The jobs and commands of app/ and the windows of
// ui/ ask through here (the archive reader and the MIME library show none); the program installs
// a handler that shows a real box on the interface thread, and tests install one that records
// and answers.
#pragma once

#include <functional>
#include <string>

enum : unsigned {
    MB_OK = 0x0,
    MB_YESNO = 0x4,
    MB_ICONQUESTION = 0x20,
    MB_ICONWARNING = 0x30,
    MB_ICONINFORMATION = 0x40,
};

enum : int { IDOK = 1, IDCANCEL = 2, IDYES = 6, IDNO = 7 };

// The caption of every box the program shows.
extern const char16_t kApplicationTitle[];

// owner: the window the box is modal to (an opaque pointer of the window layer), or null.
using MessageBoxHandler = std::function<int(void* owner, const std::u16string& text,
                                            const std::u16string& caption, unsigned type)>;

// Replaces the handler; returns the previous one. An empty handler restores the default, which
// writes the box to stderr and answers IDOK (IDNO for Yes/No questions).
MessageBoxHandler SetMessageBoxHandler(MessageBoxHandler handler);

int ShowMessageBox(void* owner, const std::u16string& text, const std::u16string& caption,
                   unsigned type);

// A box about a state that may pass while it is open: the Stop question about a job that can end
// while the user reads it. `holds` tells whether the question still stands; the box is not shown
// when it does not, and closes by itself once it no longer does. Either way the answer is
// IDCANCEL, whatever the buttons, so that the caller acts on nothing that has passed.
using MessageBoxWhileHandler =
    std::function<int(void* owner, const std::u16string& text, const std::u16string& caption,
                      unsigned type, const std::function<bool()>& holds)>;

// Replaces the handler; returns the previous one. An empty handler restores the default, which
// asks `holds` before and after an ordinary box (ShowMessageBox) and answers IDCANCEL when it
// has passed by either time.
MessageBoxWhileHandler SetMessageBoxWhileHandler(MessageBoxWhileHandler handler);

int ShowMessageBoxWhile(void* owner, const std::u16string& text, const std::u16string& caption,
                        unsigned type, const std::function<bool()>& holds);
