/*
 * Implements the "Search OLM files" dialog and small helpers shared by the dialogs. The
 * constructor builds the controls in dialog units and routes each button through BindButtons.
 * Search hands the walk to a worker thread through CJobRunner; the worker batches its finds into
 * the list through RunOnUiThread, and posts the path it is visiting under m_visitMutex for the 100
 * ms timer to show. m_bSearching is set by Search and cleared only by the worker's last call back,
 * and until then OK, Cancel and closing are refused. Stop clears the runner's running flag, which
 * the walk checks at every entry.
 */
#include "ui/TessarinSearchPSTFileDlg.h"

#include "app/FileDialogs.h"
#include "app/FrameTexts.h"
#include "app/JobRunner.h"
#include "app/UiDispatch.h"
#include "platform/File.h"
#include "platform/FolderHandle.h"
#include "platform/MessageBox.h"
#include "platform/NativeName.h"
#include "platform/TextConv.h"
#include "ui/WxText.h"

#include <wx/artprov.h>
#include <wx/icon.h>
#include <wx/image.h>
#include <wx/imagpng.h>

namespace {

// Shows a message box owned by `owner`, under the application title, and returns the box's answer.
// By default it has an OK button and an information icon.
int Inform(wxWindow* owner, const char16_t* text, unsigned type = MB_OK | MB_ICONINFORMATION) {
    return ShowMessageBox(static_cast<void*>(owner), text, kApplicationTitle, type);
}

} // namespace

namespace qolm {

wxBitmap LoadDialogBitmap(const wxString& resourceName) {
    // The PNG handler is registered only when none is present, so repeated loads add no second
    // handler.
    if (!wxImage::FindHandler(wxBITMAP_TYPE_PNG))
        wxImage::AddHandler(new wxPNGHandler);
    wxImage image;
    const wxString path = wxString(QOLM_RES_DIR) + "/dialogs/" + resourceName;
    // A missing or unreadable file gives an invalid bitmap, which callers test with IsOk.
    if (!wxFileExists(path) || !image.LoadFile(path, wxBITMAP_TYPE_PNG))
        return wxBitmap();
    return wxBitmap(image);
}

wxBitmapButton* CreateIconButton(wxWindow* parent, wxWindowID id, const wxString& resourceName,
                                 const wxPoint& pos, const wxSize& size, const wxString& tooltip) {
    wxBitmap icon = LoadDialogBitmap(resourceName);
    // When the dialog's own image cannot be read, the stock find image stands in.
    if (!icon.IsOk())
        icon = wxArtProvider::GetBitmap(wxART_FIND, wxART_BUTTON);
    auto* button = new wxBitmapButton(parent, id, icon, pos, size, wxBORDER_NONE);
    if (icon.IsOk()) {
        wxImage dark = icon.ConvertToImage();
        unsigned char* rgb = dark.GetData();
        // The byte count of the RGB data, computed in long; alpha is left as it is. For a 16 by 16
        // icon that is 768 bytes, and a channel of 200 becomes 200*3/4 = 150.
        const long count = long(dark.GetWidth()) * dark.GetHeight() * 3;
        for (long i = 0; i < count; ++i)
            rgb[i] = static_cast<unsigned char>(rgb[i] * 3 / 4);
        // The darkened copy is the resting face; hover, press and focus show the original, so the
        // icon brightens under the pointer.
        button->SetBitmap(wxBitmap(dark));
        button->SetBitmapCurrent(icon);
        button->SetBitmapPressed(icon);
        button->SetBitmapFocus(icon);
    }
    button->SetToolTip(tooltip);
    return button;
}

void BindDialogKeyFilter(wxDialog* dialog) {
    // No id answers Esc, and the char hook drops Enter and Esc before any control sees them; all
    // other keys go on through Skip.
    dialog->SetEscapeId(wxID_NONE);
    dialog->Bind(wxEVT_CHAR_HOOK, [](wxKeyEvent& event) {
        const int key = event.GetKeyCode();
        if (key == WXK_RETURN || key == WXK_NUMPAD_ENTER || key == WXK_ESCAPE)
            return; // swallowed
        event.Skip();
    });
}

void BindButtons(wxWindow* dialog,
                 std::initializer_list<std::pair<wxWindowID, std::function<void()>>> actions) {
    // Each action is copied into its lambda, because the initializer list and its elements last
    // only as long as this call.
    for (const auto& [id, action] : actions)
        dialog->Bind(
            wxEVT_BUTTON, [action = action](wxCommandEvent&) { action(); }, id);
}

} // namespace qolm

CTessarinSearchPSTFileDlg::CTessarinSearchPSTFileDlg(wxWindow* parent, std::u16string& olmPath,
                                                     CJobRunner& runner)
    : wxDialog(parent, wxID_ANY, "Search OLM files", wxDefaultPosition, wxDefaultSize,
               wxCAPTION | wxSYSTEM_MENU | wxCLOSE_BOX),
      m_strOlmPath(olmPath), m_runner(runner), m_timer(this, kSearchTimerId) {
    // Positions and sizes are in dialog units, turned into pixels for this dialog's font.
    auto at = [this](int x, int y) { return ConvertDialogToPixels(wxPoint(x, y)); };
    auto size = [this](int w, int h) { return ConvertDialogToPixels(wxSize(w, h)); };
    SetClientSize(size(370, 242));

    m_staticStatus = new wxStaticText(this, IDC_SEARCH_STATUS, wxString(), at(10, 8), size(343, 30),
                                      wxST_NO_AUTORESIZE);
    m_staticStatus->SetLabelText(ToWxText(qolm::kSearchHint));
    m_staticStatus->Wrap(size(343, 30).GetWidth());
    m_editFolder = new wxTextCtrl(this, IDC_SEARCH_FOLDER, wxString(), at(7, 44), size(282, 16));
    m_btnBrowse =
        new wxButton(this, IDC_SEARCH_BROWSE, "...", at(294, 43), size(18, 18), wxBU_EXACTFIT);
    m_btnStop = new wxButton(this, IDC_SEARCH_STOP, "Stop", at(315, 43), size(50, 17));
    const wxBitmap stop = qolm::LoadDialogBitmap("stop.png");
    if (stop.IsOk()) {
        m_btnStop->SetBitmap(stop);
        const wxBitmap stopHot = qolm::LoadDialogBitmap("stop_hot.png");
        if (stopHot.IsOk())
            m_btnStop->SetBitmapCurrent(stopHot);
    }
    m_btnStop->SetToolTip("Stop the running process.");
    // Stop stays hidden until a search runs; SetSearchControls then swaps it with the search
    // button beside it.
    m_btnStop->Hide();
    m_btnSearch = qolm::CreateIconButton(this, IDC_SEARCH_START, "search.png", at(319, 42),
                                         size(25, 21), "Search file(s)...");
    m_progress = new wxGauge(this, IDC_SEARCH_PROGRESS, 1000, at(7, 66), size(354, 10));
    m_progress->Hide();
    m_listFiles =
        new wxListCtrl(this, IDC_SEARCH_LIST, at(6, 79), size(355, 138),
                       wxLC_REPORT | wxLC_SINGLE_SEL | wxLC_HRULES | wxLC_VRULES | wxBORDER_SUNKEN);
    m_listFiles->InsertColumn(0, "File Name", wxLIST_FORMAT_LEFT, 300);
    m_btnOK = new wxButton(this, IDC_SEARCH_OK, "OK", at(129, 220), size(55, 18));
    m_btnOK->SetDefault();
    m_btnCancel = new wxButton(this, IDC_SEARCH_CANCEL, "Cancel", at(188, 220), size(55, 18));

    // The search icon is the dialog's own icon too.
    const wxBitmap icon = qolm::LoadDialogBitmap("search.png");
    if (icon.IsOk()) {
        wxIcon dialogIcon;
        dialogIcon.CopyFromBitmap(icon);
        SetIcon(dialogIcon);
    }

    qolm::BindDialogKeyFilter(this);
    // No button ends the dialog by default handling; only the EndModal calls in OK and Cancel end
    // it.
    SetAffirmativeId(wxID_NONE);
    qolm::BindButtons(this, {{IDC_SEARCH_BROWSE, [this] { OnBrowseSearchFolder(); }},
                             {IDC_SEARCH_START, [this] { OnSearch(); }},
                             {IDC_SEARCH_STOP, [this] { OnStop(); }},
                             {IDC_SEARCH_OK, [this] { OnBnClickedOk(); }},
                             {IDC_SEARCH_CANCEL, [this] { OnBnClickedCancel(); }}});
    Bind(wxEVT_INIT_DIALOG, &CTessarinSearchPSTFileDlg::OnInitDialog, this);
    Bind(wxEVT_TIMER, &CTessarinSearchPSTFileDlg::OnTimer, this, kSearchTimerId);
    Bind(wxEVT_CLOSE_WINDOW, &CTessarinSearchPSTFileDlg::OnClose, this);
    CentreOnScreen();
}

CTessarinSearchPSTFileDlg::~CTessarinSearchPSTFileDlg() {
    // The timer is stopped so that no tick reaches a dialog being destroyed.
    m_timer.Stop();
}

void CTessarinSearchPSTFileDlg::OnInitDialog(wxInitDialogEvent& event) {
    // Every showing starts afresh: an empty folder field, an empty list and the hint in the
    // status line.
    m_editFolder->ChangeValue(wxString());
    // The listed paths and the duplicate set are cleared with the rows, so item data indexes
    // always match m_FoundPaths.
    m_listFiles->DeleteAllItems();
    m_FoundPaths.clear();
    m_FoundSet.clear();
    m_staticStatus->SetLabelText(ToWxText(qolm::kSearchHint));
    m_staticStatus->Wrap(m_staticStatus->GetSize().GetWidth());
    m_progress->SetValue(0);
    m_progress->Hide();
    SetSearchControls(false);
    event.Skip();
}

void CTessarinSearchPSTFileDlg::OnBrowseSearchFolder() {
    qolm::FileDialogRequest request;
    request.kind = qolm::FileDialogRequest::Kind::Folder;
    request.owner = static_cast<wxWindow*>(this);
    request.title = u"Select folder to search file(s)";
    std::u16string chosen;
    std::u16string path;
    if (qolm::AskFilePath(request, chosen)) {
        path = TrimBlanks(chosen);
        m_editFolder->ChangeValue(ToWxText(path));
        m_staticStatus->SetLabelText(ToWxText(path));
    }
    // This covers both a cancelled folder chooser, which leaves `path` empty, and a chosen path
    // that does not exist.
    if (path.empty() || !PathExists(path))
        Inform(this, qolm::kMsgSelectValidFolderPath);
}

void CTessarinSearchPSTFileDlg::OnSearch() {
    if (m_bSearching)
        return;
    const std::u16string folder = FromWx(m_editFolder->GetValue());
    if (!FolderExists(folder)) {
        Inform(this, qolm::kMsgSelectSearchFolder);
        return;
    }
    // A second search in the same showing adds to the present list; files listed already are
    // skipped.
    m_progress->SetRange(1000);
    m_progress->SetValue(0);
    m_progress->Show();
    m_timer.Start(100);
    // The flag is set before the worker starts, so OK, Cancel and closing refuse at once. It is
    // undone, with the timer and gauge, when no worker could be started.
    m_bSearching = true;
    if (!m_runner.StartWorker([this, folder] { SearchThreadProc(folder); })) {
        m_bSearching = false;
        m_timer.Stop();
        m_progress->Hide();
    }
}

void CTessarinSearchPSTFileDlg::OnStop() {
    // The walk may reach its end while the user reads the question: the question then closes by
    // itself and stops nothing. The search runs until the worker's last call back to the dialog.
    const auto searching = [this] { return m_bSearching; };
    if (!searching())
        return;
    if (ShowMessageBoxWhile(static_cast<void*>(this), qolm::kMsgConfirmStop, kApplicationTitle,
                            MB_YESNO | MB_ICONINFORMATION, searching) == IDYES)
        m_runner.SetRunning(0);
}

long CTessarinSearchPSTFileDlg::SelectionMark() const {
    // The selected row comes first, then the focused row; -1 when there is neither.
    long row = m_listFiles->GetNextItem(-1, wxLIST_NEXT_ALL, wxLIST_STATE_SELECTED);
    if (row < 0)
        row = m_listFiles->GetNextItem(-1, wxLIST_NEXT_ALL, wxLIST_STATE_FOCUSED);
    return row;
}

void CTessarinSearchPSTFileDlg::OnBnClickedOk() {
    if (m_bSearching)
        return;
    if (m_listFiles->GetItemCount() == 0) {
        Inform(this, qolm::kMsgSearchFirst);
        return;
    }
    const long row = SelectionMark();
    if (row < 0) {
        Inform(this, qolm::kMsgSelectFoundFile);
        return;
    }
    const wxUIntPtr found = m_listFiles->GetItemData(row);
    // Item data is the index plus one: the third row listed holds 3 and takes m_FoundPaths[2].
    // Data of 0 or out of range falls back to the row's shown text.
    m_strOlmPath = found > 0 && found <= m_FoundPaths.size()
                       ? NativeNameToUtf16(m_FoundPaths[found - 1])
                       : FromWx(m_listFiles->GetItemText(row));
    EndModal(wxID_OK);
}

void CTessarinSearchPSTFileDlg::OnBnClickedCancel() {
    if (m_bSearching)
        return;
    // Cancel empties the caller's path, so a cancelled search leaves no selected OLM file.
    m_strOlmPath.clear();
    EndModal(wxID_CANCEL);
}

void CTessarinSearchPSTFileDlg::OnClose(wxCloseEvent& event) {
    // The worker still changes this dialog's controls: it cannot go away under a search.
    if (m_bSearching) {
        if (event.CanVeto()) {
            event.Veto();
            return;
        }
        // A close that cannot be vetoed stops the worker, and then goes on to close.
        m_runner.SetRunning(0);
    }
    // A modal close goes through Cancel, so the path is emptied and EndModal runs.
    if (IsModal())
        OnBnClickedCancel();
    else
        event.Skip();
}

void CTessarinSearchPSTFileDlg::OnTimer(wxTimerEvent&) {
    const int position = m_progress->GetValue();
    // The gauge moves one step per tick and wraps from 1000 to 0: about 100 seconds per pass at
    // 100 ms ticks.
    if (position >= 1000) {
        m_progress->SetRange(1000);
        m_progress->SetValue(0);
    } else {
        m_progress->SetValue(position + 1);
    }
    std::u16string visiting;
    {
        std::lock_guard<std::mutex> lock(m_visitMutex);
        // Nothing new was visited since the last tick. The entry is copied under the lock, and the
        // label is set after it is released, so the worker never waits on the window.
        if (!m_bVisitChanged)
            return;
        visiting = m_strVisiting;
        m_bVisitChanged = false;
    }
    // A tick left in the queue after the worker's last call must not replace the count of files
    // found.
    if (m_bSearching)
        m_staticStatus->SetLabelText(ToWxText(visiting));
}

void CTessarinSearchPSTFileDlg::SetSearchControls(bool searching) {
    m_btnOK->Enable(!searching);
    m_btnCancel->Enable(!searching);
    m_btnSearch->Enable(!searching);
    m_editFolder->Enable(!searching);
    m_btnBrowse->Enable(!searching);
    m_btnSearch->Show(!searching);
    // Search and Stop trade places: exactly one of them is shown.
    m_btnStop->Show(searching);
}

void CTessarinSearchPSTFileDlg::SearchThreadProc(std::u16string folder) {
    // The folder is checked again on the worker; when it is gone, only the last call runs and
    // reports what the list holds.
    if (FolderExists(folder)) {
        m_runner.SetRunning(1);
        qolm::RunOnUiThread([this] { SetSearchControls(true); });
        // The epoch time makes the first find older than a moment, so it is listed at once.
        m_LastListing = {};
        SearchFolderRecursive(folder, u"olm");
        // Lists whatever the walk gathered since the last batch, whether it ended or was stopped.
        ListGatheredFinds();
        m_runner.SetRunning(0);
    }
    // The last call into the dialog: once it has run, the dialog may end at any time.
    qolm::RunOnUiThread([this] {
        SetSearchControls(false);
        m_timer.Stop();
        m_progress->Hide();
        // The count covers every row in the list, including those from earlier searches in this
        // showing.
        const int count = m_listFiles->GetItemCount();
        if (count > 0)
            m_staticStatus->SetLabelText(
                ToWxText(qolm::kStatusFilesFound + DecimalText(std::uint64_t(count))));
        else
            m_staticStatus->SetLabelText(ToWxText(qolm::kStatusNoFileFound));
        m_bSearching = false;
    });
}

void CTessarinSearchPSTFileDlg::SearchFolderRecursive(const std::u16string& folder,
                                                      const std::u16string& extension) {
    // Names are taken as the file system holds them; only what is shown is text.
    const std::string extensionBytes = Utf16ToNativeName(extension);
    WalkFolderTree(Utf16ToNativeName(folder), [&](const std::string& path, WalkEntry kind) {
        if (m_runner.IsRunning() == 0)
            return false;
        {
            std::lock_guard<std::mutex> lock(m_visitMutex);
            m_strVisiting = NativeNameToUtf16(path);
            m_bVisitChanged = true;
        }
        // Entries of other kinds are only posted as visited; only kOther entries are tested for
        // the extension.
        if (kind != WalkEntry::kOther)
            return true;
        // With no slash, rfind gives npos, and npos + 1 wraps to 0, so the whole path is the name.
        // For "/a/Mail.OLM" the name is "Mail.OLM", and "OLM" matches "olm" ignoring ASCII case.
        const std::string_view name = std::string_view(path).substr(path.rfind('/') + 1);
        const auto dot = name.rfind('.');
        if (dot != std::string_view::npos &&
            EqualsIgnoringAsciiCase(name.substr(dot + 1), extensionBytes))
            OfferFoundFile(path);
        return true;
    });
}

void CTessarinSearchPSTFileDlg::OfferFoundFile(const std::string& path) {
    // A batch is listed when it is full, or when the last listing is a moment ago: the first
    // find shows at once, and later ones at least ten times a second.
    constexpr std::size_t kBatch = 500;
    constexpr auto kMoment = std::chrono::milliseconds(100);
    m_GatheredFinds.push_back(path);
    // With 500 gathered, or 100 ms since the last listing, the batch goes to the list.
    if (m_GatheredFinds.size() >= kBatch ||
        std::chrono::steady_clock::now() - m_LastListing >= kMoment)
        ListGatheredFinds();
}

void CTessarinSearchPSTFileDlg::ListGatheredFinds() {
    if (m_GatheredFinds.empty())
        return;
    // The lambda reads m_GatheredFinds on the interface thread. The clear below is sound only
    // because the worker waits for this call, as the field's rule says.
    qolm::RunOnUiThread([this] {
        for (const std::string& path : m_GatheredFinds) {
            // A path that is listed already, for example from an earlier search, is not added
            // again.
            if (!IsNotInFoundList(path))
                continue;
            m_FoundSet.insert(path);
            m_FoundPaths.push_back(path);
            const long row = m_listFiles->InsertItem(m_listFiles->GetItemCount(),
                                                     ToWxText(NativeNameToUtf16(path)));
            m_listFiles->SetItemPtrData(row, m_FoundPaths.size());
        }
        if (m_listFiles->GetItemCount() > 0)
            m_listFiles->EnsureVisible(m_listFiles->GetItemCount() - 1);
        // The status shows the batch's last path, even when that path was a duplicate and was
        // skipped.
        m_staticStatus->SetLabelText(ToWxText(NativeNameToUtf16(m_GatheredFinds.back())));
    });
    m_GatheredFinds.clear();
    // The time is taken after the listing, so the next moment counts from when this batch was
    // shown.
    m_LastListing = std::chrono::steady_clock::now();
}

bool CTessarinSearchPSTFileDlg::IsNotInFoundList(const std::string& path) const {
    // Exact comparison of the names' bytes: on this system's file systems two names that differ
    // only in letter case are two files, and so are two names that read alike.
    return m_FoundSet.count(path) == 0;
}
