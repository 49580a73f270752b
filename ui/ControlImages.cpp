/*
 * Finds the resource folder and cuts PNG strips into image lists. ControlResourceDir prefers a
 * non-empty QOLM_RES_DIR environment variable over the build-time default. LoadImageStrip always
 * adds exactly count cells and uses transparent blanks wherever the file is absent, unreadable or
 * too small.
 */
#include "ui/ControlImages.h"

#include <wx/filename.h>
#include <wx/image.h>
#include <wx/log.h>
#include <wx/utils.h>

#ifndef QOLM_RES_DIR
#define QOLM_RES_DIR "res"
#endif

wxString ControlResourceDir() {
    wxString dir;
    if (wxGetEnv("QOLM_RES_DIR", &dir) && !dir.empty()) {
        return dir;
    }
    return wxString::FromUTF8(QOLM_RES_DIR);
}

bool LoadImageStrip(wxImageList& list, const wxString& relativePath, int width, int height,
                    int count) {
    // The PNG handler is registered only once, so repeated loads do not add duplicates.
    if (wxImage::FindHandler(wxBITMAP_TYPE_PNG) == nullptr) {
        wxImage::AddHandler(new wxPNGHandler);
    }
    list.Create(width, height, true, count);
    // RemoveAll makes a reused list hold only this strip's cells, so indexes start at 0.
    list.RemoveAll();
    wxImage strip;
    const wxString path = wxFileName(ControlResourceDir() + "/" + relativePath).GetFullPath();
    bool loaded = false;
    if (wxFileName::FileExists(path)) {
        wxLogNull quiet; // a damaged file leaves blank images, not a message box
        loaded = strip.LoadFile(path, wxBITMAP_TYPE_PNG);
    }
    for (int i = 0; i < count; ++i) {
        wxImage cell;
        // Cell i needs columns i*width to (i+1)*width. With 16-wide cells from a 40-pixel strip,
        // cells 0 and 1 are cut, and cell 2 would need 48 columns, so it is blank.
        if (loaded && (i + 1) * width <= strip.GetWidth() && height <= strip.GetHeight()) {
            cell = strip.GetSubImage(wxRect(i * width, 0, width, height));
        } else {
            cell.Create(width, height);
            cell.InitAlpha();
            // Alpha 0 makes the blank cell fully transparent.
            std::fill_n(cell.GetAlpha(), width * height, 0);
        }
        list.Add(wxBitmap(cell));
    }
    return loaded;
}
