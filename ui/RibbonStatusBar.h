// The status bar: the product name on the left and the progress bar, hidden until a job shows
// it, kept 250 pixels in from both ends and 3 to 20 pixels from the top edge.
#pragma once

#include <wx/gauge.h>
#include <wx/statusbr.h>

class CRibbonStatusBarCls : public wxStatusBar {
  public:
    static constexpr int kProgressInset = 250;
    static constexpr int kProgressTop = 3;
    static constexpr int kProgressBottom = 20;

    CRibbonStatusBarCls(wxWindow* parent, wxWindowID id);

    wxGauge* Progress() const { return m_wndProgress; }
    // Where the progress bar goes in a status bar `width` pixels wide (no width below 500).
    static wxRect ProgressRect(int width);

  private:
    void OnSize(wxSizeEvent& event);

    wxGauge* m_wndProgress = nullptr;
};
