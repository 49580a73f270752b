#include "ui/ViewerPreviewSink.h"

#include "app/UiDispatch.h"
#include "platform/MessageBox.h"
#include "platform/WindowMessages.h"
#include "ui/MainFrame.h"
#include "ui/TessarinStaticViewer.h"
#include "ui/WxText.h"

#include <algorithm>

template <typename Change> void CViewerPreviewSink::OnViewer(Change change) {
    qolm::RunOnUiThread([this, &change] {
        if (CTessarinStaticViewer* viewer = m_Frame.GetFileViewer())
            change(*viewer);
    });
}

void CViewerPreviewSink::ShowViewerPage(const qolm::CWorkingFile& page) {
    // The browser is sent a path that reaches the file through its folder held open, not the
    // path's text, whose folders another user may have swapped since the file was made.
    const std::u16string pinned = page.PinnedPath();
    const wxString path = ToWxPath(pinned);
    if (path.Lower().EndsWith(".mht")) {
        // The message file is read through its descriptor, parsed and made into a page here, on
        // the worker; the browser then only sets the ready page when the frame's page message
        // reaches it, under the same path.
        CQuillmornWebBrowser::PreparedPage prepared =
            CQuillmornWebBrowser::PrepareMessagePage(page.Fd(), path);
        OnViewer([&prepared](CTessarinStaticViewer& viewer) {
            viewer.GetBrowser().SetPreparedPage(std::move(prepared));
        });
    }
    m_Frame.SendViewerPage(pinned);
}

void CViewerPreviewSink::SelectOutputTab(int index) {
    m_Frame.SendMessage(UM_SELECT_OUTPUT_TAB, static_cast<std::uintptr_t>(index), 0);
}

void CViewerPreviewSink::SetHeaderTexts(const std::u16string& to, const std::u16string& from,
                                        const std::u16string& subject, const std::u16string& date) {
    OnViewer([&](CTessarinStaticViewer& viewer) {
        viewer.SetHeaderTexts(ToWxText(subject), ToWxText(from), ToWxText(to), ToWxText(date));
    });
}

void CViewerPreviewSink::BeginItemText(bool withDetails) {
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

void CViewerPreviewSink::SetItemText(const std::u16string& text) {
    OnViewer([&](CTessarinStaticViewer& viewer) { viewer.GetTextView().SetValue(ToWxText(text)); });
}

void CViewerPreviewSink::AddDetail(const std::u16string& name, const std::u16string& value) {
    OnViewer(
        [&](CTessarinStaticViewer& viewer) { viewer.AddDetail(ToWxText(name), ToWxText(value)); });
}

void CViewerPreviewSink::AddDetails(const std::vector<ContactDetailRow>& rows) {
    // A group's members come over in a few crossings rather than one per member; each holds the
    // interface thread for a few milliseconds only.
    constexpr std::size_t kRowsPerCrossing = 500;
    for (std::size_t first = 0; first < rows.size(); first += kRowsPerCrossing) {
        const std::size_t end = std::min(rows.size(), first + kRowsPerCrossing);
        OnViewer([&](CTessarinStaticViewer& viewer) {
            for (std::size_t i = first; i < end; ++i)
                viewer.AddDetail(ToWxText(rows[i].Name), ToWxText(rows[i].Value));
        });
    }
}

void CViewerPreviewSink::AddAttachment(const std::u16string& name) {
    // Posted, not waited for: the first icon of a kind can take the interface thread a while to
    // find, and the worker meanwhile writes the message file. The names still arrive in order,
    // before anything the worker sends later (see PreviewItemThreadProc's end).
    CMainFrame* frame = &m_Frame;
    qolm::PostToUiThread([frame, text = ToWxText(name)] {
        if (CTessarinStaticViewer* viewer = frame->GetFileViewer())
            viewer->AddAttachment(text);
    });
}

void CViewerPreviewSink::ShowMessageView() {
    OnViewer([](CTessarinStaticViewer& viewer) { viewer.ShowParts(true, false); });
}

void CViewerPreviewSink::ShowMessage(const std::u16string& text) {
    ShowMessageBox(m_Frame.OwnerWindow(), text, kApplicationTitle, MB_OK | MB_ICONINFORMATION);
}
