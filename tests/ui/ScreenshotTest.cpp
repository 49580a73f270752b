// Pictures of the started window for people to look at; written into the build folder.
#include "UiTestSupport.h"

#include "platform/TextConv.h"
#include "ui/MainFrame.h"
#include "ui/TessarinAboutDlg.h"

#include <gtest/gtest.h>

#include <wx/app.h>

#include <cstdlib>
#include <filesystem>
#include <string>

using namespace uitest;

namespace {

bool CaptureScreen(const std::string& file) {
    if (std::getenv("DISPLAY") == nullptr || std::system("command -v import >/dev/null") != 0)
        return false;
    std::filesystem::remove(file);
    const std::string command = "import -window root '" + file + "'";
    return std::system(command.c_str()) == 0;
}

} // namespace

TEST(ScreenshotTest, StartedWindowAndAboutBox) {
    TempFolder temp;
    RecordingPlatform platform;
    CAppShared app;
    app.m_strTempPath = Utf8ToUtf16(temp.Path());
    CMainFrame* frame = CreateShownFrame(app);
    Pump(1500); // the viewer's start page loads in its own process

    const std::string main = std::string(QOLM_UI_TEST_OUTPUT_DIR) + "/main-window.png";
    if (!CaptureScreen(main)) {
        DestroyFrame(frame);
        GTEST_SKIP() << "no display or no ImageMagick import";
    }
    EXPECT_GT(std::filesystem::file_size(main), 10000u);

    const std::string about = std::string(QOLM_UI_TEST_OUTPUT_DIR) + "/about-box.png";
    bool captured = false;
    wxTheApp->CallAfter([&] {
        Pump(300);
        captured = CaptureScreen(about);
        for (wxWindow* w : wxTopLevelWindows)
            if (auto* box = dynamic_cast<CTessarinAboutDlg*>(w))
                box->EndModal(wxID_OK);
    });
    wxCommandEvent command(wxEVT_MENU, 323);
    frame->GetEventHandler()->ProcessEvent(command);
    EXPECT_TRUE(captured);
    DestroyFrame(frame);
}
