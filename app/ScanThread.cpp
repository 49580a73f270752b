#include "app/ScanThread.h"

#include "app/FolderTreeBuilder.h"
#include "app/ListingUiBatch.h"
#include "app/UiDispatch.h"
#include "platform/MessageBox.h"
#include "platform/WindowMessages.h"
#include "ui/MainFrame.h"
#include "ui/XHtmlTree.h"

#include <wx/gauge.h>
#include <wx/wupdlock.h>

#include <chrono>

namespace {

// The archive pass reports every per-mille to its notify target, and each report is a blocking
// send: thousands of waits on the interface thread for a bar that moves a pixel. Positions are
// passed on at most every kProgressInterval (and the last one of the range at once); everything
// else goes through unchanged and in order.
class CProgressThrottle : public INotifyTarget {
  public:
    static constexpr std::chrono::milliseconds kProgressInterval{40};

    explicit CProgressThrottle(INotifyTarget& target) : m_Target(target) {}
    std::intptr_t SendMessage(unsigned message, std::uintptr_t wParam,
                              std::intptr_t lParam) override {
        if (message == UM_PROGRESS_RANGE) {
            m_nUpper = static_cast<std::uintptr_t>(lParam);
        } else if (message == UM_PROGRESS_POS) {
            const auto now = std::chrono::steady_clock::now();
            if (wParam != m_nUpper && now - m_lastPassed < kProgressInterval)
                return 1;
            m_lastPassed = now;
        }
        return m_Target.SendMessage(message, wParam, lParam);
    }

  private:
    INotifyTarget& m_Target;
    std::uintptr_t m_nUpper = 0;
    std::chrono::steady_clock::time_point m_lastPassed{};
};

} // namespace

void BuildFolderTree(CMainFrame* frame, const std::u16string& rootText,
                     const std::function<void()>& afterRoot) {
    CAppShared& app = frame->App();
    // The tree is frozen while a batch of items goes in: it lays itself out once per batch.
    CUiCallBatch batch([frame](const std::function<void()>& call) {
        qolm::RunOnUiThread([frame, &call] {
            wxWindowUpdateLocker freeze(frame->GetFolderTree());
            call();
        });
    });
    CDeferredTreeSink sink(*frame->GetFolderTree(), batch);
    CFolderTreeBuilder builder(sink);
    builder.AddRoot(rootText);
    if (afterRoot) {
        batch.Flush();
        afterRoot();
    }
    builder.AddFolderEntries(frame->m_OlmReader.m_ZipReader.m_Entries,
                             [&app] { return app.IsRunning() != 0; });
    batch.Call([frame] { frame->GetFolderTree()->Refresh(true); });
    batch.Flush();
}

int ScanThreadProc(CMainFrame* frame) {
    CAppShared& app = frame->App();
    const std::u16string path = app.m_strOlmPath;
    COlmItemReader& reader = frame->m_OlmReader;
    CProgressThrottle progress(*frame);
    reader.m_ZipReader.m_hNotifyWnd = &progress;
    reader.SetEncodeHeaders(1);

    const bool scanned = reader.m_ZipReader.ScanArchive(path);
    // The throttle lives on this thread only; the frame itself receives what comes later.
    reader.m_ZipReader.m_hNotifyWnd = frame;
    if (!scanned) {
        // The scan has told the user why.
        app.SetRunning(0);
        frame->ShowProgressBar(false);
        return 0;
    }

    BuildFolderTree(frame, path);
    frame->ShowProgressBar(false);
    app.SetRunning(0);

    frame->SendCaption(u"Click on folder to see emails.");
    frame->SendLogLine(
        u"Scanning process completed for selected file, click on folder to see email items.");
    ShowMessageBox(
        static_cast<wxWindow*>(frame),
        u"Scanning process completed for selected olm file, click on folder to see email items.",
        kApplicationTitle, MB_OK | MB_ICONINFORMATION);
    return 1;
}
