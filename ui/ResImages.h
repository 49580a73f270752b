// The program's own pictures in res/: SVG drawings rendered at the size asked for, or PNGs.
#pragma once

#include <wx/bitmap.h>
#include <wx/gdicmn.h>
#include <wx/string.h>

// The folder holding the pictures: beside the executable ("res/" or "../res/"), else the source
// tree's res/ the program was built from.
wxString ResFolder();

// res/<name>.svg rendered at `size`, else res/<name>.png; an empty bitmap when neither loads.
wxBitmap LoadResBitmap(const wxString& name, const wxSize& size);
