// The application object: start-up (single instance, settings, splash, main window) and the
// values every part of the program shares (CAppShared).
#pragma once

#include "app/AppShared.h"
#include "ui/ModalDialogHook.h"

#include <wx/app.h>
#include <wx/splash.h>
#include <wx/timer.h>
#include <wx/weakref.h>

#include <chrono>
#include <string>

class CMainFrame;
class SingleInstanceGuard;

class CMarrowfieldApp : public wxApp {
  public:
    static constexpr int kSplashMilliseconds = 2000;

    // The lock taken before the application object exists; set by the program's entry.
    static void SetInstanceGuard(const SingleInstanceGuard* guard) { s_pGuard = guard; }

    bool OnInit() override;
    int OnRun() override;

    void SetRunning(int value) { m_Shared.SetRunning(value); }
    int IsRunning() const { return m_Shared.IsRunning(); }
    CAppShared& Shared() { return m_Shared; }
    CMainFrame* MainFrame() const { return m_pMainFrame; }

  private:
    void OnSplashTimer(wxTimerEvent& event);
    void ShowMainWindow();

    static const SingleInstanceGuard* s_pGuard;
    CAppShared m_Shared;
    // Sees every modal dialog of the program for as long as it runs.
    CModalDialogHook m_ModalDialogs;
    CMainFrame* m_pMainFrame = nullptr;
    // A click closes the splash early: the reference then reads null.
    wxWeakRef<wxSplashScreen> m_pSplash;
    wxTimer m_splashTimer;
    int m_nExitCode = 0;
    double m_fReadyMs = 0;
    std::chrono::steady_clock::time_point m_shownAt;
};

// The refusal of a second instance: shows the box and answers true when `guard` found another
// instance running.
bool RefuseSecondInstance(const SingleInstanceGuard& guard);

// Opens the settings file below the user's configuration folder (created first: a missing folder
// would make the settings fail) and makes it the program's settings.
void OpenSettings(const wxString& appName);

wxDECLARE_APP(CMarrowfieldApp);
