#include "UiTestSupport.h"

#include "platform/TextConv.h"
#include "ui/MainFrame.h"
#include "ui/TessarinListCtrl.h"
#include "ui/XHtmlTree.h"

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

void ShownFrameTest::SetUp() {
    app.m_strTempPath = Utf8ToUtf16(temp.Path());
    frame = CreateShownFrame(app);
}

void ShownFrameTest::TearDown() {
    app.m_Jobs.WaitUntilIdle(std::chrono::seconds(10));
    DestroyFrame(frame);
}

wxTreeItemId FindTreeFolder(CXHtmlTree& tree, const std::vector<wxString>& path) {
    wxTreeItemId item = tree.GetRootItem();
    for (const wxString& text : path) {
        wxTreeItemIdValue cookie;
        wxTreeItemId child = tree.GetFirstChild(item, cookie);
        while (child.IsOk() && tree.GetItemText(child) != text)
            child = tree.GetNextChild(item, cookie);
        if (!child.IsOk())
            return child;
        item = child;
    }
    return item;
}

std::vector<std::string> LogLines(CMainFrame& frame) {
    std::vector<std::string> lines;
    for (int i = 0; i < frame.GetLogList()->GetItemCount(); ++i)
        lines.push_back(frame.GetLogList()->GetItemText(i).utf8_string());
    return lines;
}

} // namespace uitest
