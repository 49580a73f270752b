/*
 * Collects the folder entries a worker lists into batches and posts each batch to the interface
 * thread, where one builder adds their paths under a frozen tree. A batch is posted once it
 * reaches the folder, nested-folder or label-character limits, or once its first folder has waited
 * kMaxWait. Larger totals since the interface thread last caught up make the worker wait for it
 * and pause. Both threads share Shared through a shared_ptr that every posted call holds. It keeps
 * the count of calls in flight, the condition variable the worker waits on, and the first
 * exception thrown; once that exception is set, later calls skip their work.
 */
#include "app/FolderTreeFeed.h"

#include "app/AppShared.h"
#include "app/FolderTreeBuilder.h"
#include "app/MainFrameBase.h"
#include "app/ShownText.h"
#include "app/UiDispatch.h"
#include "olm/OlmMemberNameRules.h"

#include <algorithm>
#include <condition_variable>
#include <exception>
#include <mutex>
#include <thread>
#include <utility>

struct CFolderTreeFeed::Shared {
    explicit Shared(IFolderTreeSink& sink) : builder(sink) {}

    // Interface thread: runs one hand-over's work unless an earlier one failed (the folders after
    // it would hang below items that are not there); records what it throws.
    template <typename Work> void Run(Work&& work) noexcept {
        try {
            if (!Failed())
                work();
        } catch (...) {
            std::lock_guard<std::mutex> lock(mutex);
            if (!error)
                error = std::current_exception();
        }
        // Reached whether the work ran, was skipped or threw, so each Post gets exactly one
        // decrement and every waiter rechecks its count.
        std::lock_guard<std::mutex> lock(mutex);
        --inFlight;
        done.notify_all();
    }
    bool Failed() {
        std::lock_guard<std::mutex> lock(mutex);
        return error != nullptr;
    }

    CFolderTreeBuilder builder; // interface thread only
    std::mutex mutex;
    std::condition_variable done;
    int inFlight = 0;         // hand-overs posted and not run yet
    std::exception_ptr error; // the first thing a hand-over threw
};

namespace {

// The folders name may add and the characters of their labels as the tree shows them: its
// components from the first that differs from the name before (whose folders exist already) to
// its end; empty components make no folder.
struct NewLabels {
    std::size_t folders = 0;
    std::size_t chars = 0;
};

// Example: a/b/c after a/b/x shares 4 units, and the last slash of a/b/ is at 3, so counting
// starts at 4 and finds 1 folder of 1 character. After an empty name, a//b starts at 0 and finds 2
// folders; the empty middle component counts none.
NewLabels LabelsAdded(std::u16string_view name, std::u16string_view previous) {
    const std::size_t shared =
        std::mismatch(name.begin(), name.end(), previous.begin(), previous.end()).first -
        name.begin();
    const std::size_t slash = name.substr(0, shared).rfind(u'/');
    NewLabels added;
    for (std::size_t begin = slash == std::u16string_view::npos ? 0 : slash + 1;
         begin < name.size();) {
        // A last component without a slash ends at the name's end, because find gives npos; begin
        // then passes the size and the loop stops.
        const std::size_t end = std::min(name.find(u'/', begin), name.size());
        if (end > begin) {
            ++added.folders;
            added.chars += std::min(end - begin, kShownLineLength);
        }
        begin = end + 1;
    }
    return added;
}

} // namespace

CFolderTreeFeed::CFolderTreeFeed(CMainFrameBase* frame, const std::u16string& rootText)
    : m_Frame(frame), m_Shared(std::make_shared<Shared>(frame->FolderTreeSink())) {
    m_Pending.reserve(kFoldersPerHandOver);
    // The root is the first call posted, so the interface thread makes it before any folder path.
    Post([rootText](Shared& shared) { shared.builder.AddRoot(rootText); });
}

CFolderTreeFeed::~CFolderTreeFeed() {
    m_Pending.clear();
    ClearPending();
    // Folders not yet handed over are dropped; the worker then blocks until every posted call has
    // run or been skipped.
    WaitForHandOvers(0);
}

bool CFolderTreeFeed::Add(std::size_t index, const OlmArchiveEntry& entry) {
    if (m_Frame->App().IsRunning() == 0)
        return false;
    if (!IsFolderEntryName(entry.Name))
        return true;
    const auto now = std::chrono::steady_clock::now();
    if (m_Pending.empty())
        m_firstPending = now;
    m_Pending.push_back(Folder{entry.Name, index});
    const NewLabels added = LabelsAdded(entry.Name, m_previousName);
    // A name adding n folders counts n - 1 nested ones; a name adding none counts 0 instead of
    // wrapping below zero.
    m_nPendingNested += added.folders > 0 ? added.folders - 1 : 0;
    m_nPendingFolders += added.folders;
    m_nPendingChars += added.chars;
    m_previousName = entry.Name;
    // The kMaxWait check runs only when a later folder arrives.
    if (m_Pending.size() >= kFoldersPerHandOver || m_nPendingNested >= kNestedFoldersPerHandOver ||
        m_nPendingChars >= kLabelCharsPerHandOver || now - m_firstPending >= kMaxWait)
        HandOver();
    return true;
}

void CFolderTreeFeed::HandOver() {
    if (m_Pending.empty())
        return;
    // Leaves at most kMaxHandOversInFlight - 1 in flight, so the Post below brings it to at most
    // kMaxHandOversInFlight.
    WaitForHandOvers(kMaxHandOversInFlight - 1);
    const bool turnStarted = m_nFoldersSinceTurn > 0 || m_nCharsSinceTurn > 0;
    // A turn with nothing handed over yet never waits, so even an oversized batch is posted.
    // Example: 1000 folders this turn plus 128 pending gives 1128 > 1024, so the worker waits for
    // all of them, pauses, and starts a turn that counts 128.
    if (turnStarted && (m_nFoldersSinceTurn + m_nPendingFolders > kFoldersPerTurn ||
                        m_nCharsSinceTurn + m_nPendingChars > kLabelCharsPerTurn)) {
        WaitForHandOvers(0);
        std::this_thread::sleep_for(kTurnPause);
        m_nFoldersSinceTurn = 0;
        m_nCharsSinceTurn = 0;
    }
    m_nFoldersSinceTurn += m_nPendingFolders;
    m_nCharsSinceTurn += m_nPendingChars;
    CMainFrameBase* frame = m_Frame;
    // Moved into a shared_ptr so the copyable std::function can carry it; the moved-from vector is
    // cleared and reserved again for the next batch.
    auto folders = std::make_shared<std::vector<Folder>>(std::move(m_Pending));
    m_Pending.clear();
    m_Pending.reserve(kFoldersPerHandOver);
    ClearPending();
    Post([frame, folders](Shared& shared) {
        // Held for the whole hand-over: the tree lays itself out once for its folders.
        frame->FreezeFolderTree();
        try {
            for (const Folder& folder : *folders)
                shared.builder.AddFolderPath(folder.name.str(), folder.index);
        } catch (...) {
            frame->ThawFolderTree();
            throw;
        }
        frame->ThawFolderTree();
    });
}

void CFolderTreeFeed::ClearPending() {
    m_nPendingNested = 0;
    m_nPendingFolders = 0;
    m_nPendingChars = 0;
}

void CFolderTreeFeed::Post(std::function<void(Shared&)> work) {
    {
        // Counted before posting, so the call cannot run and decrement first; a failed post undoes
        // the count and wakes waiters before rethrowing.
        std::lock_guard<std::mutex> lock(m_Shared->mutex);
        ++m_Shared->inFlight;
    }
    auto shared = m_Shared;
    try {
        qolm::PostToUiThread(
            [shared, work = std::move(work)] { shared->Run([&] { work(*shared); }); });
    } catch (...) {
        std::lock_guard<std::mutex> lock(m_Shared->mutex);
        --m_Shared->inFlight;
        m_Shared->done.notify_all();
        throw;
    }
}

void CFolderTreeFeed::WaitForHandOvers(int atMost) {
    std::unique_lock<std::mutex> lock(m_Shared->mutex);
    m_Shared->done.wait(lock, [this, atMost] { return m_Shared->inFlight <= atMost; });
}

void CFolderTreeFeed::ShowRoot() {
    WaitForHandOvers(0);
    std::lock_guard<std::mutex> lock(m_Shared->mutex);
    // The error stays set, so every later ShowRoot or Finish throws it again.
    if (m_Shared->error)
        std::rethrow_exception(m_Shared->error);
}

void CFolderTreeFeed::Finish() {
    HandOver();
    ShowRoot();
}

void CFolderTreeFeed::Withdraw() noexcept {
    m_Pending.clear();
    ClearPending();
    // With the name cleared, the next Add counts every component of its name as new, matching the
    // emptied tree.
    m_previousName = OlmEntryName(); // its entry is taken back
    WaitForHandOvers(0);
    CMainFrameBase* frame = m_Frame;
    try {
        qolm::RunOnUiThread([frame] { frame->ClearFolderTree(); });
    } catch (...) {
        // The interface thread is gone: so is the tree.
    }
}
