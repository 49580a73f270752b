// The program's entry: the single-instance lock is taken first, before the application object
// exists, and held until the process ends.
#include "ui/MarrowfieldApp.h"
#include "app/SingleInstanceGuard.h"

static SingleInstanceGuard g_SingleInstanceGuard(kSingleInstanceMutexName);

wxIMPLEMENT_APP_NO_MAIN(CMarrowfieldApp);

int main(int argc, char** argv) {
    CMarrowfieldApp::SetInstanceGuard(&g_SingleInstanceGuard);
    return wxEntry(argc, argv);
}
