#include "app/ListingThread.h"

#include "app/FolderListing.h"
#include "app/FrameTextLines.h"
#include "app/FrameTexts.h"
#include "app/ListingUiBatch.h"
#include "app/MainFrameBase.h"
#include "app/UiDispatch.h"
#include "platform/TextConv.h"
#include "platform/WindowMessages.h"

#include <string>

// The log line says the limit in words.
static_assert(kMaxItemFileSize == 64u << 20);

namespace {

std::function<void(std::size_t)> g_rowHookForTest;

// The listing's effects on the frame's windows; runs on the interface thread.
// Rows go into the grid's model as they come and the grid is brought in line once at the end of
// each batch (Settle). Nothing is painted while a batch runs, so the window still shows every
// caption, log line and progress step together with the rows listed before it.
class CFrameListingSink : public IListingSink {
  public:
    explicit CFrameListingSink(CMainFrameBase& frame) : m_Frame(frame) {}
    void ClearRows() override {
        m_bRowsPending = false;
        m_Frame.ClearGrid();
    }
    void AddRow(CItemGridModel::Row row) override {
        if (g_rowHookForTest)
            g_rowHookForTest(m_Frame.GridModel().GetRowCount());
        m_Frame.AddGridRowUnsynced(std::move(row));
        m_bRowsPending = true;
    }
    void ShowProgress(bool show) override { m_Frame.ShowProgressBar(show); }
    void SetProgressRange(std::uint64_t lower, std::uint64_t upper) override {
        m_Frame.SendMessage(UM_PROGRESS_RANGE, lower, static_cast<std::intptr_t>(upper));
    }
    void SetProgressPos(std::uint64_t position) override {
        m_Frame.SendMessage(UM_PROGRESS_POS, position, 0);
    }
    void SetCaption(const std::u16string& text) override { m_Frame.SendCaption(text); }
    void AppendLog(const std::u16string& line) override { m_Frame.SendLogLine(line); }
    void Settle() {
        if (m_bRowsPending) {
            m_bRowsPending = false;
            m_Frame.SyncGridRows();
        }
    }

  private:
    CMainFrameBase& m_Frame;
    bool m_bRowsPending = false; // interface thread only
};

} // namespace

void SetListingRowHookForTest(std::function<void(std::size_t)> hook) {
    g_rowHookForTest = std::move(hook);
}

int ListFolderItemsThreadProc(CMainFrameBase* frame) {
    CAppShared& app = frame->App();
    CFrameListingSink windows(*frame);
    try {
        std::u16string name;
        std::uint64_t index = 0;
        qolm::RunOnUiThread([frame, &name, &index] {
            const std::intptr_t item = frame->Controller().m_hListedFolder;
            name = frame->GetFolderText(item);
            index = frame->GetFolderEntryIndex(item);
        });
        // Full batches of rows are posted without waiting: the worker reads the next items while
        // the grid takes the last ones. The final flush waits until every row is in. Should the
        // listing throw, the sink drops what is still queued and waits for what was posted
        // before it goes: those calls refer to it.
        CUiCallBatch batch(
            [](const std::function<void()>& call) { qolm::RunOnUiThread(call); },
            [](std::function<void()> call) { qolm::PostToUiThread(std::move(call)); });
        batch.SetAfterEachBatch([&windows] { windows.Settle(); });
        CDeferredListingSink sink(windows, batch);
        CFolderListing listing(frame->m_OlmReader, frame->m_pCurrentMail, frame->m_RowRecords, sink,
                               [&app] { return app.IsRunning() != 0; });
        listing.ListFolderItems(name, index);
        // Item files too large to be read are passed over as damaged ones are, but the user
        // learns that the folder holds them.
        if (listing.TooLargeCount() > 0)
            sink.AppendLog(qolm::ItemsTooLargeLine(name, listing.TooLargeCount()));
        batch.Flush();
    } catch (...) {
        app.SetRunning(0);
        frame->m_OlmReader.ClearDocument(); // the next job reads its items alone
        qolm::RunOnUiThread([&windows] { windows.Settle(); });
        frame->ShowProgressBar(false);
        throw;
    }
    app.SetRunning(0);
    return 1;
}
