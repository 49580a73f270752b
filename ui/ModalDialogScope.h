// Put around a modal dialog: what the dialog leaves on the windows beneath it. Before it opens, the
// ribbon's tooltips go (the toolkit would keep a button's tip on top of the dialog); once it has
// closed, the ribbon draws hovered only what the pointer is over now, and every window of the
// program is painted again, because the web view leaves what the dialog covered blank until it is
// asked to draw.
#pragma once

class CModalDialogScope {
  public:
    CModalDialogScope();
    ~CModalDialogScope();
    CModalDialogScope(const CModalDialogScope&) = delete;
    CModalDialogScope& operator=(const CModalDialogScope&) = delete;
};
