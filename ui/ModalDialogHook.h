// The application's one watch over its modal dialogs: every dialog shown modally passes here, the
// toolkit's message boxes and file choosers included, so that a dialog added later cannot forget
// what a dialog leaves on the windows beneath it. Before one opens, the ribbon's tooltips go (the
// toolkit would keep a button's tip on top of the dialog); once it has closed, the ribbon draws
// hovered only what the pointer is over now, and every window of the program is painted again,
// because the web view leaves what the dialog covered blank until it is asked to draw.
//
// It also keeps the dialogs open now in the order they were shown. A box that a worker asks for
// while another dialog is open is put above that dialog, not above the main window: with no window
// manager the toolkit raises a box's owner first, and the dialog beneath would end up under the
// main window, which ignores the pointer while it is open.
#pragma once

#include <wx/modalhook.h>

#include <functional>

class wxDialog;

class CModalDialogHook : public wxModalDialogHook {
  public:
    // Registered for the hook's life; one per application.
    CModalDialogHook();
    ~CModalDialogHook() override;
    CModalDialogHook(const CModalDialogHook&) = delete;
    CModalDialogHook& operator=(const CModalDialogHook&) = delete;

    // The dialog shown last that is still open and not withdrawn, or null.
    static wxDialog* Topmost();

    // Shows `dialog` modally for as long as `holds` answers true (a question about a running job
    // that may end while it is asked). `holds` is asked before the dialog opens, every
    // kHoldsCheckMs while it is open, and whenever another dialog is about to open; once it
    // answers false the dialog leaves the screen at once and the answer is wxID_CANCEL. Only a
    // registered hook sees the dialog open.
    static int ShowModalWhile(wxDialog& dialog, const std::function<bool()>& holds);
    static constexpr int kHoldsCheckMs = 50;

    // Withdraws every dialog shown through ShowModalWhile whose condition no longer holds.
    static void WithdrawLapsed();

  protected:
    int Enter(wxDialog* dialog) override;
    void Exit(wxDialog* dialog) override;
};
