// The preview pane's browser. Local HTML pages are read and shown as text; message files (".mht")
// are parsed with the MIME library and their text part shown as a page of its own, because the web
// view cannot render our multipart files. The message's parts that the page refers to by "cid:"
// are put into the page as "data:" addresses: WebKitGTK lets a URI scheme be registered only once
// per process and wx binds that registration to the first web view, so a scheme handler would
// dangle once that view is gone. The page runs no scripts and fetches nothing from the network:
// only local files, "about:", "data:" and the message's own parts are loaded.
#pragma once

#include "app/ViewerMessagePage.h"

#include <wx/panel.h>
#include <wx/webview.h>

#include <map>
#include <memory>
#include <string>
#include <utility>

class CQuillmornWebBrowser : public wxPanel {
  public:
    CQuillmornWebBrowser(wxWindow* parent, wxWindowID id = wxID_ANY);

    // Opens a local file path (or a "file:" / "about:" address). A path ending ".mht" is shown
    // through the message rendering; another local page is read at once and shown from memory
    // (an empty page when it cannot be read), so the browser ends on the last page asked for
    // whatever becomes of the files afterwards.
    void Navigate(const wxString& pathOrUrl);
    // Local pages larger than this are not shown.
    static constexpr size_t kMaxLocalPageSize = 16u * 1024u * 1024u;
    // Reads a local page, decoded by its byte-order mark (UTF-8 or Windows-1252 without one).
    static bool ReadLocalPage(const wxString& path, wxString& html);
    // Shows a message file; false (and a short notice page) when it cannot be read. A page
    // prepared for the same path is shown instead of reading the file again.
    bool ShowMessageFile(const wxString& path);

    // A message file's page, made away from the interface thread: reading and parsing a message
    // with a large attachment takes longer than the interface may stand still.
    // The page is kept as the UTF-8 bytes the web view takes: a page can be tens of megabytes,
    // and converting it there would hold the interface thread for a good part of a second.
    struct PreparedPage {
        wxString path;    // the message file the page was made from
        std::string html; // the page in UTF-8, or the notice page when the file could not be shown
        bool shown = false;

        PreparedPage() = default;
        PreparedPage(const PreparedPage&) = default;
        PreparedPage& operator=(const PreparedPage&) = default;
        PreparedPage(PreparedPage&& other) noexcept { *this = std::move(other); }
        PreparedPage& operator=(PreparedPage&& other) noexcept {
            if (this != &other) {
                wxString().swap(path);
                path.swap(other.path);
                std::string().swap(html);
                html.swap(other.html);
                shown = other.shown;
                other.shown = false;
            }
            return *this;
        }
    };
    // Reads and parses the message file and builds its page; touches no window, so any thread
    // may call it.
    static PreparedPage PrepareMessagePage(const wxString& path);
    // The same from the message file open as `fd` (which stays open), for the path `path`.
    static PreparedPage PrepareMessagePage(int fd, const wxString& path);
    // Keeps a prepared page for the next ShowMessageFile of its path (interface thread).
    void SetPreparedPage(PreparedPage page) { m_Prepared = std::move(page); }

    // Shows a page given in UTF-8 at the address baseUrl, as wxWebView::SetPage would, without
    // converting it to wx's text first.
    static void LoadPage(wxWebView* view, const std::string& html, const char* baseUrl);

    wxWebView* GetWebView() const { return m_pWebView; }
    // The address of the page last asked for (a message file's path for a message).
    const wxString& GetCurrentPath() const { return m_strCurrent; }

    // Whether the browser may go to an address: local files and "about:" pages.
    static bool IsAllowedUrl(const wxString& url);
    // The page shown for a message: its text part decoded by its charset (a missing charset
    // means UTF-8 when the bytes are valid UTF-8, else Windows-1252), plain text escaped, and a
    // content policy that forbids scripts and every source but the message's own parts, in a
    // head that comes before all of the message's markup (only a doctype and the comments before
    // it stay in front).
    static wxString BuildMessageHtml(const CViewerMessagePage& page);
    static wxString DecodeText(const std::string& bytes, const std::string& charset);

    // Replaces every "cid:" reference (the scheme in any case) to a part of the message by a
    // "data:" address holding the part, so the page needs nothing from outside.
    static wxString InlineParts(const wxString& html, const CViewerMessagePage::ResourceMap& parts);

  private:
    void OnNavigating(wxWebViewEvent& event);

    wxWebView* m_pWebView = nullptr;
    PreparedPage m_Prepared;
    wxString m_strCurrent;
    bool m_bShowingMessage = false; // a message page: its links lead nowhere
};
