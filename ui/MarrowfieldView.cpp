#include "ui/MarrowfieldView.h"

#include "ui/MainFrame.h"

#include <wx/sizer.h>

// The grid fills the view (proportion 1, wxEXPAND). Outside a CMainFrame the cast gives null and
// the view is not registered.
CMarrowfieldView::CMarrowfieldView(wxWindow* parent, wxWindowID id) : wxPanel(parent, id) {
    m_pGrid = CreateGrid();
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    sizer->Add(m_pGrid, 1, wxEXPAND);
    SetSizer(sizer);
    if (auto* frame = dynamic_cast<CMainFrame*>(wxGetTopLevelParent(this)))
        frame->SetGridView(this);
}

CTessarinGridCtrl* CMarrowfieldView::CreateGrid() {
    return new CTessarinGridCtrl(this);
}
