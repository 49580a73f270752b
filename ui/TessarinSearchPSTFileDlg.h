// "Search OLM files": finds files with the extension "olm" below a folder, on a worker thread, and
// lets the user take one of them as the OLM file to open.
#pragma once

#include <wx/bmpbuttn.h>
#include <wx/button.h>
#include <wx/dialog.h>
#include <wx/gauge.h>
#include <wx/listctrl.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>
#include <wx/timer.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <initializer_list>
#include <mutex>
#include <string>
#include <unordered_set>
#include <utility>
#include <vector>

class CJobRunner;

namespace qolm {

// An icon button of the dialogs: the icon darkened (each channel a quarter darker) while the
// pointer is away, the icon itself under the pointer, no button face, and a tooltip.
wxBitmapButton* CreateIconButton(wxWindow* parent, wxWindowID id, const wxString& resourceName,
                                 const wxPoint& pos, const wxSize& size, const wxString& tooltip);

// A bitmap from res/dialogs/, or an empty bitmap when the file cannot be read.
wxBitmap LoadDialogBitmap(const wxString& resourceName);

// The dialogs' key filter: Enter and Esc do nothing, so neither presses a button nor closes the
// dialog.
void BindDialogKeyFilter(wxDialog* dialog);

// Each button's click runs its action; the dialogs' buttons do nothing else.
void BindButtons(wxWindow* dialog,
                 std::initializer_list<std::pair<wxWindowID, std::function<void()>>> actions);

} // namespace qolm

class CTessarinSearchPSTFileDlg : public wxDialog {
  public:
    enum {
        IDC_SEARCH_LIST = 1015,
        IDC_SEARCH_PROGRESS = 1037,
        IDC_SEARCH_STOP = 1016,
        IDC_SEARCH_START = 1013,
        IDC_SEARCH_BROWSE = 1019,
        IDC_SEARCH_OK = 1,
        IDC_SEARCH_CANCEL = 2,
        IDC_SEARCH_FOLDER = 1029,
        IDC_SEARCH_STATUS = 1036,
    };
    static constexpr int kSearchTimerId = 1000;

    // olmPath: the application's selected OLM path, set by OK and emptied by Cancel. runner: the
    // application's running flag and worker count; the search is one of its jobs.
    CTessarinSearchPSTFileDlg(wxWindow* parent, std::u16string& olmPath, CJobRunner& runner);
    ~CTessarinSearchPSTFileDlg() override;

    // The button handlers, public so that tests press the buttons the way a click does.
    void OnBrowseSearchFolder();
    void OnSearch();
    void OnStop();
    void OnBnClickedOk();
    void OnBnClickedCancel();

    bool IsSearching() const { return m_bSearching; }

    wxListCtrl* m_listFiles = nullptr;
    wxGauge* m_progress = nullptr;
    wxButton* m_btnStop = nullptr;
    wxBitmapButton* m_btnSearch = nullptr;
    wxButton* m_btnBrowse = nullptr;
    wxButton* m_btnOK = nullptr;
    wxButton* m_btnCancel = nullptr;
    wxTextCtrl* m_editFolder = nullptr;
    wxStaticText* m_staticStatus = nullptr;

  private:
    void OnInitDialog(wxInitDialogEvent& event);
    void OnTimer(wxTimerEvent& event);
    void OnClose(wxCloseEvent& event);

    void SearchThreadProc(std::u16string folder);
    void SearchFolderRecursive(const std::u16string& folder, const std::u16string& extension);
    // path: as the file system names it (bytes, not necessarily UTF-8). The worker gathers its
    // finds and lists them in batches: one call to the interface thread per find made a search
    // of 20,000 finds last seconds where the walk takes a few hundredths.
    void OfferFoundFile(const std::string& path);
    void ListGatheredFinds();
    bool IsNotInFoundList(const std::string& path) const;
    void SetSearchControls(bool searching);
    long SelectionMark() const;

    std::u16string& m_strOlmPath;
    CJobRunner& m_runner;
    // The listed files as the file system names them, in row order: a row's item data is its
    // index here plus one. The shown text of a name that is not UTF-8 has lost bytes; this keeps
    // them, so OK takes the very file listed.
    std::vector<std::string> m_FoundPaths;
    // The same paths for the duplicate test, which a search makes once per find.
    std::unordered_set<std::string> m_FoundSet;
    // The worker's finds not listed yet, and when it last listed; the worker's alone, read by
    // the interface thread only while the worker waits for it.
    std::vector<std::string> m_GatheredFinds;
    std::chrono::steady_clock::time_point m_LastListing;
    wxTimer m_timer;
    // Set on the interface thread from Search until the worker's last call back to the dialog;
    // the dialog cannot end in between.
    bool m_bSearching = false;
    // The entry the worker visits now; the timer shows it, so the walk does not wait on the
    // window for every entry.
    std::mutex m_visitMutex;
    std::u16string m_strVisiting;
    bool m_bVisitChanged = false;
};
