#include "app/PreviewThreadProc.h"

#include "app/PreviewItemThread.h"
#include "app/UiDispatch.h"
#include "platform/MessageBox.h"
#include "platform/WindowMessages.h"
#include "ui/MainFrame.h"
#include "ui/TessarinGridCtrl.h"
#include "ui/TessarinStaticViewer.h"
#include "ui/WxText.h"

#include <wx/app.h>

namespace {

// The preview's effects on the viewer, each carried to the interface thread.
class CViewerPreviewSink : public IPreviewSink {
  public:
    explicit CViewerPreviewSink(CMainFrame& frame) : m_Frame(frame) {}
    void ShowViewerPage(const std::u16string& path) override {
        const wxString page = ToWx(path);
        if (page.Lower().EndsWith(".mht")) {
            // The message file is read, parsed and made into a page here, on the worker; the
            // browser then only sets the ready page when the frame's page message reaches it.
            CQuillmornWebBrowser::PreparedPage prepared =
                CQuillmornWebBrowser::PrepareMessagePage(page);
            OnViewer([&prepared](CTessarinStaticViewer& viewer) {
                viewer.GetBrowser().SetPreparedPage(std::move(prepared));
            });
        }
        m_Frame.SendViewerPage(path);
    }
    void SelectOutputTab(int index) override {
        m_Frame.SendMessage(UM_SELECT_OUTPUT_TAB, static_cast<std::uintptr_t>(index), 0);
    }
    void SetHeaderTexts(const std::u16string& to, const std::u16string& from,
                        const std::u16string& subject, const std::u16string& date) override {
        OnViewer([&](CTessarinStaticViewer& viewer) {
            viewer.SetHeaderTexts(ToWx(subject), ToWx(from), ToWx(to), ToWx(date));
        });
    }
    void BeginItemText(bool withDetails) override {
        OnViewer([withDetails](CTessarinStaticViewer& viewer) {
            // The browser keeps its blank page; it is hidden rather than left under the text,
            // since overlapping native windows do not stack reliably.
            viewer.GetBrowser().Hide();
            viewer.GetTextView().Clear();
            viewer.GetTextView().Show();
            viewer.GetDetailsList().DeleteAllItems();
            viewer.GetDetailsList().Show(withDetails);
        });
    }
    void SetItemText(const std::u16string& text) override {
        OnViewer([&](CTessarinStaticViewer& viewer) { viewer.GetTextView().SetValue(ToWx(text)); });
    }
    void AddDetail(const std::u16string& name, const std::u16string& value) override {
        OnViewer([&](CTessarinStaticViewer& viewer) { viewer.AddDetail(ToWx(name), ToWx(value)); });
    }
    void AddAttachment(const std::u16string& name) override {
        // Posted, not waited for: the first icon of a kind can take the interface thread a while
        // to find, and the worker meanwhile writes the message file. The names still arrive in
        // order, before anything the worker sends later (see PreviewItemThreadProc's end).
        CMainFrame* frame = &m_Frame;
        wxTheApp->CallAfter([frame, text = ToWx(name)] {
            if (CTessarinStaticViewer* viewer = frame->GetFileViewer())
                viewer->AddAttachment(text);
        });
    }
    void ShowMessageView() override {
        OnViewer([](CTessarinStaticViewer& viewer) { viewer.ShowParts(true, false); });
    }
    void ShowMessage(const std::u16string& text) override {
        ShowMessageBox(static_cast<wxWindow*>(&m_Frame), text, kApplicationTitle,
                       MB_OK | MB_ICONINFORMATION);
    }

  private:
    template <typename Change> void OnViewer(Change change) {
        qolm::RunOnUiThread([this, &change] {
            if (CTessarinStaticViewer* viewer = m_Frame.GetFileViewer())
                change(*viewer);
        });
    }
    CMainFrame& m_Frame;
};

} // namespace

int PreviewItemThreadProc(CMainFrame* frame) {
    CAppShared& app = frame->App();
    PreviewRequest request;
    qolm::RunOnUiThread([frame, &request] {
        const CItemGridModel::Row* row =
            frame->GetGrid()->FindRowById(frame->Controller().m_nPreviewRow);
        if (row == nullptr || row->data == nullptr)
            return;
        request.HasRow = true;
        request.To = row->cells[CItemGridModel::kColTo].text;
        request.From = row->cells[CItemGridModel::kColFrom].text;
        request.Subject = row->cells[CItemGridModel::kColSubject].text;
        request.DateTime = row->cells[CItemGridModel::kColDateTime].text;
        request.Record = *static_cast<const OlmRowRecord*>(row->data);
    });
    CViewerPreviewSink sink(*frame);
    CItemPreview preview(frame->m_OlmReader, frame->m_pCurrentMail, sink, app.m_strOlmPath,
                         app.m_strTempPath);
    int result = 0;
    try {
        result = preview.Run(request);
    } catch (...) {
        // Out of memory while the item was read or shown: told as a member that cannot be read.
        frame->m_OlmReader.ClearDocument();
        sink.ShowMessage(u"Exception Thrown");
    }
    // Whatever the preview posted to the viewer is shown before the next job may clear it.
    qolm::RunOnUiThread([] {});
    app.SetRunning(0);
    return result;
}
