/*
 * Builds the about box at fixed dialog-unit positions, writes the product name onto the banner
 * picture and hands link clicks to the shell-open helper. The dialog, the banner and the version
 * text each take left-down, motion and left-up handlers that together move the box: StartDrag
 * records the pointer's offset from the box's corner and captures the mouse, Drag keeps that
 * offset as the pointer moves, and EndDrag releases the capture. m_dragSource is the shared state:
 * it is set only between a press and its release or a lost capture.
 */
#include "ui/TessarinAboutDlg.h"

#include "app/FrameTexts.h"
#include "app/ShellOpen.h"
#include "platform/MessageBox.h"
#include "ui/ResImages.h"
#include "ui/WxText.h"

#include <wx/button.h>
#include <wx/dcmemory.h>
#include <wx/statbmp.h>
#include <wx/statline.h>

// Reserved example names: this build has no real maker's site or mailboxes behind it.
const char* const CTessarinAboutDlg::kWebSite = "https://www.quillmorn.example";
const char* const CTessarinAboutDlg::kSupportAddress = "support@quillmorn.example";
const char* const CTessarinAboutDlg::kSalesAddress = "sales@quillmorn.example";

namespace {

// Positions in dialog units, as the box was laid out.
wxPoint Dlu(wxWindow* w, int x, int y) {
    // Dialog units scale with the dialog's font, so the layout follows the system font size.
    return w->ConvertDialogToPixels(wxPoint(x, y));
}
wxSize DluSize(wxWindow* w, int cx, int cy) {
    return w->ConvertDialogToPixels(wxSize(cx, cy));
}

// The banner picture with the product's name written on it in the interface's own font.
wxBitmap MakeBanner(const wxSize& size) {
    // When the picture is missing, the empty bitmap is returned as it is and no text is drawn.
    wxBitmap bitmap = LoadResBitmap("about_banner", size);
    if (!bitmap.IsOk())
        return bitmap;
    wxMemoryDC dc(bitmap);
    // The text starts right of the banner's left part; a banner 104 pixels high gives x = 140.
    const int x = size.GetHeight() * 140 / 104;
    dc.SetFont(wxFontInfo(18).Family(wxFONTFAMILY_SWISS).Bold());
    dc.SetTextForeground(*wxWHITE);
    const wxSize title = dc.GetTextExtent(ToWxText(qolm::kProductName));
    // The title's bottom sits 4 pixels below the middle and the subtitle starts 8 below it, so the
    // two lines do not overlap.
    dc.DrawText(ToWxText(qolm::kProductName), x, size.GetHeight() / 2 - title.GetHeight() + 4);
    dc.SetFont(wxFontInfo(10).Family(wxFONTFAMILY_SWISS));
    dc.SetTextForeground(wxColour(214, 228, 250));
    dc.DrawText("Outlook for Mac archive viewer", x + 2, size.GetHeight() / 2 + 8);
    // The bitmap is taken out of the DC before it is returned, so the drawing is finished on it.
    dc.SelectObject(wxNullBitmap);
    return bitmap;
}

} // namespace

CTessarinAboutDlg::CTessarinAboutDlg(wxWindow* parent)
    : wxDialog(parent, wxID_ANY, ToWxText(kApplicationTitle), wxDefaultPosition, wxDefaultSize,
               wxCAPTION | wxSYSTEM_MENU | wxCLOSE_BOX),
      m_font(wxFontInfo(11).Family(wxFONTFAMILY_SWISS).FaceName("Arial").Weight(600)) {
    SetBackgroundColour(*wxWHITE);
    SetClientSize(DluSize(this, 263, 166));

    const wxSize bannerSize = DluSize(this, 263, 52);
    // The banner spans the whole client width, both being 263 dialog units wide.
    auto* banner =
        new wxStaticBitmap(this, wxID_ANY, MakeBanner(bannerSize), wxPoint(0, 0), bannerSize);

    m_staticVersion = new wxStaticText(this, ID_VERSION, ToWxText(qolm::kAboutVersion),
                                       Dlu(this, 72, 65), DluSize(this, 170, 12));
    m_staticVersion->SetFont(m_font);

    // The site link opens its address as given; the two mail links get "mailto:" in front.
    m_btnWebSite = new wxHyperlinkCtrl(this, ID_WEBSITE, kWebSite, kWebSite, Dlu(this, 89, 82));
    m_btnWebSite->SetToolTip("Company website");
    m_btnSupport = new wxHyperlinkCtrl(this, ID_SUPPORT, kSupportAddress,
                                       wxString("mailto:") + kSupportAddress, Dlu(this, 89, 93));
    m_btnSupport->SetToolTip("Support email address");
    m_btnSales = new wxHyperlinkCtrl(this, ID_SALES, kSalesAddress,
                                     wxString("mailto:") + kSalesAddress, Dlu(this, 89, 104));
    m_btnSales->SetToolTip("Sales email address");
    // Handling the event here without Skip keeps each control from opening the address by itself.
    for (wxHyperlinkCtrl* link : {m_btnWebSite, m_btnSupport, m_btnSales})
        link->Bind(wxEVT_HYPERLINK, &CTessarinAboutDlg::OnLink, this);

    new wxStaticLine(this, wxID_ANY, Dlu(this, 10, 139), DluSize(this, 245, 1));
    auto* ok = new wxButton(this, wxID_OK, "OK", Dlu(this, 118, 146), DluSize(this, 50, 16));
    ok->SetDefault();

    // The char hook sees keys before the focused control does, which is why Enter and Esc can be
    // held back here.
    Bind(wxEVT_CHAR_HOOK, &CTessarinAboutDlg::OnCharHook, this);
    // The OK button and the links are left out, so pressing them still works as a click.
    for (wxWindow* window : {static_cast<wxWindow*>(this), static_cast<wxWindow*>(banner),
                             static_cast<wxWindow*>(m_staticVersion)})
        MakeDraggable(window);
    CentreOnParent();
}

void CTessarinAboutDlg::OnLink(wxHyperlinkEvent& event) {
    // Through the shell stand-in, so the link is opened like every other address.
    qolm::ShellOpen(this, FromWx(event.GetURL()));
}

void CTessarinAboutDlg::OnCharHook(wxKeyEvent& event) {
    switch (event.GetKeyCode()) {
    case WXK_RETURN:
    case WXK_NUMPAD_ENTER:
    case WXK_ESCAPE:
        return; // swallowed: neither key presses a button or closes the box
    default:
        // Other keys, such as Tab or Space on OK, go on as usual.
        event.Skip();
    }
}

void CTessarinAboutDlg::MakeDraggable(wxWindow* window) {
    window->Bind(wxEVT_LEFT_DOWN, &CTessarinAboutDlg::StartDrag, this);
    window->Bind(wxEVT_MOTION, &CTessarinAboutDlg::Drag, this);
    window->Bind(wxEVT_LEFT_UP, &CTessarinAboutDlg::EndDrag, this);
    window->Bind(wxEVT_MOUSE_CAPTURE_LOST,
                 [this](wxMouseCaptureLostEvent&) { m_dragSource = nullptr; });
}

void CTessarinAboutDlg::StartDrag(wxMouseEvent& event) {
    m_dragSource = static_cast<wxWindow*>(event.GetEventObject());
    // The offset is in screen coordinates, so the press works from any of the three windows: a
    // press at (500,300) with the box at (400,250) gives (100,50), and a pointer at (520,310) then
    // moves the box to (420,260).
    const wxPoint screen = m_dragSource->ClientToScreen(event.GetPosition());
    m_dragOffset = screen - GetPosition();
    // Capture keeps motion events coming when the pointer leaves the window during the drag.
    m_dragSource->CaptureMouse();
}

void CTessarinAboutDlg::Drag(wxMouseEvent& event) {
    // Hovering without a press, or motion with the button up, moves nothing.
    if (m_dragSource == nullptr || !event.Dragging())
        return;
    Move(m_dragSource->ClientToScreen(event.GetPosition()) - m_dragOffset);
}

void CTessarinAboutDlg::EndDrag(wxMouseEvent&) {
    // Capture may already be gone, so it is released only when still held.
    if (m_dragSource && m_dragSource->HasCapture())
        m_dragSource->ReleaseMouse();
    m_dragSource = nullptr;
}
