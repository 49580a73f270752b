/*
 * Runs the program's start-up and its end. OnInit sets up the platform handlers, refuses a second
 * instance, opens the settings, builds the main frame and installs its commands, then shows the
 * splash and starts a one-shot timer. When the timer fires, OnSplashTimer closes the splash and
 * shows the frame over the whole work area. If a launch time is set for the start-up trace, the
 * first paint prints the timings and ends the loop. OnRun returns the code given to the frame's
 * quit handler in preference to the loop's own.
 */
#include "ui/MarrowfieldApp.h"

#include "app/FrameTexts.h"
#include "app/OpenCommand.h"
#include "app/SaveItemsCommands.h"
#include "app/SingleInstanceGuard.h"
#include "platform/Environment.h"
#include "platform/MessageBox.h"
#include "ui/MainFrame.h"
#include "ui/ResImages.h"
#include "ui/WxPlatform.h"
#include "ui/WxText.h"

#include <wx/dcmemory.h>
#include <wx/evtloop.h>
#include <wx/display.h>
#include <wx/fileconf.h>
#include <wx/filename.h>
#include <wx/splash.h>
#include <wx/stdpaths.h>

#include <cstdio>
#include <cstdlib>

const SingleInstanceGuard* CMarrowfieldApp::s_pGuard = nullptr;

namespace {

// Used both as the application name and as the settings file name, so the file is a hidden "."
// plus this name in the user's configuration folder.
constexpr const char* kSettingsName = "QuillmornOLMTOPSTDemov1.01";

// The splash picture with the product's name written on it in the interface's own font.
wxBitmap MakeSplashBitmap() {
    // If the resource cannot be loaded, the bitmap comes back not ok and OnInit shows no splash.
    wxBitmap bitmap = LoadResBitmap("splash", wxSize(500, 281));
    if (!bitmap.IsOk())
        return bitmap;
    wxMemoryDC dc(bitmap);
    dc.SetTextForeground(*wxWHITE);
    dc.SetFont(wxFontInfo(22).Family(wxFONTFAMILY_SWISS).Bold());
    dc.DrawText(ToWxText(qolm::kProductName), 36, 156);
    dc.SetFont(wxFontInfo(11).Family(wxFONTFAMILY_SWISS));
    dc.SetTextForeground(wxColour(214, 228, 250));
    dc.DrawText("View and recover Outlook for Mac archives", 38, 198);
    dc.DrawText("Demo edition, version 1.0", 38, 246);
    // Deselecting the bitmap ends the drawing before the bitmap is returned.
    dc.SelectObject(wxNullBitmap);
    return bitmap;
}

// Start-up measurement for the benchmark: QOLM_STARTUP_TRACE holds the launch time (ns since the
// epoch, as `date +%s%N` gives it).
long long StartupTraceOrigin() {
    const auto value = EnvironmentValue("QOLM_STARTUP_TRACE");
    // An unset or unparsable value gives 0, which OnInit reads as "no trace".
    return value ? std::atoll(value->c_str()) : 0;
}

double MillisecondsSince(long long originNs) {
    const auto now = std::chrono::duration_cast<std::chrono::nanoseconds>(
                         std::chrono::system_clock::now().time_since_epoch())
                         .count();
    // The difference in nanoseconds is turned into milliseconds: for example, 250,000,000 ns gives
    // 250.0 ms.
    return static_cast<double>(now - originNs) / 1e6;
}

} // namespace

bool RefuseSecondInstance(const SingleInstanceGuard& guard) {
    if (!guard.AlreadyRunning())
        return false;
    ShowMessageBox(nullptr, qolm::kMsgAnotherInstance, kApplicationTitle,
                   MB_OK | MB_ICONINFORMATION);
    return true;
}

void OpenSettings(const wxString& appName) {
    const wxString folder = wxStandardPaths::Get().GetUserConfigDir();
    wxFileName::Mkdir(folder, wxS_DIR_DEFAULT, wxPATH_MKDIR_FULL);
    const wxString file = folder + "/." + appName;
    // Set returns the settings object in use before, which is deleted here; the new file settings
    // take its place.
    delete wxConfigBase::Set(
        new wxFileConfig(appName, wxString(), file, wxString(), wxCONFIG_USE_LOCAL_FILE));
}

bool CMarrowfieldApp::OnInit() {
    if (!wxApp::OnInit())
        return false;
    // Unattended (benchmarks, process tests): nothing modal and nothing launched; boxes and
    // shell requests go to stderr through the platform's default handlers.
    qolm::InstallWxUiThread();
    if (EnvironmentValue("QOLM_UNATTENDED"))
        qolm::RouteWxDiagnosticsToStderr();
    else
        qolm::InstallWxPlatformHandlers();
    wxInitAllImageHandlers();
    SetAppName(kSettingsName);
    SetAppDisplayName(ToWxText(kApplicationTitle));

    // With no guard set by the entry point, no single-instance check is made.
    if (s_pGuard && RefuseSecondInstance(*s_pGuard))
        return false;

    OpenSettings(kSettingsName);
    m_pMainFrame = new CMainFrame(m_Shared);
    InstallArchiveJobs(*m_pMainFrame);
    InstallSaveCommands(*m_pMainFrame);
    // The code is stored before the loop ends so that OnRun can return it even when the loop
    // reports something else.
    m_pMainFrame->SetQuitHandler([this](int code) {
        m_nExitCode = code;
        if (wxEventLoopBase* loop = GetMainLoop())
            loop->Exit(code);
    });
    SetTopWindow(m_pMainFrame);

    // The frame appears when the splash ends: with no window manager a frame shown under the
    // splash would cover it.
    const wxBitmap splash = MakeSplashBitmap();
    if (splash.IsOk())
        m_pSplash = new wxSplashScreen(splash, wxSPLASH_CENTRE_ON_SCREEN | wxSPLASH_NO_TIMEOUT, 0,
                                       nullptr, wxID_ANY, wxDefaultPosition, wxDefaultSize,
                                       wxBORDER_NONE | wxFRAME_NO_TASKBAR | wxSTAY_ON_TOP);
    // A zero origin (no trace requested) leaves the first-paint callback unset, so the program
    // runs normally.
    if (const long long origin = StartupTraceOrigin()) {
        m_fReadyMs = MillisecondsSince(origin);
        // The trace run ends itself with 0 once the frame has been drawn, so a benchmark needs no
        // user input.
        m_pMainFrame->SetFirstPaintCallback([this] {
            const double drawn = std::chrono::duration<double, std::milli>(
                                     std::chrono::steady_clock::now() - m_shownAt)
                                     .count();
            std::printf("startup: window built %.1f ms after launch; drawn %.1f ms after the "
                        "splash ended; total without splash %.1f ms\n",
                        m_fReadyMs, drawn, m_fReadyMs + drawn);
            std::fflush(stdout);
            if (wxEventLoopBase* loop = GetMainLoop())
                loop->Exit(0);
        });
    }
    m_splashTimer.Bind(wxEVT_TIMER, &CMarrowfieldApp::OnSplashTimer, this);
    m_splashTimer.StartOnce(kSplashMilliseconds);
    return true;
}

void CMarrowfieldApp::OnSplashTimer(wxTimerEvent&) {
    // The weak reference reads null if a click already closed the splash, so Destroy is never
    // called on a freed window.
    if (wxSplashScreen* splash = m_pSplash.get())
        splash->Destroy();
    ShowMainWindow();
}

void CMarrowfieldApp::ShowMainWindow() {
    // Maximised: without a window manager the request alone changes nothing, so the frame is
    // also given the whole work area.
    m_shownAt = std::chrono::steady_clock::now();
    // If the frame is on no known display, display 0 supplies the work area.
    const int display = wxDisplay::GetFromWindow(m_pMainFrame);
    m_pMainFrame->SetSize(wxDisplay(display == wxNOT_FOUND ? 0 : display).GetClientArea());
    m_pMainFrame->Show();
    m_pMainFrame->Update();
    m_pMainFrame->Maximize();
}

int CMarrowfieldApp::OnRun() {
    const int code = wxApp::OnRun();
    // A nonzero code from the quit handler wins; otherwise the loop's own result is returned.
    return m_nExitCode != 0 ? m_nExitCode : code;
}
