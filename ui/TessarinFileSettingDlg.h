// "Select OLM file": the OLM file to open (picked in an open-file dialog or found with the search
// dialog) and the temporary folder for the working folder. OK checks both and stores them.
#pragma once

#include "ui/TessarinSearchPSTFileDlg.h"

#include <wx/bmpbuttn.h>
#include <wx/dialog.h>
#include <wx/textctrl.h>

#include <string>

class CJobRunner;

class CTessarinFileSettingDlg : public wxDialog {
  public:
    enum {
        IDC_OLM_PATH = 1000,
        IDC_BROWSE_OLM = 1001,
        IDC_SEARCH_OLM = 1003,
        IDC_TEMP_PATH = 1004,
        IDC_BROWSE_TEMP = 1006,
        IDC_SETTING_OK = 3,
        IDC_SETTING_CANCEL = 4,
    };

    // olmPath and tempPath: the application's selected paths, stored by OK (the search dialog's
    // Cancel empties olmPath). runner: the application's running flag, for the search.
    CTessarinFileSettingDlg(wxWindow* parent, std::u16string& olmPath, std::u16string& tempPath,
                            CJobRunner& runner);

    // The button handlers, public so that tests press the buttons the way a click does.
    void OnBrowseOlmFile();
    void OnSearchOlmFile();
    void OnBrowseTempFolder();
    void OnBnClickedOk();
    void OnBnClickedCancel();

    wxTextCtrl* m_editOlmPath = nullptr;
    wxTextCtrl* m_editTempPath = nullptr;
    wxBitmapButton* m_btnSearch = nullptr;
    CTessarinSearchPSTFileDlg m_dlgSearch;

  private:
    void Message(const char16_t* text);
    // Shows `path` in `edit` and keeps it in `kept`, beside the shown text: a name that is not
    // UTF-8 shows with replacement characters, and OK must take the file or folder itself.
    static void SetPathField(wxTextCtrl* edit, std::u16string& kept, const std::u16string& path);
    // The path a field stands for: the kept one while the edit shows it, else the edit's text.
    static std::u16string PathOfField(const wxTextCtrl* edit, const std::u16string& kept);

    std::u16string m_strOlmField;
    std::u16string m_strTempField;

    std::u16string& m_strOlmPath;
    std::u16string& m_strTempPath;
};
