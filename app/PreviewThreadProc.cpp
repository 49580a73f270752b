#include "app/PreviewThreadProc.h"

#include "app/FrameTexts.h"
#include "app/MainFrameBase.h"
#include "app/PreviewItemThread.h"
#include "app/ShownText.h"
#include "app/UiDispatch.h"

int PreviewItemThreadProc(CMainFrameBase* frame) {
    CAppShared& app = frame->App();
    PreviewRequest request;
    qolm::RunOnUiThread([frame, &request] {
        const CItemGridModel::Row* row =
            frame->GridModel().FindRowById(frame->Controller().m_nPreviewRow);
        if (row == nullptr || row->data == nullptr)
            return;
        request.HasRow = true;
        // Only the line the header band shows of each cell is taken: a cell may hold megabytes,
        // and copying them here would hold the interface thread.
        const auto& cells = row->cells;
        request.To = ShownLine(cells[CItemGridModel::kColTo].text);
        request.From = ShownLine(cells[CItemGridModel::kColFrom].text);
        request.Subject = ShownLine(cells[CItemGridModel::kColSubject].text);
        request.DateTime = ShownLine(cells[CItemGridModel::kColDateTime].text);
        request.Record = *static_cast<const OlmRowRecord*>(row->data);
    });
    const std::unique_ptr<IPreviewSink> sink = frame->CreatePreviewSink();
    CItemPreview preview(frame->m_OlmReader, frame->m_pCurrentMail, *sink, app.m_strOlmPath,
                         app.m_strTempPath);
    int result = 0;
    try {
        result = preview.Run(request);
    } catch (...) {
        // Out of memory while the item was read or shown: told as a member that cannot be read.
        frame->m_OlmReader.ClearDocument();
        sink->ShowMessage(qolm::kMsgPreviewFailed);
    }
    if (!preview.FailureLine().empty())
        frame->SendLogLine(preview.FailureLine());
    if (!preview.LeftOutLine().empty())
        frame->SendLogLine(preview.LeftOutLine());
    for (const std::u16string& line : preview.UnreadAttachmentLines())
        frame->SendLogLine(line);
    // Whatever the preview posted to the viewer is shown before the next job may clear it.
    qolm::RunOnUiThread([] {});
    app.SetRunning(0);
    return result;
}
