/*
 * Builds the program's ribbon: one page with three panels, each holding a button bar, filled from
 * a fixed table of buttons whose panel is chosen by its panel label. A click on any button goes up
 * to the parent window as a menu command with the button's id, so the frame handles ribbon clicks
 * in its menu handler. Panels are widened by giving their buttons a minimum text width.
 * HideToolTips, SyncHoverWithPointer and ButtonBarOf work on the three bars that InitializeRibbon
 * keeps in m_bars. Context menus on the ribbon and its button bars are swallowed.
 */
#include "ui/MainRibbon.h"

#include "platform/ProductName.h"
#include "ui/ResImages.h"

#include <wx/dcclient.h>
#include <wx/ribbon/art.h>
#include <wx/ribbon/page.h>
#include <wx/ribbon/panel.h>
#include <wx/utils.h>

namespace {

constexpr const char* kCategory = QOLM_PRODUCT_NAME;

// Each row's second text names the panel the button goes into and must match a label in kPanels;
// the last text is the image resource, loaded at 32 and 16 pixels.
const CRibbonBarCls::ButtonInfo kButtons[] = {
    {ID_OLM_OPEN, QOLM_PRODUCT_NAME, "Open", "Select file.", "open"},
    {ID_OLM_STOP, QOLM_PRODUCT_NAME, "Stop", "Stop the process.", "stop"},
    {ID_OLM_SAVE, QOLM_PRODUCT_NAME, "Save", "Select folders to save data.", "save"},
    {ID_OLM_EXPORT, QOLM_PRODUCT_NAME, "Export", "Save list data to HTML file..", "export"},
    {ID_OLM_LOG, QOLM_PRODUCT_NAME, "Log", "Save log file for the recovery process.", "log"},
    {ID_SNAPSHOT_LOAD, "Recovery Snapshots", "Load", "Load OLM to PST Snapshot.", "snapshot_load"},
    {ID_SNAPSHOT_SAVE, "Recovery Snapshots", "Save", "Save OLM to PST Snapshot.", "snapshot_save"},
    {ID_OLM_HELP, "About OLM to PST", "Help", "Help for OLM to PST.", "help"},
    {ID_OLM_ABOUT, "About OLM to PST", "About", "About OLM to PST.", "about"},
};

struct PanelInfo {
    const char* label;
    const char* icon;
};
const PanelInfo kPanels[] = {
    {QOLM_PRODUCT_NAME, "panel_olm"},
    {"Recovery Snapshots", "panel_snapshot"},
    {"About OLM to PST", "panel_olm"},
};

} // namespace

const CRibbonBarCls::ButtonInfo* CRibbonBarCls::Buttons(size_t* count) {
    *count = sizeof kButtons / sizeof kButtons[0];
    return kButtons;
}

CRibbonBarCls::CRibbonBarCls(wxWindow* parent, wxWindowID id)
    : wxRibbonBar(parent, id, wxDefaultPosition, wxDefaultSize,
                  wxRIBBON_BAR_SHOW_PAGE_LABELS | wxRIBBON_BAR_ALWAYS_SHOW_TABS |
                      wxRIBBON_BAR_FLOW_HORIZONTAL) {
    // A calm blue scheme in the manner of the desktop office suites.
    GetArtProvider()->SetColourScheme(wxColour(194, 211, 235), wxColour(255, 214, 107),
                                      wxColour(30, 60, 114));
    InitializeRibbon();
    Bind(wxEVT_CONTEXT_MENU, [](wxContextMenuEvent&) {});
}

void CRibbonBarCls::InitializeRibbon() {
    auto* page = new wxRibbonPage(this, wxID_ANY, kCategory);
    // Three panels, one per kPanels row and one slot of m_bars each.
    for (size_t p = 0; p < 3; ++p) {
        auto* panel = new wxRibbonPanel(
            page, wxID_ANY, kPanels[p].label, LoadResBitmap(kPanels[p].icon, wxSize(16, 16)),
            wxDefaultPosition, wxDefaultSize, wxRIBBON_PANEL_NO_AUTO_MINIMISE);
        m_bars[p] = new wxRibbonButtonBar(panel);
        m_bars[p]->Bind(wxEVT_RIBBONBUTTONBAR_CLICKED, &CRibbonBarCls::OnButton, this);
        m_bars[p]->Bind(wxEVT_CONTEXT_MENU, [](wxContextMenuEvent&) {});
    }
    for (const ButtonInfo& button : kButtons) {
        size_t p = 0;
        // Only the first two labels are compared: a button matching neither lands in the third
        // panel, as p stops at 2.
        while (p < 2 && button.panel != kPanels[p].label)
            ++p;
        const wxBitmap large = LoadResBitmap(button.image, wxSize(32, 32));
        const wxBitmap small = LoadResBitmap(button.image, wxSize(16, 16));
        m_bars[p]->AddButton(button.id, button.label, large, small, wxNullBitmap, wxNullBitmap,
                             wxRIBBON_BUTTON_NORMAL, button.tooltip);
    }
    // A panel is as wide as its buttons: widen the buttons of a panel whose title is longer, so
    // that the title is not cut.
    wxClientDC dc(this);
    dc.SetFont(GetArtProvider()->GetFont(wxRIBBON_ART_PANEL_LABEL_FONT));
    for (size_t p = 0; p < 3; ++p) {
        const size_t buttons = m_bars[p]->GetButtonCount();
        if (buttons == 0)
            continue;
        const int need = dc.GetTextExtent(kPanels[p].label).GetWidth() + 16;
        // Rounded up per button, then less 8. A 90-pixel title needs 106; over 2 buttons each gets
        // (106 + 1) / 2 - 8 = 45.
        const int each = (need + static_cast<int>(buttons) - 1) / static_cast<int>(buttons) - 8;
        for (size_t b = 0; b < buttons; ++b) {
            const int id = m_bars[p]->GetItemId(m_bars[p]->GetItem(b));
            m_bars[p]->SetButtonTextMinWidth(id, each, each);
        }
    }
    // Stop may be disabled and still explain itself.
    m_bars[0]->SetShowToolTipsForDisabled(true);
    Realize();
}

void CRibbonBarCls::HideToolTips() {
    for (wxRibbonButtonBar* bar : m_bars) {
        if (bar && bar->GetToolTip())
            bar->UnsetToolTip();
    }
}

void CRibbonBarCls::SyncHoverWithPointer() {
    const wxPoint pointer = wxGetMousePosition();
    wxWindow* const under = wxFindWindowAtPoint(pointer);
    for (wxRibbonButtonBar* bar : m_bars) {
        if (bar == nullptr)
            continue;
        // The panel draws itself hovered while the pointer is over it or its bar.
        for (wxWindow* window : {bar->GetParent(), static_cast<wxWindow*>(bar)}) {
            // The pointer counts as over a window when the window under it is that window or lies
            // inside it.
            const bool over = under != nullptr && (under == window || window->IsDescendant(under));
            // What each takes from the pointer's moves: its place in the window, or one outside.
            wxMouseEvent motion(wxEVT_MOTION);
            motion.SetEventObject(window);
            // A point at (-1, -1) lies outside every window, so a window the pointer has left
            // drops its hovered look.
            motion.SetPosition(over ? window->ScreenToClient(pointer) : wxPoint(-1, -1));
            window->GetEventHandler()->ProcessEvent(motion);
        }
    }
}

wxRibbonButtonBar* CRibbonBarCls::ButtonBarOf(int id) const {
    for (wxRibbonButtonBar* bar : m_bars)
        if (bar && bar->GetItemById(id))
            return bar;
    return nullptr;
}

void CRibbonBarCls::OnButton(wxRibbonButtonBarEvent& event) {
    // The ribbon event carries the button's id; it is resent as a menu command, which
    // CMainFrame::OnCommand switches on.
    wxCommandEvent command(wxEVT_MENU, event.GetId());
    command.SetEventObject(this);
    GetParent()->GetEventHandler()->ProcessEvent(command);
}
