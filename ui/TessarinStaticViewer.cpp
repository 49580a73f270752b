#include "ui/TessarinStaticViewer.h"

#include "ui/ControlImages.h"
#include "ui/ShownLineText.h"
#include "ui/UseShGetFileInfo.h"

#include <wx/control.h>
#include <wx/dcbuffer.h>
#include <wx/settings.h>

namespace {

constexpr int kFrameWidth = 6;
// The blank between the To text and the Date on their shared line of the header band, so that
// the two never read as one text.
constexpr int kHeaderFieldGap = 12;
const wxColour kFrameOuter(138, 146, 166);
const wxColour kFrameInner(106, 112, 128);

wxColour Step(const wxColour& from, const wxColour& to, int i, int k) {
    auto channel = [&](int c, int d) { return static_cast<unsigned char>(c + (d - c) * i / k); };
    return wxColour(channel(from.Red(), to.Red()), channel(from.Green(), to.Green()),
                    channel(from.Blue(), to.Blue()));
}

} // namespace

CTessarinStaticViewer::CTessarinStaticViewer(wxWindow* parent, wxWindowID id)
    : wxWindow(parent, id, wxDefaultPosition, wxDefaultSize, wxFULL_REPAINT_ON_RESIZE, "Preview") {
    SetBackgroundStyle(wxBG_STYLE_PAINT);
    const wxFont base = wxSystemSettings::GetFont(wxSYS_DEFAULT_GUI_FONT);
    m_fontBold = base.Bold();
    m_fontNormal = base;

    m_wndAttachments =
        new CTessarinListCtrl(this, kAttachmentsId, wxLC_LIST | wxLC_SINGLE_SEL | wxBORDER_THEME);
    m_wndAttachments->SetImageList(CUseShGetFileInfo::GetSystemImageList(true), wxIMAGE_LIST_SMALL);

    m_wndDetails = new CTessarinListCtrl(this, kDetailsId,
                                         wxLC_REPORT | wxLC_SINGLE_SEL | wxLC_HRULES | wxLC_VRULES |
                                             wxBORDER_THEME);
    m_wndDetails->AppendColumn("Name", wxLIST_FORMAT_LEFT, 200);
    m_wndDetails->AppendColumn("Value", wxLIST_FORMAT_LEFT, 200);
    m_wndDetails->EnableInfoTips(); // a long value can be read whole
    m_wndDetails->Hide();

    m_wndText =
        new wxTextCtrl(this, kTextId, wxString(), wxDefaultPosition, wxDefaultSize,
                       wxTE_MULTILINE | wxTE_READONLY | wxHSCROLL | wxTE_DONTWRAP | wxBORDER_THEME);
    m_wndText->Hide();

    m_wndBrowser = new CQuillmornWebBrowser(this, kBrowserId);
    m_wndBrowser->Navigate(StartPagePath());

    m_wndAttachments->Hide();
    m_bStartPage = true;

    Bind(wxEVT_PAINT, &CTessarinStaticViewer::OnPaint, this);
    Bind(wxEVT_SIZE, &CTessarinStaticViewer::OnSize, this);
    Bind(wxEVT_CONTEXT_MENU, [](wxContextMenuEvent&) {});
}

wxString CTessarinStaticViewer::StartPagePath() {
    return ControlResourceDir() + "/viewer/start.html";
}

void CTessarinStaticViewer::ShowFile(const wxString& path) {
    m_wndBrowser->Navigate(path);
}

void CTessarinStaticViewer::ShowParts(bool showBrowser, bool showDetails) {
    m_wndBrowser->Show(showBrowser);
    m_wndText->Show(showDetails);
    m_wndDetails->Show(showDetails);
}

void CTessarinStaticViewer::ClearView() {
    const bool wasStartPage = m_bStartPage;
    m_bStartPage = false;
    m_strSubject.clear();
    m_strFrom.clear();
    m_strTo.clear();
    m_strDate.clear();
    m_wndAttachments->Show();
    m_wndAttachments->DeleteAllItems();
    m_wndDetails->DeleteAllItems();
    m_wndText->Clear();
    m_wndDetails->Hide();
    m_wndText->Hide();
    if (wasStartPage) {
        // The item view's places take effect at once rather than at the next size change.
        const wxSize client = GetClientSize();
        LayoutChildren(client.x, client.y);
    }
    Refresh();
}

void CTessarinStaticViewer::SetHeaderTexts(const wxString& subject, const wxString& from,
                                           const wxString& to, const wxString& date) {
    // Each header text is one line of the band, whatever line ends or length the item's text has.
    m_strSubject = ShownLineText(subject);
    m_strFrom = ShownLineText(from);
    m_strTo = ShownLineText(to);
    m_strDate = ShownLineText(date);
    RefreshRect(m_rcHeader.IsEmpty() ? GetClientRect() : m_rcHeader);
}

void CTessarinStaticViewer::AddAttachment(const wxString& name) {
    // The icon follows the whole name's extension; the list lays out only the line it shows.
    m_wndAttachments->InsertItem(m_wndAttachments->GetItemCount(), ShownFileNameText(name),
                                 CUseShGetFileInfo::GetFileIconIndex(name, true));
}

void CTessarinStaticViewer::AddDetail(const wxString& name, const wxString& value) {
    const long row = m_wndDetails->InsertItem(m_wndDetails->GetItemCount(), ShownLineText(name));
    m_wndDetails->SetItem(row, 1, ShownLineText(value));
}

void CTessarinStaticViewer::LayoutChildren(int cx, int cy) {
    auto place = [](wxWindow* window, int left, int top, int right, int bottom) {
        window->SetSize(left, top, std::max(0, right - left), std::max(0, bottom - top));
    };
    place(m_wndAttachments, 120, 75, cx - 10, 115);
    if (m_bStartPage) {
        place(m_wndBrowser, 10, 10, cx - 10, cy - 10);
    } else {
        place(m_wndBrowser, 10, 125, cx - 10, cy - 20);
    }
    m_wndBrowser->Refresh();
    place(m_wndText, 10, 125, 500, cy - 10);
    place(m_wndDetails, 500, 125, cx - 10, cy - 10);
}

void CTessarinStaticViewer::OnSize(wxSizeEvent& event) {
    LayoutChildren(event.GetSize().x, event.GetSize().y);
    Refresh();
}

void CTessarinStaticViewer::OnPaint(wxPaintEvent&) {
    wxAutoBufferedPaintDC dc(this);
    const wxRect client = GetClientRect();
    const wxColour window = wxSystemSettings::GetColour(wxSYS_COLOUR_WINDOW);
    dc.SetBackground(wxBrush(window));
    dc.Clear();

    m_rcHeader = wxRect(client.x + 6, 6, std::max(0, client.width - 12), 110);
    if (!m_bStartPage) {
        dc.SetBrush(wxBrush(window));
        dc.SetPen(*wxTRANSPARENT_PEN);
        dc.DrawRectangle(m_rcHeader);
        // A 3-D outline: light at the top and left, shadow at the bottom and right.
        const int l = m_rcHeader.GetLeft(), t = m_rcHeader.GetTop();
        const int r = m_rcHeader.GetRight(), b = m_rcHeader.GetBottom();
        dc.SetPen(wxPen(wxSystemSettings::GetColour(wxSYS_COLOUR_BTNHIGHLIGHT)));
        dc.DrawLine(l, t, r, t);
        dc.DrawLine(l, t, l, b);
        dc.SetPen(wxPen(wxSystemSettings::GetColour(wxSYS_COLOUR_BTNSHADOW)));
        dc.DrawLine(l, b, r + 1, b);
        dc.DrawLine(r, t, r, b);

        dc.SetBackgroundMode(wxBRUSHSTYLE_TRANSPARENT);
        dc.SetTextForeground(wxSystemSettings::GetColour(wxSYS_COLOUR_WINDOWTEXT));
        // Each text has a field of its own on the band and is cut with "…" at its right end.
        const int textRight = r - 8;
        dc.SetFont(m_fontBold);
        DrawHeaderField(dc, m_strSubject, l + 9, t + 4, textRight);
        DrawHeaderField(dc, m_strFrom, l + 9, t + 23, textRight);
        dc.SetFont(m_fontNormal);
        // To and Date share a line. The Date starts 130 pixels from the band's right edge, or
        // further left when this font's date text is wider than that, so the time is never cut
        // off; but never left of the band's middle, so that a date text of any length leaves the
        // To line half the band. To ends a gap short of the Date.
        const int dateWidth = dc.GetTextExtent(m_strDate).x;
        const int dateLeft =
            std::max(l + m_rcHeader.width / 2, std::min(r + 1 - 130, textRight - dateWidth));
        DrawHeaderField(dc, m_strTo, l + 10, t + 45, dateLeft - kHeaderFieldGap);
        DrawHeaderField(dc, m_strDate, dateLeft, t + 45, textRight);
    }
    DrawGradientFrame(dc, client, kFrameWidth, kFrameOuter, kFrameInner);
}

void CTessarinStaticViewer::DrawHeaderField(wxDC& dc, const wxString& text, int left, int top,
                                            int right) {
    const int width = right - left;
    if (text.empty() || width <= 0)
        return;
    const wxSize extent = dc.GetTextExtent(text);
    // The clip keeps even a glyph's overhang inside the field.
    wxDCClipper clip(dc, wxRect(left, top, width, extent.y));
    dc.DrawText(extent.x <= width ? text : wxControl::Ellipsize(text, dc, wxELLIPSIZE_END, width),
                left, top);
}

void CTessarinStaticViewer::DrawGradientFrame(wxDC& dc, const wxRect& rect, int n,
                                              const wxColour& c1, const wxColour& c2) {
    const int L = rect.GetLeft(), T = rect.GetTop();
    const int R = rect.GetLeft() + rect.GetWidth(), B = rect.GetTop() + rect.GetHeight();
    const int W = rect.GetWidth(), H = rect.GetHeight();
    dc.SetPen(*wxTRANSPARENT_PEN);
    auto line = [&dc](int x, int y, int w, int h, const wxColour& colour) {
        if (w > 0 && h > 0) {
            dc.SetBrush(wxBrush(colour));
            dc.DrawRectangle(x, y, w, h);
        }
    };
    for (int i = 0; i < n; ++i) { // top
        line(L + i, T + i, W - i, 1, Step(c1, c2, i, n));
    }
    for (int i = 0; n > 1 && i < n - 1; ++i) {
        line(L + (n - 1) - i, B - (n - 1) + i, W + (n - 1) - i, 1, Step(c2, c1, i, n - 1));
        line(L + i, T + i, 1, H - 2 * i, Step(c1, c2, i, n - 1));
        line(R - (n - 1) + i, T + (n - 1) - i, 1, H - 2 * (n - 1) + 2 * i, Step(c2, c1, i, n - 1));
    }
    dc.SetBrush(*wxTRANSPARENT_BRUSH);
    dc.SetPen(*wxBLACK_PEN);
    wxRect innerRect = rect;
    innerRect.Deflate(n - 1);
    if (innerRect.width > 0 && innerRect.height > 0) {
        dc.DrawRectangle(innerRect);
    }
}
