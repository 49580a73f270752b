// How long the "Search OLM files" dialog takes to list many finds, against the bare walk of the
// same tree. Makes a tree of 20,000 empty .olm files (or the count given as the first argument)
// in folders of 100 under the temporary folder, walks it once with std::filesystem, then runs
// the dialog's search on it and times it from the Search button to the status line's count.
// A window program: run it under Xvfb,
//   xvfb-run -a build/bench/search_dialog_bench [files]
#include "app/JobRunner.h"
#include "platform/TextConv.h"
#include "ui/TessarinSearchPSTFileDlg.h"
#include "ui/WxPlatform.h"

#include <wx/app.h>
#include <wx/log.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

namespace fs = std::filesystem;

namespace {

using Clock = std::chrono::steady_clock;

double SecondsSince(Clock::time_point start) {
    return std::chrono::duration<double>(Clock::now() - start).count();
}

class CBenchApp : public wxApp {
  public:
    bool OnInit() override { return true; }
};

} // namespace

int main(int argc, char** argv) {
    const int files = argc > 1 ? std::atoi(argv[1]) : 20000;
    wxApp::SetInstance(new CBenchApp());
    if (!wxEntryStart(argc, argv) || !wxTheApp->CallOnInit()) {
        std::fprintf(stderr, "cannot start wx (no display?)\n");
        return 1;
    }
    qolm::InstallWxUiThread();
    delete wxLog::SetActiveTarget(new wxLogStderr);

    char pattern[] = "/tmp/qolm-search-bench-XXXXXX";
    if (mkdtemp(pattern) == nullptr)
        return 1;
    const fs::path root = pattern;
    for (int i = 0; i < files; ++i) {
        const fs::path folder = root / ("folder" + std::to_string(i / 100));
        if (i % 100 == 0)
            fs::create_directories(folder);
        std::ofstream(folder / ("mail" + std::to_string(i) + ".olm"));
    }

    Clock::time_point start = Clock::now();
    int walked = 0;
    for (const fs::directory_entry& entry : fs::recursive_directory_iterator(root))
        walked += entry.path().extension() == ".olm" ? 1 : 0;
    const double walk = SecondsSince(start);

    std::u16string olmPath;
    CJobRunner runner;
    double search = 0;
    int listed = 0;
    {
        CTessarinSearchPSTFileDlg dialog(nullptr, olmPath, runner);
        dialog.Show();
        dialog.m_editFolder->ChangeValue(wxString::FromUTF8(root.string()));
        start = Clock::now();
        dialog.OnSearch();
        while (dialog.IsSearching()) {
            wxTheApp->Yield(true);
            wxTheApp->ProcessPendingEvents();
        }
        search = SecondsSince(start);
        listed = dialog.m_listFiles->GetItemCount();
        runner.WaitUntilIdle(std::chrono::seconds(10));
        dialog.Destroy();
    }
    std::printf("files %d: walk %.3f s (%d found), dialog search %.3f s (%d listed)\n", files, walk,
                walked, search, listed);
    fs::remove_all(root);
    wxTheApp->OnExit();
    wxEntryCleanup();
    return 0;
}
