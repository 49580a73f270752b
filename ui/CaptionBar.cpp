/*
 * Builds the caption bar: a borderless panel holding one bold label that ends in an ellipsis when
 * too long. The panel paints its own vertical gradient with a one-pixel line along the bottom.
 * SetText sets the label and the tooltip to the same text, so a cut-off label can still be read in
 * full.
 */
#include "ui/CaptionBar.h"

#include <wx/dcbuffer.h>
#include <wx/settings.h>
#include <wx/sizer.h>

CCaptionBar::CCaptionBar(wxWindow* parent, wxWindowID id)
    : wxPanel(parent, id, wxDefaultPosition, wxDefaultSize, wxTAB_TRAVERSAL | wxBORDER_NONE) {
    // OnPaint fills the whole client area itself, and wxAutoBufferedPaintDC needs this paint
    // background style.
    SetBackgroundStyle(wxBG_STYLE_PAINT);
    m_label = new wxStaticText(this, wxID_ANY, wxString(), wxDefaultPosition, wxDefaultSize,
                               wxST_NO_AUTORESIZE | wxST_ELLIPSIZE_END);
    wxFont bold = wxSystemSettings::GetFont(wxSYS_DEFAULT_GUI_FONT).Bold();
    bold.SetPointSize(bold.GetPointSize() + 1);
    m_label->SetFont(bold);
    m_label->SetForegroundColour(wxColour(30, 48, 80));
    auto* sizer = new wxBoxSizer(wxHORIZONTAL);
    sizer->Add(m_label, 1, wxALIGN_CENTER_VERTICAL | wxLEFT | wxRIGHT, 10);
    auto* outer = new wxBoxSizer(wxVERTICAL);
    outer->Add(sizer, 1, wxEXPAND | wxTOP | wxBOTTOM, 6);
    SetSizer(outer);
    Bind(wxEVT_PAINT, &CCaptionBar::OnPaint, this);
    // The empty handler swallows the context-menu event, so no menu opens from the bar.
    Bind(wxEVT_CONTEXT_MENU, [](wxContextMenuEvent&) {});
}

void CCaptionBar::SetText(const wxString& text) {
    m_label->SetLabel(text);
    m_label->SetToolTip(text);
    // Layout re-applies the sizer after the label changes.
    Layout();
}

void CCaptionBar::OnPaint(wxPaintEvent&) {
    wxAutoBufferedPaintDC dc(this);
    const wxRect rect = GetClientRect();
    dc.GradientFillLinear(rect, wxColour(233, 238, 246), wxColour(214, 223, 237), wxSOUTH);
    dc.SetPen(wxPen(wxColour(160, 174, 198)));
    // DrawLine leaves out its end point, so GetRight() + 1 makes the line reach the right edge.
    dc.DrawLine(rect.GetLeft(), rect.GetBottom(), rect.GetRight() + 1, rect.GetBottom());
}
