#include "app/ScanThread.h"

#include "app/FolderTreeFeed.h"
#include "app/FrameTexts.h"
#include "app/MainFrameBase.h"
#include "app/UiDispatch.h"
#include "platform/MessageBox.h"
#include "platform/TextConv.h"
#include "platform/WindowMessages.h"

#include <chrono>
#include <new>
#include <string>

namespace {

// The archive pass reports every per-mille to its notify target, and each report would be a
// blocking send: thousands of waits on the interface thread for a bar that moves a pixel.
// Positions are passed on at most every kProgressInterval (and the last one of the range at once).
// The bar's reports are posted rather than waited for: the interface thread is often busy with
// the window Open has just reset when the range arrives, and the scan need not stand still for
// that. Posted calls run in the order they were made, before any later blocking send, so the bar
// moves exactly as before; everything else goes through unchanged.
class CProgressThrottle : public INotifyTarget {
  public:
    static constexpr std::chrono::milliseconds kProgressInterval{40};

    explicit CProgressThrottle(CMainFrameBase& frame) : m_Frame(frame) {}
    std::intptr_t SendMessage(unsigned message, std::uintptr_t wParam,
                              std::intptr_t lParam) override {
        if (message == UM_PROGRESS_RANGE) {
            m_nUpper = static_cast<std::uintptr_t>(lParam);
        } else if (message == UM_PROGRESS_POS) {
            // The scan reports after every member and every header, some 400,000 times for a
            // large archive, nearly always the per-mille it reported just before: a repeat would
            // not move the bar and is dropped before the clock is read.
            if (wParam == m_nLastSeen && wParam != m_nUpper)
                return 1;
            m_nLastSeen = wParam;
            const auto now = std::chrono::steady_clock::now();
            if (wParam != m_nUpper && now - m_lastPassed < kProgressInterval)
                return 1;
            m_lastPassed = now;
        } else {
            return m_Frame.SendMessage(message, wParam, lParam);
        }
        CMainFrameBase* frame = &m_Frame;
        qolm::PostToUiThread(
            [frame, message, wParam, lParam] { frame->SendMessage(message, wParam, lParam); });
        return 1;
    }

  private:
    CMainFrameBase& m_Frame;
    std::uintptr_t m_nUpper = 0;
    std::uintptr_t m_nLastSeen = ~std::uintptr_t{0}; // the position reported just before
    std::chrono::steady_clock::time_point m_lastPassed{};
};

} // namespace

void BuildFolderTree(CMainFrameBase* frame, const std::u16string& rootText,
                     const std::function<void()>& afterRoot) {
    CFolderTreeFeed tree(frame, rootText);
    if (afterRoot) {
        tree.ShowRoot();
        afterRoot();
    }
    const std::vector<OlmArchiveEntry>& entries = frame->m_OlmReader.m_ZipReader.m_Entries;
    for (std::size_t i = 0; i < entries.size(); ++i) {
        if (!tree.Add(i, entries[i]))
            break;
    }
    tree.Finish();
}

namespace {

// Tells the user how the scan went, in the log and in boxes owned by the main window. The reader
// only says what happened; every word about it is chosen here. members: the entries listed.
void TellScanOutcome(CMainFrameBase* frame, OlmScanOutcome outcome, std::size_t members) {
    const auto box = [frame](const std::u16string& text, unsigned icon) {
        ShowMessageBox(frame->OwnerWindow(), text, kApplicationTitle, MB_OK | icon);
    };
    switch (outcome) {
    case OlmScanOutcome::NotOpened:
        box(qolm::kMsgCantOpenSource, MB_ICONWARNING);
        return;
    case OlmScanOutcome::EmptyFile:
        box(qolm::kMsgSourceSizeZero, MB_ICONWARNING);
        return;
    case OlmScanOutcome::ReadFailed:
    case OlmScanOutcome::OutOfMemory: {
        // The folders shown while the scan ran went with it: the log keeps why.
        const std::u16string text = outcome == OlmScanOutcome::ReadFailed
                                        ? qolm::kMsgCantReadSource
                                        : qolm::kMsgScanOutOfMemory;
        frame->SendLogLine(text);
        box(text, MB_ICONWARNING);
        return;
    }
    case OlmScanOutcome::Completed:
    case OlmScanOutcome::CutShort:
        break;
    }
    // A copy that stopped early lists the members before the cut: they are kept, and the user
    // learns that the rest is missing.
    std::u16string cutShort;
    if (outcome == OlmScanOutcome::CutShort)
        cutShort = qolm::kMsgCutShortBefore + DecimalText(members) + qolm::kMsgCutShortAfter;
    frame->SendCaption(qolm::kCaptionScanCompleted);
    if (!cutShort.empty())
        frame->SendLogLine(cutShort);
    frame->SendLogLine(qolm::kLogScanCompleted);
    if (!cutShort.empty())
        box(cutShort, MB_ICONWARNING);
    box(qolm::kMsgScanCompleted, MB_ICONINFORMATION);
}

// The scan's listeners, the progress target and the entry observer, set on the reader for one
// scan and put back as they were when it ends, however it ends: the throttle and the tree feed
// live on this thread's stack, and the reader must not keep them past it.
class CScanListeners {
  public:
    CScanListeners(COlmZipReader& zip, INotifyTarget& progress, IScanEntryObserver& observer)
        : m_Zip(zip), m_pProgressBefore(zip.m_hNotifyWnd), m_pObserverBefore(zip.m_pEntryObserver) {
        zip.m_hNotifyWnd = &progress;
        zip.m_pEntryObserver = &observer;
    }
    ~CScanListeners() {
        m_Zip.m_hNotifyWnd = m_pProgressBefore;
        m_Zip.m_pEntryObserver = m_pObserverBefore;
    }
    CScanListeners(const CScanListeners&) = delete;
    CScanListeners& operator=(const CScanListeners&) = delete;

  private:
    COlmZipReader& m_Zip;
    INotifyTarget* m_pProgressBefore;
    IScanEntryObserver* m_pObserverBefore;
};

void ScanAndBuildTree(CMainFrameBase* frame) {
    CAppShared& app = frame->App();
    const std::u16string path = app.m_strOlmPath;
    COlmItemReader& reader = frame->m_OlmReader;
    COlmZipReader& zip = reader.m_ZipReader;
    CProgressThrottle progress(*frame);
    reader.SetEncodeHeaders(1);
    // The interface thread waits for the scan: it can prepare the tree's drawing meanwhile.
    qolm::PostToUiThread([frame] { frame->WarmUpFolderTree(); });

    OlmScanOutcome outcome;
    {
        // The window takes the folders while the rest of the archive is read, not after it.
        CFolderTreeFeed tree(frame, path);
        try {
            const CScanListeners listening(zip, progress, tree);
            outcome = zip.ScanArchive(path);
        } catch (...) {
            tree.Withdraw();
            throw;
        }
        if (ScanListed(outcome))
            tree.Finish();
        else
            tree.Withdraw(); // the scan took its entries back
    }
    app.SetRunning(0);
    frame->ShowProgressBar(false);
    TellScanOutcome(frame, outcome, zip.m_Entries.size());
}

} // namespace

void ScanThreadProc(CMainFrameBase* frame) {
    const auto endJob = [frame] {
        frame->App().SetRunning(0);
        frame->ShowProgressBar(false);
    };
    try {
        ScanAndBuildTree(frame);
    } catch (const std::bad_alloc&) {
        // The tree ran out of memory after the scan: the entries stay, with the folders that
        // made it into the tree, and the user hears why the rest is missing.
        endJob();
        TellScanOutcome(frame, OlmScanOutcome::OutOfMemory, 0);
    } catch (...) {
        endJob();
        throw;
    }
}
