/*
 * Builds the status bar with a hidden gauge and keeps the gauge in the rectangle ProgressRect
 * gives on every resize.
 */
#include "ui/RibbonStatusBar.h"

#include <algorithm>

namespace {
enum { ID_PROGRESS = 337 };
}

CRibbonStatusBarCls::CRibbonStatusBarCls(wxWindow* parent, wxWindowID id)
    : wxStatusBar(parent, id, wxSTB_DEFAULT_STYLE & ~wxSTB_SIZEGRIP) {
    m_wndProgress = new wxGauge(this, ID_PROGRESS, 1000, wxDefaultPosition, wxDefaultSize,
                                wxGA_HORIZONTAL | wxGA_SMOOTH);
    m_wndProgress->Hide();
    Bind(wxEVT_SIZE, &CRibbonStatusBarCls::OnSize, this);
    // The empty handler swallows the context menu.
    Bind(wxEVT_CONTEXT_MENU, [](wxContextMenuEvent&) {});
}

// Width 1000 gives x 250, width 500, y 3 and height 17; width 400 gives 150 - 250 = -100, clamped
// to 0 by max.
wxRect CRibbonStatusBarCls::ProgressRect(int width) {
    const int right = width - kProgressInset;
    return wxRect(kProgressInset, kProgressTop, std::max(0, right - kProgressInset),
                  kProgressBottom - kProgressTop);
}

void CRibbonStatusBarCls::OnSize(wxSizeEvent& event) {
    // Skip lets the status bar still lay out its own fields.
    event.Skip();
    if (m_wndProgress) {
        m_wndProgress->SetSize(ProgressRect(event.GetSize().GetWidth()));
        m_wndProgress->Refresh();
    }
}
