// The ribbon: one category with three panels and the nine command buttons. Command identifiers
// keep their fixed numbers; the frame handles them as menu commands.
#pragma once

#include <wx/ribbon/bar.h>
#include <wx/ribbon/buttonbar.h>

enum : int {
    ID_OLM_OPEN = 313,
    ID_OLM_STOP = 314,
    ID_OLM_SAVE = 315,
    ID_OLM_LOG = 317,
    ID_SNAPSHOT_LOAD = 318,
    ID_SNAPSHOT_SAVE = 319,
    ID_OLM_HELP = 322,
    ID_OLM_ABOUT = 323,
    ID_OLM_EXPORT = 343,
};

class CRibbonBarCls : public wxRibbonBar {
  public:
    CRibbonBarCls(wxWindow* parent, wxWindowID id);

    // The button bar holding command `id`, or null.
    wxRibbonButtonBar* ButtonBarOf(int id) const;
    // Label and tooltip of a button as they were given, for checks of the built ribbon.
    struct ButtonInfo {
        int id;
        wxString panel;
        wxString label;
        wxString tooltip;
        wxString image;
    };
    static const ButtonInfo* Buttons(size_t* count);

    // Takes down a button's tooltip that is shown or about to be; the pointer's next move over
    // another button brings tips back.
    void HideToolTips();

    // Draws hovered only the button (and panel) under the pointer now. A button bar keeps the
    // button it last drew hovered until it sees the pointer move or leave, and the toolkit sends
    // neither to windows beneath a modal dialog: once one has closed, the button that opened it
    // would stay hovered, and the button the pointer was left on would not be.
    void SyncHoverWithPointer();

  private:
    // The category with its three panels and their nine buttons.
    void InitializeRibbon();
    // Re-sends a button click as the command event the frame's handlers take.
    void OnButton(wxRibbonButtonBarEvent& event);

    wxRibbonButtonBar* m_bars[3] = {};
};
