/*
 * Finds the program's picture folder once and loads a named picture from it, preferring an SVG
 * drawn at the asked size over a PNG and giving an empty bitmap when neither loads.
 */
#include "ui/ResImages.h"

#include <wx/bmpbndl.h>
#include <wx/filename.h>
#include <wx/image.h>
#include <wx/stdpaths.h>

wxString ResFolder() {
    // Worked out on the first call and kept for the life of the process; a folder counts only when
    // splash.svg is in it, so an unrelated res folder beside the executable is passed over.
    static const wxString folder = [] {
        const wxFileName exe(wxStandardPaths::Get().GetExecutablePath());
        for (const wxString& relative : {wxString("res"), wxString("../res")}) {
            wxFileName candidate(exe.GetPath() + "/" + relative, "");
            candidate.Normalize(wxPATH_NORM_DOTS | wxPATH_NORM_ABSOLUTE);
            if (candidate.DirExists() && wxFileName(candidate.GetPath(), "splash.svg").FileExists())
                return candidate.GetPath();
        }
        // Taken without checking that it exists.
        return wxString(QOLM_RES_DIR);
    }();
    return folder;
}

wxBitmap LoadResBitmap(const wxString& name, const wxSize& size) {
    const wxString svg = ResFolder() + "/" + name + ".svg";
    if (wxFileName::FileExists(svg)) {
        const wxBitmapBundle bundle = wxBitmapBundle::FromSVGFile(svg, size);
        if (bundle.IsOk())
            return bundle.GetBitmap(size);
    }
    const wxString png = ResFolder() + "/" + name + ".png";
    if (wxFileName::FileExists(png)) {
        wxImage image;
        if (image.LoadFile(png, wxBITMAP_TYPE_PNG)) {
            // A PNG is rescaled only when both dimensions are given, so wxDefaultSize keeps its
            // own size.
            if (size.IsFullySpecified() && image.GetSize() != size)
                image.Rescale(size.x, size.y, wxIMAGE_QUALITY_HIGH);
            return wxBitmap(image);
        }
    }
    // Callers check IsOk on this result.
    return wxBitmap();
}
