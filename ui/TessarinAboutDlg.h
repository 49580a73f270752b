// The about box: banner, version, the maker's web site and two mail links, OK. Enter and Esc do
// nothing; the box can be dragged by any point of its surface.
#pragma once

#include <wx/dialog.h>
#include <wx/hyperlink.h>
#include <wx/stattext.h>

class CTessarinAboutDlg : public wxDialog {
  public:
    enum { ID_VERSION = 1027, ID_WEBSITE = 1002, ID_SUPPORT = 1003, ID_SALES = 1010 };

    static const char* const kWebSite;
    static const char* const kSupportAddress;
    static const char* const kSalesAddress;

    explicit CTessarinAboutDlg(wxWindow* parent);

    wxStaticText* Version() const { return m_staticVersion; }

  private:
    void OnLink(wxHyperlinkEvent& event);
    void OnCharHook(wxKeyEvent& event);
    void StartDrag(wxMouseEvent& event);
    void Drag(wxMouseEvent& event);
    void EndDrag(wxMouseEvent& event);
    void MakeDraggable(wxWindow* window);

    wxFont m_font;
    wxHyperlinkCtrl* m_btnWebSite = nullptr;
    wxHyperlinkCtrl* m_btnSupport = nullptr;
    wxHyperlinkCtrl* m_btnSales = nullptr;
    wxStaticText* m_staticVersion = nullptr;
    wxPoint m_dragOffset;
    wxWindow* m_dragSource = nullptr;
};
