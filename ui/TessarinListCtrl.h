// The program's list control: a plain list that shows no context menu.
#pragma once

#include <wx/listctrl.h>

class CTessarinListCtrl : public wxListCtrl {
  public:
    CTessarinListCtrl(wxWindow* parent, wxWindowID id, long style)
        : wxListCtrl(parent, id, wxDefaultPosition, wxDefaultSize, style) {
        Bind(wxEVT_CONTEXT_MENU, [](wxContextMenuEvent&) {});
    }
};
