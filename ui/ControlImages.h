// Image strips of the tree, grid and viewer, read from the program's resource folder.
#pragma once

#include <wx/bitmap.h>
#include <wx/imaglist.h>
#include <wx/string.h>

// The resource folder: $QOLM_RES_DIR when set, else the source tree's res/ of this build.
wxString ControlResourceDir();

// Fills list with count images of width x height cut from the PNG strip at relativePath (below
// the resource folder). A missing or short file leaves the missing cells blank, so image indexes
// stay valid. Returns false when the file could not be read.
bool LoadImageStrip(wxImageList& list, const wxString& relativePath, int width, int height,
                    int count);
