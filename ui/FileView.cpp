/*
 * Builds the folder list pane. It creates the tree control, gives it the folder image strip, turns
 * on tri-state checks and item images, and keeps the tree one pixel inside the panel so OnPaint
 * can draw a border in that margin. When the top-level parent is the main frame, the pane
 * registers with the frame and aims the tree's owner and main window at it. Otherwise those
 * targets are left for the caller to set.
 */
#include "ui/FileView.h"

#include "ui/ControlImages.h"
#include "ui/MainFrame.h"

#include <wx/dcclient.h>
#include <wx/settings.h>

CFileView::CFileView(wxWindow* parent, wxWindowID id)
    : wxPanel(parent, id, wxDefaultPosition, wxDefaultSize,
              wxTAB_TRAVERSAL | wxFULL_REPAINT_ON_RESIZE) {
    m_wndFolderTree = new CXHtmlTree(this, kTreeId, CXHtmlTree::kDefaultStyle | wxBORDER_NONE);
    LoadFolderImages(m_FolderImages);
    // In wx, SetImageList does not take ownership, so the list is a member that lives as long as
    // the pane.
    m_wndFolderTree->SetImageList(&m_FolderImages);
    m_wndFolderTree->SetupTree(true, true);
    // After SetupTree, which turns tri-state off.
    m_wndFolderTree->SetTriState(true);
    m_wndFolderTree->SetItemImages(true);
    m_wndFolderTree->SetLocked(false);
    Bind(wxEVT_SIZE, &CFileView::OnSize, this);
    Bind(wxEVT_PAINT, &CFileView::OnPaint, this);
    Bind(wxEVT_SET_FOCUS, &CFileView::OnSetFocus, this);
    Bind(wxEVT_CONTEXT_MENU, [](wxContextMenuEvent&) {}); // no window here shows a menu
    AdjustLayout();
    // dynamic_cast gives null when the pane is not inside a CMainFrame, and the tree's targets are
    // then left unset.
    if (auto* frame = dynamic_cast<CMainFrame*>(wxGetTopLevelParent(this))) {
        frame->SetFileView(this);
        m_wndFolderTree->SetOwnerWindow(frame);
        m_wndFolderTree->SetMainWindow(frame);
    }
}

void CFileView::LoadFolderImages(wxImageList& list) {
    LoadImageStrip(list, "tree/folders.png", 16, 16, kFolderImageCount);
}

void CFileView::AdjustLayout() {
    const wxSize client = GetClientSize();
    // A one-pixel margin on each side. std::max keeps tiny panels from giving negative sizes: a
    // client width of 1 gives 0.
    m_wndFolderTree->SetSize(1, 1, std::max(0, client.x - 2), std::max(0, client.y - 2));
}

void CFileView::OnSize(wxSizeEvent& event) {
    AdjustLayout();
    event.Skip();
}

void CFileView::OnPaint(wxPaintEvent&) {
    wxPaintDC dc(this);
    // Inflate(1) gives the rectangle through the margin around the tree.
    wxRect rect = m_wndFolderTree->GetRect().Inflate(1);
    dc.SetPen(wxPen(wxSystemSettings::GetColour(wxSYS_COLOUR_BTNSHADOW)));
    dc.SetBrush(*wxTRANSPARENT_BRUSH);
    dc.DrawRectangle(rect);
}

void CFileView::OnSetFocus(wxFocusEvent&) {
    // Focus given to the pane goes on to the tree, so keys reach the tree.
    m_wndFolderTree->SetFocus();
}
