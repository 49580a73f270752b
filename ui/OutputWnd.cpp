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

} // namespace

CTabWnd::CTabWnd(wxWindow* parent, wxWindowID id)
    : wxAuiNotebook(parent, id, wxDefaultPosition, wxDefaultSize,
                    wxAUI_NB_BOTTOM | wxAUI_NB_TAB_SPLIT | wxAUI_NB_TAB_MOVE) {
    Bind(wxEVT_CONTEXT_MENU, NoContextMenu);
}

COutputWnd::COutputWnd(wxWindow* parent, wxWindowID id) : wxPanel(parent, id) {
    m_wndTabs = new CTabWnd(this, ID_OUTPUT_TABS);
    m_wndLogList = new CTessarinListCtrl(
        m_wndTabs, ID_LOG_LIST, wxLC_REPORT | wxLC_SINGLE_SEL | wxLC_NO_HEADER | wxBORDER_NONE);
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
    m_LogLines.push_back(line);
    m_wndLogList->InsertItem(m_wndLogList->GetItemCount(), ShownLineText(line));
}

void COutputWnd::ClearLog() {
    m_LogLines.clear();
    m_wndLogList->DeleteAllItems();
}
