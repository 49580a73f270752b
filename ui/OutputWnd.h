// The bottom pane: a tab window with the log list ("Log Window", tab 0) and the file viewer
// ("File Viewer", tab 1).
#pragma once

#include "app/FrameController.h"
#include "app/LogFile.h"
#include "ui/TessarinListCtrl.h"

#include <wx/aui/auibook.h>
#include <wx/panel.h>

#include <string>
#include <vector>

class CMainFrame;

// The tab window: flat tabs at the bottom, none of them closable.
class CTabWnd : public wxAuiNotebook {
  public:
    CTabWnd(wxWindow* parent, wxWindowID id);
};

class COutputWnd : public wxPanel {
  public:
    enum { kTabLog = kOutputTabLog, kTabViewer = kOutputTabViewer };

    // `viewer` is created by the caller as a child of the tab window (GetTabWnd()) once the
    // pane exists; until then the tab shows nothing. Created inside the main frame, the pane hands
    // itself to the frame (SetOutputWnd).
    COutputWnd(wxWindow* parent, wxWindowID id);

    CTabWnd* GetTabWnd() const { return m_wndTabs; }
    // The log: one column without a header; lines are only appended, in order of arrival.
    CTessarinListCtrl* GetLogList() const { return m_wndLogList; }
    // Appends a line to the log: the list shows it as one line through the display cut (a folder
    // name in it may carry line ends or open a direction); the log keeps it as it is saved, at
    // most kMaxLogLineLength characters, and at most kMaxLogLines lines (CLogLines).
    void AppendLogLine(const std::u16string& line);
    // The log's rows, in order of arrival.
    const qolm::CLogLines& Log() const { return m_Log; }
    void ClearLog();
    wxWindow* GetFileViewer() const { return m_wndFileViewer; }
    // Puts the viewer in the "File Viewer" tab.
    void SetFileViewer(wxWindow* viewer);

  private:
    CTabWnd* m_wndTabs = nullptr;
    CTessarinListCtrl* m_wndLogList = nullptr;
    wxWindow* m_wndFileViewer = nullptr;
    qolm::CLogLines m_Log;
};
