#include "ui/WxPlatform.h"

#include "app/FileDialogs.h"
#include "app/ShellOpen.h"
#include "app/UiDispatch.h"
#include "platform/MessageBox.h"
#include "ui/ModalDialogHook.h"
#include "ui/WxText.h"

#include <wx/dirdlg.h>
#include <wx/filedlg.h>
#include <wx/filename.h>
#include <wx/app.h>
#include <wx/log.h>
#include <wx/msgdlg.h>
#include <wx/thread.h>
#include <wx/utils.h>

#include <cstdio>

namespace qolm {

long MessageBoxStyleToWx(unsigned type) {
    long style = (type & 0xF) == MB_YESNO ? wxYES_NO : wxOK;
    switch (type & 0xF0) {
    case MB_ICONQUESTION:
        style |= wxICON_QUESTION;
        break;
    case MB_ICONWARNING:
        style |= wxICON_WARNING;
        break;
    case MB_ICONINFORMATION:
        style |= wxICON_INFORMATION;
        break;
    default:
        break;
    }
    return style;
}

int WxAnswerToId(int wxAnswer) {
    switch (wxAnswer) {
    case wxYES:
    case wxID_YES:
        return IDYES;
    case wxNO:
    case wxID_NO:
        return IDNO;
    case wxCANCEL:
    case wxID_CANCEL:
        return IDCANCEL;
    default:
        return IDOK;
    }
}

namespace {

// Whom a dialog asked for now belongs to: the dialog on top when one is open (a worker's box may
// come while the user has one open), else the owner asked for.
wxWindow* DialogOwner(void* owner) {
    CModalDialogHook::WithdrawLapsed();
    if (wxDialog* top = CModalDialogHook::Topmost())
        return top;
    return static_cast<wxWindow*>(owner);
}

// The toolkit's message box, as wxMessageBox makes it: a box without an icon of its own gets the
// information icon, or the question icon when it asks Yes or No.
long MessageDialogStyle(unsigned type) {
    long style = MessageBoxStyleToWx(type);
    if ((style & wxICON_MASK) == 0)
        style |= (style & wxYES) != 0 ? wxICON_QUESTION : wxICON_INFORMATION;
    return style;
}

int ShowWxMessageBoxWhile(void* owner, const std::u16string& text, const std::u16string& caption,
                          unsigned type, const std::function<bool()>& holds) {
    int answer = IDCANCEL;
    RunOnUiThread([&] {
        wxMessageDialog box(DialogOwner(owner), ToWxText(text), ToWxText(caption),
                            MessageDialogStyle(type));
        answer = WxAnswerToId(CModalDialogHook::ShowModalWhile(box, holds));
    });
    return answer;
}

int ShowWxMessageBox(void* owner, const std::u16string& text, const std::u16string& caption,
                     unsigned type) {
    int answer = IDOK;
    RunOnUiThread([&] {
        wxMessageDialog box(DialogOwner(owner), ToWxText(text), ToWxText(caption),
                            MessageDialogStyle(type));
        answer = WxAnswerToId(box.ShowModal());
    });
    return answer;
}

bool OpenWithDesktop(void*, const std::u16string& target) {
    bool done = false;
    RunOnUiThread([&] {
        // The answer is the only report: wx would log a failed launch as an error, which shows
        // as a modal box that the exit then waits on ("Failed to open URL ... in default
        // browser" on a desktop without a browser).
        const wxLogNull silent;
        const wxString address = ToWxText(target);
        if (address.StartsWith("http://") || address.StartsWith("https://") ||
            address.StartsWith("mailto:"))
            done = wxLaunchDefaultBrowser(address);
        else
            done = wxLaunchDefaultApplication(ToWxPath(target));
    });
    return done;
}

void AssertToStderr(const wxString& file, int line, const wxString& func, const wxString& cond,
                    const wxString& msg) {
    std::fprintf(stderr, "wx assert %s:%d %s: %s %s\n", file.utf8_str().data(), line,
                 func.utf8_str().data(), cond.utf8_str().data(), msg.utf8_str().data());
}

} // namespace

bool ShowWxFileDialog(const FileDialogRequest& request, std::u16string& chosen) {
    bool accepted = false;
    RunOnUiThread([&] {
        wxWindow* owner = DialogOwner(request.owner);
        if (request.kind == FileDialogRequest::Kind::Folder) {
            wxDirDialog dialog(owner, ToWxText(request.title), ToWxPath(request.initialPath),
                               wxDD_DEFAULT_STYLE | wxDD_DIR_MUST_EXIST);
            if (dialog.ShowModal() == wxID_OK) {
                chosen = NativeNameToUtf16(WxPathBytes(dialog.GetPath()));
                accepted = true;
            }
            return;
        }
        long style = request.kind == FileDialogRequest::Kind::SaveFile
                         ? wxFD_SAVE | (request.overwritePrompt ? wxFD_OVERWRITE_PROMPT : 0)
                         : wxFD_OPEN | wxFD_FILE_MUST_EXIST;
        const wxString initial = ToWxPath(request.initialPath);
        wxString folder, name, ext;
        wxFileName::SplitPath(initial, &folder, &name, &ext);
        if (!ext.empty())
            name += "." + ext;
        wxFileDialog dialog(owner, ToWxText(request.title), folder, name, ToWxText(request.filter),
                            style);
        if (dialog.ShowModal() == wxID_OK) {
            chosen = NativeNameToUtf16(WxPathBytes(dialog.GetPath()));
            accepted = true;
        }
    });
    return accepted;
}

void InstallWxPlatformHandlers() {
    SetMessageBoxHandler(ShowWxMessageBox);
    SetMessageBoxWhileHandler(ShowWxMessageBoxWhile);
    SetShellOpenHandler(OpenWithDesktop);
    SetFileDialogHandler(ShowWxFileDialog);
}

void InstallWxUiThread() {
    UiThreadHooks hooks;
    hooks.post = [](std::function<void()> call) {
        if (wxTheApp == nullptr)
            return false;
        wxTheApp->CallAfter(std::move(call));
        return true;
    };
    hooks.isUiThread = [] { return wxThread::IsMain(); };
    SetUiThreadHooks(std::move(hooks));
}

void RouteWxDiagnosticsToStderr() {
    wxSetAssertHandler(AssertToStderr);
    delete wxLog::SetActiveTarget(new wxLogStderr());
}

} // namespace qolm
