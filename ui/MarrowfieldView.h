// The centre of the main window: the item grid filling the view.
#pragma once

#include "ui/TessarinGridCtrl.h"

#include <wx/panel.h>

class CMarrowfieldView : public wxPanel {
  public:
    // Created inside the main frame, the view hands itself to the frame (SetGridView).
    explicit CMarrowfieldView(wxWindow* parent, wxWindowID id = wxID_ANY);
    CTessarinGridCtrl& GetGrid() { return *m_pGrid; }

  private:
    // The view's grid factory.
    CTessarinGridCtrl* CreateGrid();

    CTessarinGridCtrl* m_pGrid = nullptr;
};
