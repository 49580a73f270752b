#include "UiTestSupport.h"

#include "ui/MainFrame.h"

#include <wx/app.h>
#include <wx/display.h>
#include <wx/utils.h>

#include <filesystem>
#include <thread>

#include <stdlib.h>

namespace uitest {

void Pump(int ms) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    do {
        wxTheApp->Yield(true);
        wxTheApp->ProcessPendingEvents();
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    } while (std::chrono::steady_clock::now() < end);
}

bool PumpUntil(const std::function<bool()>& done, int timeoutMs) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    while (!done()) {
        if (std::chrono::steady_clock::now() > end)
            return done();
        Pump(10);
    }
    return true;
}

RecordingPlatform::RecordingPlatform() {
    m_previousBox = SetMessageBoxHandler([this](void* owner, const std::u16string& text,
                                                const std::u16string& caption, unsigned type) {
        boxes.push_back({text, caption, type, owner});
        return answer;
    });
    m_previousShell = qolm::SetShellOpenHandler([this](void*, const std::u16string& target) {
        opened.push_back(target);
        return true;
    });
}

RecordingPlatform::~RecordingPlatform() {
    SetMessageBoxHandler(m_previousBox);
    qolm::SetShellOpenHandler(m_previousShell);
}

TempFolder::TempFolder() {
    char pattern[] = "/tmp/qolm-ui-XXXXXX";
    if (mkdtemp(pattern) != nullptr)
        m_path = pattern;
}

TempFolder::~TempFolder() {
    std::error_code ec;
    if (!m_path.empty())
        std::filesystem::remove_all(m_path, ec);
}

CMainFrame* CreateShownFrame(CAppShared& app) {
    auto* frame = new CMainFrame(app);
    frame->SetSize(wxDisplay(0u).GetClientArea());
    frame->Show();
    frame->Update();
    Pump(200);
    return frame;
}

void DestroyFrame(CMainFrame* frame) {
    frame->Destroy();
    Pump(50);
}

} // namespace uitest
