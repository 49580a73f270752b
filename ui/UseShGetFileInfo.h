// Icons for file names by their extension, for the attachment list: one shared small-icon list
// and the index of a name's icon in it. The file need not exist; only the extension counts.
#pragma once

#include <wx/imaglist.h>
#include <wx/string.h>

class CUseShGetFileInfo {
  public:
    virtual ~CUseShGetFileInfo() = default;

    // The shared list (16 x 16 when small, else 32 x 32); the caller does not own it.
    static wxImageList* GetSystemImageList(bool small);
    static int GetFileIconIndex(const wxString& fileName, bool small);

    // The kinds of file that have an icon of their own; kGeneric for all others.
    enum Kind : int {
        kGeneric = 0,
        kText,
        kImage,
        kAudio,
        kVideo,
        kArchive,
        kPdf,
        kDocument,
        kSpreadsheet,
        kPresentation,
        kWebPage,
        kMessage,
        kCalendar,
        kContact,
        kKindCount,
    };
    // The kind of a MIME type ("image/png" -> kImage).
    static Kind KindOfMimeType(const wxString& mimeType);
    // The kind of a file name by its extension, through the system's MIME type table and a small
    // table of our own for the common kinds.
    static Kind KindOfFileName(const wxString& fileName);
};
