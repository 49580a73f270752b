// A main frame without windows for the jobs' headless tests: every window effect a job or command
// asks for becomes a line in `effects`, in the order the interface thread saw it, and the tree,
// grid and log keep what they were given. CTestUiLoop stands in for the window layer's event
// loop, so workers cross to the test's thread exactly as they cross to the interface thread.
#pragma once

#include "app/MainFrameBase.h"
#include "app/UiDispatch.h"
#include "platform/TextConv.h"
#include "platform/WindowMessages.h"
#include "tests/app/FolderTreeList.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <regex>
#include <string>
#include <thread>
#include <vector>

// The test's thread becomes the interface thread: calls that workers post or send wait in a
// queue until RunUntil runs them.
class CTestUiLoop {
  public:
    CTestUiLoop() {
        qolm::UiThreadHooks hooks;
        hooks.post = [this](std::function<void()> call) {
            if (beforeQueued)
                beforeQueued();
            std::lock_guard<std::mutex> lock(m_Mutex);
            m_Queue.push_back(std::move(call));
            m_mostQueued = std::max(m_mostQueued, m_Queue.size());
            m_Queued.notify_all();
            return true;
        };
        hooks.isUiThread = [id = std::this_thread::get_id()] {
            return std::this_thread::get_id() == id;
        };
        qolm::SetUiThreadHooks(std::move(hooks));
    }
    ~CTestUiLoop() { qolm::SetUiThreadHooks({}); }
    CTestUiLoop(const CTestUiLoop&) = delete;
    CTestUiLoop& operator=(const CTestUiLoop&) = delete;

    // Runs on the calling thread before each call posted or sent to the interface thread is
    // queued. Set it before a worker starts.
    std::function<void()> beforeQueued;

    // Calls waiting now, and the most that ever waited at once.
    std::size_t Queued() {
        std::lock_guard<std::mutex> lock(m_Mutex);
        return m_Queue.size();
    }
    std::size_t MostQueued() {
        std::lock_guard<std::mutex> lock(m_Mutex);
        return m_mostQueued;
    }

    // Runs queued calls until `done` answers true with nothing queued; false when the time is up.
    bool RunUntil(const std::function<bool()>& done,
                  std::chrono::seconds limit = std::chrono::seconds(60)) {
        const auto end = std::chrono::steady_clock::now() + limit;
        for (;;) {
            std::function<void()> call;
            {
                std::unique_lock<std::mutex> lock(m_Mutex);
                if (m_Queue.empty()) {
                    lock.unlock();
                    if (done())
                        return true;
                    lock.lock();
                    if (std::chrono::steady_clock::now() > end)
                        return false;
                    m_Queued.wait_for(lock, std::chrono::milliseconds(5));
                    continue;
                }
                call = std::move(m_Queue.front());
                m_Queue.pop_front();
            }
            call();
        }
    }

  private:
    std::mutex m_Mutex;
    std::condition_variable m_Queued;
    std::deque<std::function<void()>> m_Queue;
    std::size_t m_mostQueued = 0;
};

// Job lines carry the local time; the tests compare them with the stamp replaced by "<time>".
inline std::string WithoutTimeStamp(const std::string& line) {
    static const std::regex stamp(R"([A-Z][a-z]{2}-\d\d-\d{4}\(\d\d-\d\d-\d\d-[AP]M\))");
    return std::regex_replace(line, stamp, "<time>");
}

class CRecordingFrame : public CMainFrameBase {
  public:
    explicit CRecordingFrame(CAppShared& app) : CMainFrameBase(app) {}
    ~CRecordingFrame() override { FreeRowRecords(m_RowRecords); }

    std::vector<std::string> effects; // interface thread only
    CFolderTreeList tree;
    CItemGridModel grid;
    std::vector<std::u16string> log;
    int lastProgressPos = -1;
    // Rows the grid showed at its last sync. How many syncs a listing takes depends on how fast
    // the machine is, so they are not effects of their own.
    std::size_t syncedRows = 0;
    bool acceptSettings = true;      // the answer of the file-setting dialog
    std::u16string settingsOlmPath;  // what the dialog's OK puts in as the OLM file
    std::u16string settingsTempPath; // and as the temporary folder (when not empty)

    void Note(const std::string& effect) {
        EXPECT_TRUE(qolm::IsUiThread()) << effect << " away from the interface thread";
        effects.push_back(WithoutTimeStamp(effect));
    }

    // IFrameView
    void SetProgressRange(int lower, int upper) override {
        Note("range " + std::to_string(lower) + "-" + std::to_string(upper));
    }
    void SetProgressPos(int pos) override {
        lastProgressPos = pos;
        if (onProgressPos)
            onProgressPos(pos);
    }
    std::function<void(int)> onProgressPos; // interface thread, at each step of the bar
    int OutputTabCount() const override { return 2; }
    void SelectOutputTab(int index) override { Note("tab " + std::to_string(index)); }
    void SetCaptionText(const std::u16string& text) override {
        Note("caption " + Utf16ToUtf8(text));
    }
    void ShowViewerPage(const std::u16string& path) override {
        const std::string page = Utf16ToUtf8(path);
        const std::size_t dot = page.rfind('.');
        Note("page " + (dot == std::string::npos ? std::string("(none)") : page.substr(dot)));
    }
    void AppendLogLine(const std::u16string& line) override {
        log.push_back(line);
        Note("log " + Utf16ToUtf8(line));
    }
    void ClearViewer() override { Note("clear viewer"); }
    void ClearGrid() override {
        grid.RemoveAll();
        Note("clear grid");
    }
    void ResetGrid() override {
        grid.Reset();
        Note("reset grid");
    }
    void RestoreListedFolder(std::intptr_t item) override {
        Note("restore folder " + std::to_string(item));
    }
    std::u16string GetFolderText(std::intptr_t item) override {
        return tree.m_Folders.at(static_cast<std::size_t>(item) - 1).text;
    }
    void PumpMessages() override {}
    void* OwnerWindow() override { return this; }

    // CMainFrameBase
    void ShowProgressBar(bool show) override {
        qolm::RunOnUiThread([this, show] { Note(show ? "progress shown" : "progress hidden"); });
    }
    void ResetProgressBar() override { Note("progress reset"); }
    IFolderTreeSink& FolderTreeSink() override { return tree; }
    void FreezeFolderTree() override { Note("tree frozen"); }
    void ThawFolderTree() override {
        Note("tree thawed, " + std::to_string(tree.m_Folders.size()) + " folders");
    }
    void WarmUpFolderTree() override { Note("tree warmed up"); }
    void ClearFolderTree() override {
        tree = CFolderTreeList();
        Note("clear tree");
    }
    bool FolderTreeIsEmpty() const override { return tree.m_Folders.empty(); }
    int CountCheckedFolders() const override { return 0; }
    std::uint32_t GetFolderEntryIndex(std::intptr_t item) override {
        return tree.m_Folders.at(static_cast<std::size_t>(item) - 1).data;
    }
    void AddGridRowUnsynced(CItemGridModel::Row row) override { grid.AddRow(std::move(row)); }
    void SyncGridRows() override {
        EXPECT_TRUE(qolm::IsUiThread());
        syncedRows = grid.GetRowCount();
    }
    const CItemGridModel& GridModel() const override { return grid; }
    std::vector<std::u16string> GridColumnTitles() const override {
        return std::vector<std::u16string>(CItemGridModel::kColumnCount, u"column");
    }
    void ClearLog() override {
        log.clear();
        Note("clear log");
    }
    std::vector<std::u16string> LogLines() const override { return log; }
    void ShowLastLogLine() override { Note("last log line shown"); }
    std::unique_ptr<IPreviewSink> CreatePreviewSink() override;
    bool AskOpenSettings() override {
        Note("file-setting dialog");
        if (acceptSettings) {
            m_App.m_strOlmPath = settingsOlmPath;
            if (!settingsTempPath.empty())
                m_App.m_strTempPath = settingsTempPath;
        }
        return acceptSettings;
    }
    void SetBusyCursor(bool busy) override { Note(busy ? "busy" : "not busy"); }

    // The item handle of the tree folder with this path below the root (0 when none).
    std::intptr_t FolderItem(const std::string& path) const {
        for (std::size_t i = 0; i < tree.m_Folders.size(); ++i) {
            if (tree.m_Folders[i].depth > 0 && Utf16ToUtf8(tree.PathOf(i + 1)) == path)
                return static_cast<std::intptr_t>(i + 1);
        }
        return 0;
    }
};

// The viewer's side of a preview: each effect is noted on the interface thread.
class CRecordingPreviewSink : public IPreviewSink {
  public:
    explicit CRecordingPreviewSink(CRecordingFrame& frame) : m_Frame(frame) {}
    void ShowViewerPage(const qolm::CWorkingFile& page) override {
        m_Frame.SendViewerPage(page.PinnedPath());
    }
    void SelectOutputTab(int index) override {
        m_Frame.SendMessage(UM_SELECT_OUTPUT_TAB, static_cast<std::uintptr_t>(index), 0);
    }
    void SetHeaderTexts(const std::u16string& to, const std::u16string& from,
                        const std::u16string& subject, const std::u16string& date) override {
        Note("header " + Utf16ToUtf8(subject) + " | " + Utf16ToUtf8(from) + " | " +
             Utf16ToUtf8(to) + " | " + Utf16ToUtf8(date));
    }
    void BeginItemText(bool withDetails) override {
        Note(withDetails ? "text with details" : "text");
    }
    void SetItemText(const std::u16string& text) override {
        Note("item text " + Utf16ToUtf8(text));
    }
    void AddDetail(const std::u16string& name, const std::u16string& value) override {
        Note("detail " + Utf16ToUtf8(name) + "=" + Utf16ToUtf8(value));
    }
    void AddAttachment(const std::u16string& name) override {
        qolm::PostToUiThread(
            [frame = &m_Frame, text = Utf16ToUtf8(name)] { frame->Note("attachment " + text); });
    }
    void ShowMessageView() override { Note("message view"); }
    void ShowMessage(const std::u16string& text) override { Note("box " + Utf16ToUtf8(text)); }

  private:
    void Note(const std::string& effect) {
        qolm::RunOnUiThread([this, &effect] { m_Frame.Note(effect); });
    }
    CRecordingFrame& m_Frame;
};

inline std::unique_ptr<IPreviewSink> CRecordingFrame::CreatePreviewSink() {
    return std::make_unique<CRecordingPreviewSink>(*this);
}
