// The folder tree of an entry list, built on the interface thread from the folder members a worker
// hands over while it goes through the list (the scan as it finds them, the snapshot load after
// reading them). The worker only picks the folder members out; the tree's own bookkeeping and its
// items are made on the interface thread, so the scan spends no time and no fresh memory on them.
#pragma once

#include "olm/OlmArchiveEntry.h"
#include "olm/OlmZipReader.h"

#include <chrono>
#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <vector>

class CMainFrameBase;

// It is also the scan's entry observer: the scan hands it each member as it lists it.
class CFolderTreeFeed : public IScanEntryObserver {
  public:
    // Folder names handed over at a time; each hand-over costs the tree one layout.
    static constexpr std::size_t kFoldersPerHandOver = 128;
    // A member name of 1,024 characters can name 512 nested folders, and the interface thread
    // makes the items of a whole hand-over in one go. The worker counts the folders a name may
    // add below its first new one: those after the part it shares with the folder name before it
    // (which made those folders already), less one. Archives list a folder's subfolders one after
    // another, so a real name adds one folder or none and counts nothing here.
    static constexpr std::size_t kNestedFoldersPerHandOver = 1024;
    // The tree measures each label whole as its item is made (some 0.3 to 1 microseconds a
    // character): 128 labels of a thousand letters held the interface thread over 100 ms. The
    // worker counts the characters of the labels a name may add, one per byte of the name (a
    // label read as UTF-8 has no more), each at most kShownLineLength as the tree shows it; a
    // hand-over lays out this many, some 5 to 15 ms of measuring.
    static constexpr std::size_t kLabelCharsPerHandOver = 16 * 1024;
    // The interface thread runs every call queued for it, also those queued meanwhile, before it
    // draws or takes input again: the hand-overs in flight add up. Once this many folders (a
    // shown item costs up to some 20 microseconds beside its label) or label characters were
    // handed over since it last had nothing left to run, the worker waits until it has run them
    // all, and lets it turn to the window for kTurnPause before handing over more. A turn takes
    // a few tens of milliseconds, well under a tenth of a second on a busy machine. The window
    // draws between turns, laying out each label it shows again: with turns of half as many
    // characters, 900 labels of a thousand letters took three times as long to come in, and
    // the interface thread waited longer, not shorter.
    static constexpr std::size_t kFoldersPerTurn = 1024;
    static constexpr std::size_t kLabelCharsPerTurn = 64 * 1024;
    static constexpr std::chrono::milliseconds kTurnPause{1};
    // A folder waits no longer than this for the rest of its hand-over (when the next one comes).
    static constexpr std::chrono::milliseconds kMaxWait{20};
    // Hand-overs that may wait for the interface thread before the worker waits for them. The
    // interface thread is busy for a while after Open with the windows it reset; the scan goes on
    // meanwhile rather than waiting for it.
    static constexpr int kMaxHandOversInFlight = 64;

    // From the worker: queues the root item, text rootText, for the frame's (empty) tree.
    CFolderTreeFeed(CMainFrameBase* frame, const std::u16string& rootText);
    // Waits until nothing handed over is left to run: what runs later must not outlive the worker's
    // view of the tree.
    ~CFolderTreeFeed();
    CFolderTreeFeed(const CFolderTreeFeed&) = delete;
    CFolderTreeFeed& operator=(const CFolderTreeFeed&) = delete;

    // Worker: takes the entry at index of the frame's entry list when it names a folder. Its name
    // must stay in the names pool until Finish or Withdraw has returned. Once the running flag is
    // clear (Stop) nothing more is taken and false is returned: the folders already in stay.
    bool Add(std::size_t index, const OlmArchiveEntry& entry);
    void OnEntryListed(std::size_t index, const OlmArchiveEntry& entry) override {
        Add(index, entry);
    }
    // Worker: waits until the root and everything handed over is in the tree.
    void ShowRoot();
    // Worker: hands over what is left and waits until every folder is in the tree. Throws what the
    // tree threw; the folders already in stay.
    void Finish();
    // Worker: the entries given were taken back. Drops what is not handed over, waits for what was,
    // and empties the tree, so that no folder stands for an entry that is gone.
    void Withdraw() noexcept;

  private:
    struct Folder {
        OlmEntryName name;
        std::size_t index;
    };
    struct Shared;
    void HandOver();
    void ClearPending(); // the counts of m_Pending, once it is handed over or dropped
    // Queues work for the interface thread, counted as in flight until it has run.
    void Post(std::function<void(Shared&)> work);
    void WaitForHandOvers(int atMost);

    CMainFrameBase* m_Frame;
    std::shared_ptr<Shared> m_Shared;
    std::vector<Folder> m_Pending;
    // Counted as the worker sees them, against the folder name before (m_previousName, in the
    // names pool like the entries').
    std::size_t m_nPendingNested = 0;
    std::size_t m_nPendingFolders = 0;
    std::size_t m_nPendingChars = 0;
    // Handed over since the interface thread last had nothing left to run.
    std::size_t m_nFoldersSinceTurn = 0;
    std::size_t m_nCharsSinceTurn = 0;
    OlmEntryName m_previousName;
    std::chrono::steady_clock::time_point m_firstPending;
};
