// The preview pane's browser. Local HTML pages are read and shown as text; message files (".mht")
// are parsed with the MIME library and their text part shown as a page of its own, because the web
// view cannot render our multipart files. A message's page, and the parts it refers to by "cid:",
// reach the web view from memory through an address scheme of the program's own ("quillmorn:"):
// each part is held once however often the page refers to it, and the page is read by the web
// view from its bytes as they are, not copied on the interface thread. The scheme is registered
// once per process on the one web context that every web view of the process shares; its handler
// answers a request only from the page last given to the web view that asks, so a page reaches
// its own parts alone, and nothing is left behind when a view goes. That context keeps no website
// data on disk. The page runs no scripts and fetches nothing from the network: only local files,
// "about:", "data:" and the message's own parts are loaded.
#pragma once

#include "app/ViewerMessagePage.h"

#include <wx/panel.h>
#include <wx/webview.h>

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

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
        // A part the page refers to, served as it stands at PartUrl(serial, its index).
        struct Part {
            std::string contentType; // a plain "type/subtype"
            std::string data;
        };
        wxString path;    // the message file the page was made from
        std::string html; // the page in UTF-8, or the notice page when the file could not be shown
        std::vector<Part> parts;  // each part the page refers to, once
        std::uint64_t serial = 0; // names the page and its parts' addresses; unique per process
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
                std::vector<Part>().swap(parts);
                parts.swap(other.parts);
                serial = other.serial;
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

    // Sets up the web context that all web views of the process share: website data kept in
    // memory only, no disk cache, and the program's scheme. Made at the first call (the first web
    // view makes it otherwise); later calls do nothing. Interface thread.
    static void PrepareWebContext();
    // Whether the web view keeps its website data in memory only.
    static bool IsEphemeral(wxWebView* view);
    // Hands a prepared page and its parts to the web view and loads it at PageUrl(page.serial);
    // until the view is given another page (or goes), the scheme serves them to it alone.
    static void ShowPage(wxWebView* view, PreparedPage page);
    // Drops what the scheme serves to the web view: it shows something else now.
    static void ForgetPage(wxWebView* view);
    // The addresses of a message page and of its parts.
    static wxString PageUrl(std::uint64_t serial);
    static wxString PartUrl(std::uint64_t serial, std::size_t index);

    wxWebView* GetWebView() const { return m_pWebView; }
    // The address of the page last asked for (a message file's path for a message).
    const wxString& GetCurrentPath() const { return m_strCurrent; }
    // The address the web view loads the message page last shown from; empty when none is shown.
    const wxString& GetMessagePageUrl() const { return m_strPageUrl; }

    // Whether the browser may go to an address: local files and "about:" pages.
    static bool IsAllowedUrl(const wxString& url);
    // The page shown for a message: its text part decoded by its charset (a missing charset
    // means UTF-8 when the bytes are valid UTF-8, else Windows-1252), plain text escaped, and a
    // content policy that forbids scripts and every source but the message's own parts, in a
    // head that comes before all of the message's markup (only a doctype and the comments before
    // it stay in front).
    static wxString BuildMessageHtml(const CViewerMessagePage& page);
    static wxString DecodeText(const std::string& bytes, const std::string& charset);

    // Replaces every "cid:" reference (the scheme in any case) to a part of the message where the
    // HTML reads an address (FindPartReferences: attribute values and <style> CSS, never text) by
    // the address the scheme serves that part at for the page `serial`. `referred` receives the
    // identifiers of the parts referred to, each once, in the order of their addresses' indexes:
    // a part referred to a thousand times is one address and is held once.
    static wxString ReferToParts(const wxString& html, const CViewerMessagePage::ResourceMap& parts,
                                 std::uint64_t serial, std::vector<std::string>& referred);
    // The type a part is served with: its own when it is a plain "type/subtype" of the characters
    // that registered names use, else "application/octet-stream".
    static std::string ServedType(const std::string& type);

  private:
    void OnNavigating(wxWebViewEvent& event);

    wxWebView* m_pWebView = nullptr;
    PreparedPage m_Prepared;
    wxString m_strCurrent;
    wxString m_strPageUrl;          // the address of the message page shown last
    bool m_bPageLoadAsked = false;  // its load is asked for and not yet under way
    bool m_bShowingMessage = false; // a message page: its links lead nowhere
};
