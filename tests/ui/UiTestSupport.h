// Shared helpers of the window tests: event pumping and a shown main frame whose message boxes
// and shell requests are recorded instead of shown.
#pragma once

#include "app/AppShared.h"
#include "app/ShellOpen.h"
#include "platform/MessageBox.h"

#include <chrono>
#include <functional>
#include <string>
#include <vector>

class CMainFrame;

namespace uitest {

// Handles events (also the calls marshalled from workers) for about `ms` milliseconds.
void Pump(int ms = 50);
// Handles events until `done` answers true or `timeoutMs` passes; returns the last answer.
bool PumpUntil(const std::function<bool()>& done, int timeoutMs = 5000);

struct RecordedBox {
    std::u16string text;
    std::u16string caption;
    unsigned type;
    void* owner;
};

// Replaces the message-box and shell handlers for the life of the object.
class RecordingPlatform {
  public:
    RecordingPlatform();
    ~RecordingPlatform();
    std::vector<RecordedBox> boxes;
    std::vector<std::u16string> opened;
    int answer = IDOK; // what every box answers

  private:
    MessageBoxHandler m_previousBox;
    qolm::ShellOpenHandler m_previousShell;
};

// A fresh temporary folder, removed with its contents at the end.
class TempFolder {
  public:
    TempFolder();
    ~TempFolder();
    const std::string& Path() const { return m_path; }

  private:
    std::string m_path;
};

// The main frame, shown at the display's work area.
CMainFrame* CreateShownFrame(CAppShared& app);
void DestroyFrame(CMainFrame* frame);

} // namespace uitest
