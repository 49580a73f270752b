// The "File Viewer" pane: a header band with the item's Subject, From, To and Date, and under it
// either the browser (blank pages and e-mail previews) or the text view beside the Name/Value list
// (contacts, groups, notes); the attachment list sits in the header band's lower right. Until the
// first ClearView the browser alone fills the pane with the start page. Interface thread only:
// the preview worker fills it through the frame's blocking send.
#pragma once

#include "ui/QuillmornWebBrowser.h"
#include "ui/TessarinListCtrl.h"

#include <wx/font.h>
#include <wx/textctrl.h>
#include <wx/window.h>

class CTessarinStaticViewer : public wxWindow {
  public:
    static constexpr wxWindowID kAttachmentsId = 335;
    static constexpr wxWindowID kBrowserId = 338;
    static constexpr wxWindowID kTextId = 339;
    static constexpr wxWindowID kDetailsId = 341;

    CTessarinStaticViewer(wxWindow* parent, wxWindowID id = 333);

    // The browser opens the path (".html" directly, ".mht" through the message rendering).
    void ShowFile(const wxString& path);
    // Shows or hides the browser, then the text view and the Name/Value list.
    void ShowParts(bool showBrowser, bool showDetails);
    // Resets the pane for the next item: header texts empty, attachment list shown and emptied,
    // Name/Value list and text view emptied and hidden. The browser keeps its page.
    void ClearView();
    // Sets the four header texts, each as one line cut to what the band can show, and repaints
    // the band.
    void SetHeaderTexts(const wxString& subject, const wxString& from, const wxString& to,
                        const wxString& date);
    // Appends an attachment name, as one line cut to what the list can show and without direction
    // controls, with the icon of its file kind.
    void AddAttachment(const wxString& name);
    // Appends a row to the Name/Value list, its name and value each one line cut to what a cell
    // can show.
    void AddDetail(const wxString& name, const wxString& value);

    CTessarinListCtrl& GetAttachmentList() { return *m_wndAttachments; }
    CTessarinListCtrl& GetDetailsList() { return *m_wndDetails; }
    wxTextCtrl& GetTextView() { return *m_wndText; }
    CQuillmornWebBrowser& GetBrowser() { return *m_wndBrowser; }
    bool IsStartPage() const { return m_bStartPage; }
    const wxRect& GetHeaderRect() const { return m_rcHeader; }
    // The start page shown until the first archive is opened (a local page of ours).
    static wxString StartPagePath();

    // Header texts as the band draws them; set them through SetHeaderTexts.
    wxString m_strSubject;
    wxString m_strFrom;
    wxString m_strTo;
    wxString m_strDate;

    // Lays the children out for a client size (what a size change does).
    void LayoutChildren(int cx, int cy);
    // The six-pixel frame around the pane, outer colour toward inner colour, with a black line
    // inside the band.
    static void DrawGradientFrame(wxDC& dc, const wxRect& rect, int n, const wxColour& outer,
                                  const wxColour& inner);

  private:
    // Draws one header text in the band's field from `left` to `right` (exclusive) on the line at
    // `top`, cut to the field's width.
    static void DrawHeaderField(wxDC& dc, const wxString& text, int left, int top, int right);
    void OnPaint(wxPaintEvent& event);
    void OnSize(wxSizeEvent& event);

    wxFont m_fontBold;
    wxFont m_fontNormal;
    wxRect m_rcHeader;
    CTessarinListCtrl* m_wndAttachments = nullptr;
    CTessarinListCtrl* m_wndDetails = nullptr;
    CQuillmornWebBrowser* m_wndBrowser = nullptr;
    wxTextCtrl* m_wndText = nullptr;
    bool m_bStartPage = false;
};
