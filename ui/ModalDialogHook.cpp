#include "ui/ModalDialogHook.h"

#include "ui/GtkCalls.h"
#include "ui/MainRibbon.h"

#include <wx/app.h>
#include <wx/dialog.h>
#include <wx/timer.h>
#include <wx/toplevel.h>

#include <algorithm>
#include <vector>

namespace {

// A dialog shown through ShowModalWhile, with the condition it is shown under.
struct Watch {
    wxDialog* dialog;
    const std::function<bool()>* holds;
    bool withdrawn;
};

// Interface thread only.
std::vector<wxDialog*> g_open; // shown modally now, in the order shown
std::vector<Watch*> g_watches; // those of them shown under a condition

Watch* WatchOf(const wxDialog* dialog) {
    for (Watch* watch : g_watches) {
        if (watch->dialog == dialog)
            return watch;
    }
    return nullptr;
}

template <typename F> void ForEachRibbon(wxWindow& window, const F& call) {
    if (auto* ribbon = dynamic_cast<CRibbonBarCls*>(&window)) {
        call(*ribbon);
        return;
    }
    for (wxWindow* child : window.GetChildren())
        ForEachRibbon(*child, call);
}

// The toolkit's own message box runs a loop of its own, not wx's, and wx cannot end it: its
// answer is given and the box hidden through the toolkit (ui/GtkCalls.h). False when it could not
// be ended.
bool EndNativeDialog(void* widget) {
    const qolm::GtkDialogCalls& gtk = qolm::GtkDialog();
    if (widget == nullptr || gtk.response == nullptr || gtk.hide == nullptr)
        return false;
    gtk.response(widget, qolm::kGtkResponseCancel);
    // Its loop ends only once a box opened above it has closed: until then it would stay drawn.
    gtk.hide(widget);
    return true;
}

void Withdraw(Watch& watch) {
    if (watch.dialog->IsModal()) {
        watch.dialog->EndModal(wxID_CANCEL);
        watch.withdrawn = true;
    } else {
        watch.withdrawn = EndNativeDialog(watch.dialog->GetHandle());
    }
}

} // namespace

CModalDialogHook::CModalDialogHook() {
    Register();
}

CModalDialogHook::~CModalDialogHook() {
    Unregister();
}

wxDialog* CModalDialogHook::Topmost() {
    for (auto it = g_open.rbegin(); it != g_open.rend(); ++it) {
        const Watch* watch = WatchOf(*it);
        if (watch == nullptr || !watch->withdrawn)
            return *it;
    }
    return nullptr;
}

int CModalDialogHook::ShowModalWhile(wxDialog& dialog, const std::function<bool()>& holds) {
    if (!holds())
        return wxID_CANCEL;
    Watch watch{&dialog, &holds, false};
    g_watches.push_back(&watch);
    struct Unwatch {
        Watch* watch;
        ~Unwatch() { g_watches.erase(std::find(g_watches.begin(), g_watches.end(), watch)); }
    } unwatch{&watch};
    // A listing that ends opens no box of its own: the condition is also looked at in turn.
    wxTimer check;
    check.Bind(wxEVT_TIMER, [](wxTimerEvent&) { WithdrawLapsed(); });
    check.Start(kHoldsCheckMs);
    const int answer = dialog.ShowModal();
    return watch.withdrawn ? wxID_CANCEL : answer;
}

void CModalDialogHook::WithdrawLapsed() {
    // A dialog counts from its entry on: before it, neither wx's loop nor the toolkit's box is
    // there to end.
    for (Watch* watch : std::vector<Watch*>(g_watches)) {
        const bool open = std::find(g_open.begin(), g_open.end(), watch->dialog) != g_open.end();
        if (open && !watch->withdrawn && !(*watch->holds)())
            Withdraw(*watch);
    }
}

int CModalDialogHook::Enter(wxDialog* dialog) {
    // A question that no longer holds goes before anything opens above it.
    WithdrawLapsed();
    for (wxWindow* window : wxTopLevelWindows)
        ForEachRibbon(*window, [](CRibbonBarCls& ribbon) { ribbon.HideToolTips(); });
    g_open.push_back(dialog);
    return wxID_NONE;
}

void CModalDialogHook::Exit(wxDialog* dialog) {
    const auto it = std::find(g_open.begin(), g_open.end(), dialog);
    if (it != g_open.end())
        g_open.erase(it);
    for (wxWindow* window : wxTopLevelWindows) {
        if (!window->IsShown())
            continue;
        ForEachRibbon(*window, [](CRibbonBarCls& ribbon) { ribbon.SyncHoverWithPointer(); });
        window->Refresh();
    }
    // The dialog beneath comes back on top, wherever the one that closed left it; but only once
    // the caller of the closed dialog has read its answer: the toolkit's file chooser gives the
    // path typed into its location box only while it still holds the focus, and raising the
    // dialog beneath at once lost that path.
    if (wxTheApp != nullptr) {
        wxTheApp->CallAfter([] {
            if (wxDialog* below = Topmost())
                below->Raise();
        });
    }
}
