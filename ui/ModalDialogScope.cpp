/*
 * Wraps a modal dialog's lifetime. Construction hides the tooltips of every ribbon under any
 * top-level window; destruction re-syncs hover and repaints each shown window. The search stops
 * descending once it reaches a ribbon.
 */
#include "ui/ModalDialogScope.h"

#include "ui/MainRibbon.h"

#include <wx/toplevel.h>

namespace {

template <typename F> void ForEachRibbon(wxWindow& window, const F& call) {
    if (auto* ribbon = dynamic_cast<CRibbonBarCls*>(&window)) {
        call(*ribbon);
        return;
    }
    for (wxWindow* child : window.GetChildren())
        ForEachRibbon(*child, call);
}

} // namespace

CModalDialogScope::CModalDialogScope() {
    for (wxWindow* window : wxTopLevelWindows)
        ForEachRibbon(*window, [](CRibbonBarCls& ribbon) { ribbon.HideToolTips(); });
}

CModalDialogScope::~CModalDialogScope() {
    for (wxWindow* window : wxTopLevelWindows) {
        if (!window->IsShown())
            continue;
        ForEachRibbon(*window, [](CRibbonBarCls& ribbon) { ribbon.SyncHoverWithPointer(); });
        window->Refresh();
    }
}
