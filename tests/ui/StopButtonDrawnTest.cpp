// The ribbon's Stop button as the screen shows it while the program's own event loop runs and the
// pointer rests elsewhere: drawn enabled while a job runs, and drawn disabled again once the job
// has ended, without anything else happening on the screen. The other window tests handle events
// with repeated yields, which also run the idle-time updates; here nothing but the program's loop
// runs, and the screen is watched from another thread through a display connection of its own.
#include "UiTestSupport.h"

#include "app/OpenCommand.h"
#include "app/UiDispatch.h"
#include "ui/MainFrame.h"
#include "ui/MainRibbon.h"
#include "ui/XHtmlTree.h"

#include <gtest/gtest.h>

#include <wx/evtloop.h>
#include <wx/uiaction.h>

#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <thread>
#include <vector>

using namespace uitest;

namespace {

// The screen's pixels as another client of the display reads them; usable from any one thread.
class CScreenReader {
  public:
    CScreenReader() : m_display(XOpenDisplay(nullptr)) {}
    ~CScreenReader() {
        if (m_display)
            XCloseDisplay(m_display);
    }
    CScreenReader(const CScreenReader&) = delete;
    CScreenReader& operator=(const CScreenReader&) = delete;

    // The rectangle's pixels, three bytes each; empty when they cannot be read.
    std::vector<unsigned char> Read(const wxRect& rect) {
        std::vector<unsigned char> rgb;
        if (m_display == nullptr || rect.IsEmpty())
            return rgb;
        XImage* image = XGetImage(m_display, DefaultRootWindow(m_display), rect.x, rect.y,
                                  rect.width, rect.height, AllPlanes, ZPixmap);
        if (image == nullptr)
            return rgb;
        rgb.reserve(static_cast<std::size_t>(rect.width) * rect.height * 3);
        for (int y = 0; y < rect.height; ++y) {
            for (int x = 0; x < rect.width; ++x) {
                const unsigned long pixel = XGetPixel(image, x, y);
                rgb.push_back(static_cast<unsigned char>((pixel & image->red_mask) >> 16));
                rgb.push_back(static_cast<unsigned char>((pixel & image->green_mask) >> 8));
                rgb.push_back(static_cast<unsigned char>(pixel & image->blue_mask));
            }
        }
        XDestroyImage(image);
        return rgb;
    }

  private:
    Display* m_display;
};

// Waits until `done` answers true, looking every 20 ms, or `timeoutMs` passes.
bool WaitFor(const std::function<bool()>& done, int timeoutMs) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    while (!done()) {
        if (std::chrono::steady_clock::now() > end)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return true;
}

class StopButtonDrawnTest : public ShownFrameTest {
  protected:
    void SetUp() override {
        ShownFrameTest::SetUp();
        InstallArchiveJobs(*frame);
    }
    wxRect StopButton() { return RibbonButtonRect(*frame, ID_OLM_STOP); }
};

TEST_F(StopButtonDrawnTest, StopIsDrawnDisabledOnceAJobHasEnded) {
    OpenThroughDialog(QOLM_REAL_OLM);
    ASSERT_TRUE(WaitIdle());
    CXHtmlTree* tree = frame->GetFolderTree();
    const wxTreeItemId folder = FindTreeFolder(*tree, {"Local", "Address Book"});
    ASSERT_TRUE(folder.IsOk());
    const wxPoint label = FolderLabelPoint(*tree, folder);
    wxUIActionSimulator pointer;
    pointer.MouseMove(label);
    ASSERT_TRUE(PumpUntil([&] { return wxGetMousePosition() == label; }));
    Pump(300);

    const wxRect stop = StopButton();
    CScreenReader screen;
    const std::vector<unsigned char> disabled = screen.Read(stop);
    ASSERT_FALSE(disabled.empty());

    // A listing that waits until the watcher has seen Stop enabled, makes its last window call,
    // and clears the flag a moment later, as a worker that still has its own work to finish:
    // the program's loop has handled everything by then and has nothing more to do.
    std::atomic<bool> release{false};
    frame->Jobs().listFolderItems = [this, &release] {
        WaitFor([&] { return release.load(); }, 20000);
        qolm::RunOnUiThread([] {});
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        app.SetRunning(0);
    };

    wxGUIEventLoop loop;
    bool sawEnabled = false;
    bool sawEnded = false;
    bool sawDisabled = false;
    std::thread watcher([&] {
        CScreenReader own; // one connection per thread
        sawEnabled = WaitFor([&] { return own.Read(stop) != disabled; }, 10000);
        release = true;
        sawEnded = WaitFor([&] { return app.m_Jobs.MayStartJob(); }, 20000);
        // The pointer has not moved: nothing but the job's end may bring the change.
        sawDisabled = sawEnded && WaitFor([&] { return own.Read(stop) == disabled; }, 3000);
        wxTheApp->CallAfter([&loop] { loop.Exit(); });
    });
    pointer.MouseClick();
    loop.Run();
    watcher.join();

    EXPECT_TRUE(sawEnabled) << "Stop was not drawn enabled while the listing ran";
    ASSERT_TRUE(sawEnded);
    EXPECT_TRUE(sawDisabled) << "Stop is still drawn enabled after the job ended";
}

} // namespace
