/*
 * Maps file names to icon kinds for the attachment list, where each Kind value is also the icon's
 * index in a shared image list. KindOfFileName checks a fixed extension table first. For any other
 * extension it asks the system MIME table once, turns the answer into a kind through
 * KindOfMimeType, and caches it. GetSystemImageList builds the small and large lists on first use,
 * from an image strip or, failing that, from one generic icon per kind. GetFileIconIndex builds
 * the list before returning an index into it.
 */
#include "ui/UseShGetFileInfo.h"

#include "ui/ControlImages.h"

#include <wx/artprov.h>
#include <wx/filename.h>
#include <wx/log.h>
#include <wx/mimetype.h>

#include <map>
#include <memory>

namespace {

struct ExtensionKind {
    const char* extension;
    CUseShGetFileInfo::Kind kind;
};

// Kinds the MIME type cannot tell apart (office formats all say "application/...").
const ExtensionKind kExtensions[] = {
    {"txt", CUseShGetFileInfo::kText},         {"log", CUseShGetFileInfo::kText},
    {"csv", CUseShGetFileInfo::kSpreadsheet},  {"xls", CUseShGetFileInfo::kSpreadsheet},
    {"xlsx", CUseShGetFileInfo::kSpreadsheet}, {"ods", CUseShGetFileInfo::kSpreadsheet},
    {"doc", CUseShGetFileInfo::kDocument},     {"docx", CUseShGetFileInfo::kDocument},
    {"odt", CUseShGetFileInfo::kDocument},     {"rtf", CUseShGetFileInfo::kDocument},
    {"ppt", CUseShGetFileInfo::kPresentation}, {"pptx", CUseShGetFileInfo::kPresentation},
    {"odp", CUseShGetFileInfo::kPresentation}, {"pdf", CUseShGetFileInfo::kPdf},
    {"zip", CUseShGetFileInfo::kArchive},      {"rar", CUseShGetFileInfo::kArchive},
    {"7z", CUseShGetFileInfo::kArchive},       {"gz", CUseShGetFileInfo::kArchive},
    {"tar", CUseShGetFileInfo::kArchive},      {"htm", CUseShGetFileInfo::kWebPage},
    {"html", CUseShGetFileInfo::kWebPage},     {"eml", CUseShGetFileInfo::kMessage},
    {"msg", CUseShGetFileInfo::kMessage},      {"mht", CUseShGetFileInfo::kMessage},
    {"ics", CUseShGetFileInfo::kCalendar},     {"vcs", CUseShGetFileInfo::kCalendar},
    {"vcf", CUseShGetFileInfo::kContact},      {"jpg", CUseShGetFileInfo::kImage},
    {"jpeg", CUseShGetFileInfo::kImage},       {"png", CUseShGetFileInfo::kImage},
    {"gif", CUseShGetFileInfo::kImage},        {"bmp", CUseShGetFileInfo::kImage},
    {"tif", CUseShGetFileInfo::kImage},        {"tiff", CUseShGetFileInfo::kImage},
    {"mp3", CUseShGetFileInfo::kAudio},        {"wav", CUseShGetFileInfo::kAudio},
    {"m4a", CUseShGetFileInfo::kAudio},        {"mp4", CUseShGetFileInfo::kVideo},
    {"mov", CUseShGetFileInfo::kVideo},        {"avi", CUseShGetFileInfo::kVideo},
};

// Two lists in static storage: slot 0 holds the small list, slot 1 the large. Each is created by
// the first GetSystemImageList call for its size and kept for the life of the process.
std::unique_ptr<wxImageList>& SharedList(bool small) {
    static std::unique_ptr<wxImageList> lists[2];
    return lists[small ? 0 : 1];
}

} // namespace

wxImageList* CUseShGetFileInfo::GetSystemImageList(bool small) {
    std::unique_ptr<wxImageList>& list = SharedList(small);
    if (!list) {
        const int size = small ? 16 : 32;
        list = std::make_unique<wxImageList>();
        // RemoveAll drops anything a failed load may have added, so the fallback icons start again
        // at index 0.
        if (!LoadImageStrip(*list, small ? "viewer/files16.png" : "viewer/files32.png", size, size,
                            kKindCount)) {
            // Without our strip, the theme's generic file icon stands for every kind.
            list->RemoveAll();
            const wxBitmap file =
                wxArtProvider::GetBitmap(wxART_NORMAL_FILE, wxART_LIST, wxSize(size, size));
            // One copy per kind, so every Kind value from 0 to kKindCount - 1 is still a valid
            // index.
            for (int i = 0; i < kKindCount; ++i) {
                list->Add(file);
            }
        }
    }
    return list.get();
}

int CUseShGetFileInfo::GetFileIconIndex(const wxString& fileName, bool small) {
    // Only makes sure the list exists. The returned kind is used directly as the index into it.
    GetSystemImageList(small);
    return KindOfFileName(fileName);
}

CUseShGetFileInfo::Kind CUseShGetFileInfo::KindOfMimeType(const wxString& mimeType) {
    // Normalises the type, so "Text/HTML; charset=utf-8" becomes "text/html". The first Trim
    // strips the right side, the second the left.
    const wxString type = mimeType.Lower().BeforeFirst(';').Trim().Trim(false);
    const wxString main = type.BeforeFirst('/');
    // The exact types are tested before the main-type tests, so "text/html" gives kWebPage and
    // "text/calendar" gives kCalendar rather than kText.
    if (type == "application/pdf") {
        return kPdf;
    }
    if (type == "text/html") {
        return kWebPage;
    }
    if (type == "text/calendar") {
        return kCalendar;
    }
    if (type == "text/vcard" || type == "text/x-vcard") {
        return kContact;
    }
    if (type == "message/rfc822") {
        return kMessage;
    }
    // For example, "application/x-7z-compressed" matches "compressed" and "application/x-tar"
    // matches "x-tar".
    if (type == "application/zip" || type.Contains("compressed") || type.Contains("x-tar")) {
        return kArchive;
    }
    if (main == "text") {
        return kText;
    }
    if (main == "image") {
        return kImage;
    }
    if (main == "audio") {
        return kAudio;
    }
    if (main == "video") {
        return kVideo;
    }
    return kGeneric;
}

CUseShGetFileInfo::Kind CUseShGetFileInfo::KindOfFileName(const wxString& fileName) {
    // AfterLast returns the whole string when there is no dot, which is why the next line compares
    // with the name. "README" gives "readme", equal to the lowered name, so it is kGeneric;
    // "report." gives an empty extension.
    const wxString extension = fileName.AfterLast('.').Lower();
    if (extension.empty() || extension == fileName.Lower()) {
        return kGeneric; // no extension
    }
    for (const ExtensionKind& entry : kExtensions) {
        if (extension == entry.extension) {
            return entry.kind;
        }
    }
    // Holds the system lookup's answers, kGeneric ones included, so each extension outside the
    // table is looked up at most once.
    static std::map<wxString, Kind> known;
    auto it = known.find(extension);
    if (it != known.end()) {
        return it->second;
    }
    Kind kind = kGeneric;
    // Silences any log message the MIME lookup would raise, for the rest of this call.
    wxLogNull quiet;
    std::unique_ptr<wxFileType> type(wxTheMimeTypesManager->GetFileTypeFromExtension(extension));
    wxString mimeType;
    // A missing file type, or one without a MIME type, leaves kind at kGeneric.
    if (type && type->GetMimeType(&mimeType)) {
        kind = KindOfMimeType(mimeType);
    }
    known[extension] = kind;
    return kind;
}
