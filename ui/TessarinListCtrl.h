// The program's list control: a plain list that shows no context menu, and, where a list asks for
// them, info tips: the full text of an item (in report view, of a cell) that the list cuts short,
// in a tooltip while the pointer rests on it.
#pragma once

#include <wx/listctrl.h>

#include <algorithm>

class CTessarinListCtrl : public wxListCtrl {
  public:
    CTessarinListCtrl(wxWindow* parent, wxWindowID id, long style)
        : wxListCtrl(parent, id, wxDefaultPosition, wxDefaultSize, style) {
        Bind(wxEVT_CONTEXT_MENU, [](wxContextMenuEvent&) {});
    }

    // Turns the info tips on.
    void EnableInfoTips() {
        // The items are drawn, and the pointer is followed, by the list's inner windows.
        for (wxWindow* inner : GetChildren()) {
            inner->Bind(wxEVT_MOTION, &CTessarinListCtrl::OnInfoTipMotion, this);
            inner->Bind(wxEVT_LEAVE_WINDOW, &CTessarinListCtrl::OnInfoTipMotion, this);
        }
    }

    // The text at `point` (client coordinates of the list) when the list cannot show it whole;
    // empty when the text there is shown whole or nothing is there.
    wxString CutTextAt(const wxPoint& point) const {
        const bool report = InReportView();
        const wxRect client = GetClientRect();
        const int columns = report ? GetColumnCount() : 1;
        // In report view only the rows in view can be under the pointer: a group lists thousands
        // of members, and this runs at every move of the pointer.
        long first = 0;
        long end = GetItemCount();
        if (report && end > 0) {
            first = std::max(0L, GetTopItem());
            end = std::min(end, first + GetCountPerPage() + 2);
        }
        for (long item = first; item < end; ++item) {
            for (int col = 0; col < columns; ++col) {
                wxRect cell;
                const bool known = report ? GetSubItemRect(item, col, cell)
                                          : GetItemRect(item, cell, wxLIST_RECT_LABEL);
                if (!known || !cell.Contains(point)) {
                    continue;
                }
                const wxString text = GetItemText(item, col);
                int room = cell.Intersect(client).width;
                if (report) {
                    room -= kReportTextMargin;
                }
                return GetTextExtent(text).x > room ? text : wxString();
            }
        }
        return wxString();
    }

  private:
    // What a report view's cell keeps free beside its text (a few pixels on each side).
    static constexpr int kReportTextMargin = 8;

    void OnInfoTipMotion(wxMouseEvent& event) {
        event.Skip();
        auto* inner = static_cast<wxWindow*>(event.GetEventObject());
        const wxString tip = event.GetEventType() == wxEVT_LEAVE_WINDOW
                                 ? wxString()
                                 : CutTextAt(inner->GetPosition() + event.GetPosition());
        if (tip == inner->GetToolTipText()) {
            return;
        }
        if (tip.empty()) {
            inner->UnsetToolTip();
        } else {
            inner->SetToolTip(tip);
        }
    }
};
