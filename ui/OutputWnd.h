// The bottom pane: a tab window with the log list ("Log Window", tab 0) and the file viewer
// ("File Viewer", tab 1).
#pragma once

#include "app/FrameController.h"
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
    // name in it may be long, carry line ends or open a direction); the log keeps it whole, as it
    // is saved.
    void AppendLogLine(const std::u16string& line);
    // The log's lines, whole, in order of arrival.
    const std::vector<std::u16string>& LogLines() const { return m_LogLines; }
    void ClearLog();
    wxWindow* GetFileViewer() const { return m_wndFileViewer; }
    // Puts the viewer in the "File Viewer" tab.
    void SetFileViewer(wxWindow* viewer);

  private:
    CTabWnd* m_wndTabs = nullptr;
    CTessarinListCtrl* m_wndLogList = nullptr;
    wxWindow* m_wndFileViewer = nullptr;
    std::vector<std::u16string> m_LogLines;
};
