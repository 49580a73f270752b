#include "ui/ModalDialogScope.h"

#include "ui/MainRibbon.h"

#include <wx/toplevel.h>

namespace {

void HideRibbonToolTips(wxWindow& window) {
    if (auto* ribbon = dynamic_cast<CRibbonBarCls*>(&window)) {
        ribbon->HideToolTips();
        return;
    }
    for (wxWindow* child : window.GetChildren())
        HideRibbonToolTips(*child);
}

} // namespace

CModalDialogScope::CModalDialogScope() {
    for (wxWindow* window : wxTopLevelWindows)
        HideRibbonToolTips(*window);
}

CModalDialogScope::~CModalDialogScope() {
    for (wxWindow* window : wxTopLevelWindows) {
        if (window->IsShown())
            window->Refresh();
    }
}
