/*
 * Asks for an OLM file and a temporary folder in read-only fields that change only through
 * dialogs. SetPathField fills a field and keeps the exact path beside it; PathOfField later gives
 * back that kept path while the field still shows it. The OLM path comes from a file dialog or
 * from the search dialog, which is given the caller's olmPath; the folder comes from a folder
 * dialog. OK stores the OLM path once it passes and then the temp path once that passes, and
 * closes the box only when both do.
 */
#include "ui/TessarinFileSettingDlg.h"

#include "app/FileDialogs.h"
#include "app/FrameTexts.h"
#include "app/WorkingFolder.h"
#include "platform/File.h"
#include "platform/MessageBox.h"
#include "platform/TextConv.h"
#include "ui/WxText.h"

#include <wx/button.h>
#include <wx/statbox.h>
#include <wx/stattext.h>
#include <wx/utils.h>

CTessarinFileSettingDlg::CTessarinFileSettingDlg(wxWindow* parent, std::u16string& olmPath,
                                                 std::u16string& tempPath, CJobRunner& runner)
    : wxDialog(parent, wxID_ANY, "Select OLM file", wxDefaultPosition, wxDefaultSize,
               wxCAPTION | wxSYSTEM_MENU | wxCLOSE_BOX),
      m_dlgSearch(nullptr, olmPath, runner), m_strOlmPath(olmPath), m_strTempPath(tempPath) {
    // Dialog units scale with the dialog's font.
    auto at = [this](int x, int y) { return ConvertDialogToPixels(wxPoint(x, y)); };
    auto size = [this](int w, int h) { return ConvertDialogToPixels(wxSize(w, h)); };
    SetClientSize(size(387, 86));

    new wxStaticText(this, wxID_ANY, "Select OLM File:", at(10, 21), size(62, 10));
    m_editOlmPath =
        new wxTextCtrl(this, IDC_OLM_PATH, wxString(), at(75, 18), size(242, 15), wxTE_READONLY);
    new wxButton(this, IDC_BROWSE_OLM, "...", at(321, 17), size(25, 16), wxBU_EXACTFIT);
    m_btnSearch = qolm::CreateIconButton(this, IDC_SEARCH_OLM, "search.png", at(351, 16),
                                         size(25, 21), "Search file(s)...");
    new wxStaticText(this, wxID_ANY, "Select temp path:", at(10, 40), size(62, 10));
    m_editTempPath =
        new wxTextCtrl(this, IDC_TEMP_PATH, wxString(), at(75, 38), size(242, 14), wxTE_READONLY);
    new wxButton(this, IDC_BROWSE_TEMP, "...", at(321, 38), size(25, 16), wxBU_EXACTFIT);
    auto* ok = new wxButton(this, IDC_SETTING_OK, "OK", at(139, 66), size(55, 16));
    ok->SetDefault();
    new wxButton(this, IDC_SETTING_CANCEL, "Cancel", at(199, 66), size(55, 16));
    // The group box is made after the controls it frames: the toolkit finds the window under the
    // pointer among siblings in the order they were made, and a box made first took every hover
    // inside it, so the search button never showed its tooltip.
    new wxStaticBox(this, wxID_ANY, "Select required files:", at(5, 6), size(377, 54));

    // The temporary folder always starts as the system's, whatever was chosen before.
    SetPathField(m_editTempPath, m_strTempField, qolm::SystemTempPath());

    qolm::BindDialogKeyFilter(this);
    // No button id ends the dialog as its affirmative action, so accepting goes only through
    // OnBnClickedOk's checks.
    SetAffirmativeId(wxID_NONE);
    qolm::BindButtons(this, {{IDC_BROWSE_OLM, [this] { OnBrowseOlmFile(); }},
                             {IDC_SEARCH_OLM, [this] { OnSearchOlmFile(); }},
                             {IDC_BROWSE_TEMP, [this] { OnBrowseTempFolder(); }},
                             {IDC_SETTING_OK, [this] { OnBnClickedOk(); }},
                             {IDC_SETTING_CANCEL, [this] { OnBnClickedCancel(); }}});
    CentreOnScreen();
}

void CTessarinFileSettingDlg::Message(const char16_t* text) {
    ShowMessageBox(static_cast<wxWindow*>(this), text, kApplicationTitle,
                   MB_OK | MB_ICONINFORMATION);
}

void CTessarinFileSettingDlg::SetPathField(wxTextCtrl* edit, std::u16string& kept,
                                           const std::u16string& path) {
    // The field shows the wx conversion, and kept holds the exact text PathOfField compares it
    // with.
    kept = path;
    edit->ChangeValue(ToWxText(path));
}

std::u16string CTessarinFileSettingDlg::PathOfField(const wxTextCtrl* edit,
                                                    const std::u16string& kept) {
    const wxString shown = edit->GetValue();
    // While the field still shows the conversion of kept, kept itself is returned, so a path keeps
    // its exact form even if its text would change on the way back from wxString; otherwise the
    // shown text is converted.
    return shown == ToWxText(kept) ? kept : FromWx(shown);
}

void CTessarinFileSettingDlg::OnBrowseOlmFile() {
    wxBusyCursor wait;
    qolm::FileDialogRequest request;
    request.kind = qolm::FileDialogRequest::Kind::OpenFile;
    request.owner = static_cast<wxWindow*>(this);
    // The pattern "*olm" lists any name ending in olm.
    request.filter = u".olm Files (*.olm)|*olm";
    std::u16string chosen;
    // A cancelled dialog leaves the field as it was.
    if (qolm::AskFilePath(request, chosen))
        SetPathField(m_editOlmPath, m_strOlmField, chosen);
}

void CTessarinFileSettingDlg::OnSearchOlmFile() {
    if (m_dlgSearch.ShowModal() != wxID_OK)
        return;
    // The path is shown even when it does not exist, with the message then telling the user.
    SetPathField(m_editOlmPath, m_strOlmField, m_strOlmPath);
    if (!PathExists(m_strOlmPath))
        Message(qolm::kMsgSelectValidFilePath);
}

void CTessarinFileSettingDlg::OnBrowseTempFolder() {
    qolm::FileDialogRequest request;
    request.kind = qolm::FileDialogRequest::Kind::Folder;
    request.owner = static_cast<wxWindow*>(this);
    request.title = u"Select location to select OLM file(s).";
    std::u16string chosen;
    if (qolm::AskFilePath(request, chosen)) {
        // Blanks are trimmed before the folder is checked.
        const std::u16string path = TrimBlanks(chosen);
        if (FolderExists(path)) {
            SetPathField(m_editTempPath, m_strTempField, path);
            return;
        }
    }
    // Reached both when the chosen folder does not exist and when the dialog is cancelled; the
    // field keeps its previous path.
    Message(qolm::kMsgSelectValidFolderPath);
}

void CTessarinFileSettingDlg::OnBnClickedOk() {
    const std::u16string olmPath = PathOfField(m_editOlmPath, m_strOlmField);
    // ".olm" anywhere in the path, in any letter case, as the open dialog's filter allows.
    if (!Contains(FoldAsciiCase(olmPath), u".olm") || !PathExists(olmPath)) {
        Message(qolm::kMsgSelectValidOlmPath);
        return;
    }
    // Stored before the temp path is checked, so a failing temp path still leaves the new OLM path
    // in the caller's string.
    m_strOlmPath = olmPath;
    const std::u16string tempPath = PathOfField(m_editTempPath, m_strTempField);
    if (!PathExists(tempPath)) {
        Message(qolm::kMsgSelectValidTempPath);
        return;
    }
    m_strTempPath = tempPath;
    // The dialog closes with OK only after both paths have passed.
    EndModal(wxID_OK);
}

void CTessarinFileSettingDlg::OnBnClickedCancel() {
    // The temp path is left unchanged here.
    EndModal(wxID_CANCEL);
}
