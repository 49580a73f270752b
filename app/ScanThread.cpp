#include "app/ScanThread.h"

#include "app/FolderTreeBuilder.h"
#include "app/ListingUiBatch.h"
#include "app/UiDispatch.h"
#include "platform/MessageBox.h"
#include "ui/MainFrame.h"
#include "ui/XHtmlTree.h"

#include <wx/gauge.h>

int ScanThreadProc(CMainFrame* frame) {
    CAppShared& app = frame->App();
    const std::u16string path = app.m_strOlmPath;
    COlmItemReader& reader = frame->m_OlmReader;
    reader.m_ZipReader.m_hNotifyWnd = frame;
    reader.SetEncodeHeaders(1);

    if (!reader.m_ZipReader.ScanArchive(path)) {
        // The scan has told the user why.
        app.SetRunning(0);
        frame->ShowProgressBar(false);
        return 0;
    }

    {
        CUiCallBatch batch([](const std::function<void()>& call) { qolm::RunOnUiThread(call); });
        CDeferredTreeSink sink(*frame->GetFolderTree(), batch);
        CFolderTreeBuilder builder(sink);
        builder.AddRoot(path);
        builder.AddFolderEntries(reader.m_ZipReader.m_Entries,
                                 [&app] { return app.IsRunning() != 0; });
        batch.Call([frame] { frame->GetFolderTree()->Refresh(true); });
        batch.Flush();
    }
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
