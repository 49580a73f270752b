// The bar under the ribbon that names what the window shows: the product, the opened archive
// or the listed folder. The text is left-aligned in the interface's bold font.
#pragma once

#include <wx/panel.h>
#include <wx/stattext.h>

class CCaptionBar : public wxPanel {
  public:
    CCaptionBar(wxWindow* parent, wxWindowID id);
    void SetText(const wxString& text);
    wxString GetText() const { return m_label->GetLabel(); }

  private:
    void OnPaint(wxPaintEvent& event);

    wxStaticText* m_label = nullptr;
};
