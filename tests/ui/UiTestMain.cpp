// Starts wx once for all window tests, then runs them on the interface thread.
#include "ui/ModalDialogHook.h"
#include "ui/WxPlatform.h"

#include <gtest/gtest.h>

#include <wx/app.h>
#include <wx/image.h>
#include <wx/init.h>

namespace {

// Watches the modal dialogs as the program's application object does.
class CUiTestApp : public wxApp {
  public:
    bool OnInit() override { return true; }

  private:
    CModalDialogHook m_ModalDialogs;
};

} // namespace

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    wxApp::SetInstance(new CUiTestApp());
    if (!wxEntryStart(argc, argv) || !wxTheApp->CallOnInit()) {
        fprintf(stderr, "cannot start wx (no display?)\n");
        return 1;
    }
    qolm::InstallWxUiThread();
    qolm::RouteWxDiagnosticsToStderr();
    wxInitAllImageHandlers();
    const int result = RUN_ALL_TESTS();
    wxTheApp->OnExit();
    wxEntryCleanup();
    return result;
}
