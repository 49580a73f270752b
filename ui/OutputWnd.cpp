#include "ui/OutputWnd.h"

#include "ui/MainFrame.h"
#include "ui/ShownLineText.h"

#include <wx/settings.h>
#include <wx/sizer.h>

namespace {

enum { ID_OUTPUT_TABS = 331, ID_LOG_LIST = 332 };

// Wide enough for any log line; longer ones are cut at the column's edge.
constexpr int kLogColumnWidth = 1500;

void NoContextMenu(wxContextMenuEvent&) {}

// The log list asks for the text of the rows it draws: a log of 20,000 lines holds them once, as
// the log keeps them, and letting the oldest go moves no rows of the window.
class CLogListCtrl : public CTessarinListCtrl {
  public:
    CLogListCtrl(wxWindow* parent, wxWindowID id, const qolm::CLogLines& log)
        : CTessarinListCtrl(parent, id,
                            wxLC_REPORT | wxLC_VIRTUAL | wxLC_SINGLE_SEL | wxLC_NO_HEADER |
                                wxBORDER_NONE),
          m_Log(log) {}

  private:
    wxString OnGetItemText(long item, long) const override {
        return ShownLineText(m_Log.Row(static_cast<std::size_t>(item)));
    }
    const qolm::CLogLines& m_Log;
};

} // namespace

CTabWnd::CTabWnd(wxWindow* parent, wxWindowID id)
    : wxAuiNotebook(parent, id, wxDefaultPosition, wxDefaultSize,
                    wxAUI_NB_BOTTOM | wxAUI_NB_TAB_SPLIT | wxAUI_NB_TAB_MOVE) {
    Bind(wxEVT_CONTEXT_MENU, NoContextMenu);
}

COutputWnd::COutputWnd(wxWindow* parent, wxWindowID id) : wxPanel(parent, id) {
    m_wndTabs = new CTabWnd(this, ID_OUTPUT_TABS);
    m_wndLogList = new CLogListCtrl(m_wndTabs, ID_LOG_LIST, m_Log);
    m_wndLogList->InsertColumn(0, "rtrt", wxLIST_FORMAT_LEFT, kLogColumnWidth);
    m_wndLogList->SetFont(wxSystemSettings::GetFont(wxSYS_DEFAULT_GUI_FONT));
    m_wndTabs->AddPage(m_wndLogList, "Log Window", true);
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    sizer->Add(m_wndTabs, 1, wxEXPAND);
    SetSizer(sizer);
    Bind(wxEVT_CONTEXT_MENU, NoContextMenu);
    if (auto* frame = dynamic_cast<CMainFrame*>(wxGetTopLevelParent(this)))
        frame->SetOutputWnd(this);
}

void COutputWnd::SetFileViewer(wxWindow* viewer) {
    m_wndFileViewer = viewer;
    m_wndFileViewer->SetFont(wxSystemSettings::GetFont(wxSYS_DEFAULT_GUI_FONT));
    m_wndTabs->AddPage(viewer, "File Viewer", false);
    m_wndTabs->SetSelection(kTabLog);
}

void COutputWnd::AppendLogLine(const std::u16string& line) {
    const std::uint64_t droppedBefore = m_Log.Dropped();
    m_Log.Append(line);
    m_wndLogList->SetItemCount(static_cast<long>(m_Log.RowCount()));
    // A line let go moves every row up by one: what the list shows is drawn anew.
    const long last = static_cast<long>(m_Log.RowCount()) - 1;
    if (m_Log.Dropped() != droppedBefore)
        m_wndLogList->Refresh();
    else
        m_wndLogList->RefreshItem(last);
    // A list that asks for its texts sends no event of its own for a new row: the log's is sent
    // here, as a list that holds its rows would send it.
    wxListEvent inserted(wxEVT_LIST_INSERT_ITEM, m_wndLogList->GetId());
    inserted.SetEventObject(m_wndLogList);
    inserted.m_itemIndex = last;
    m_wndLogList->GetEventHandler()->ProcessEvent(inserted);
}

void COutputWnd::ClearLog() {
    m_Log.Clear();
    m_wndLogList->SetItemCount(0);
    m_wndLogList->Refresh();
}
