// The working folder "TessarinOLMTOPSTTmpv2": scratch space for the viewer's blank pages and
// message previews, removed with its contents whenever the shown archive or item changes and
// when the program closes.
//
// Cleaning never follows a symbolic link: a link found inside the folder, or in place of the
// folder itself, is removed as a link and what it points to is left alone. The folder lies in a
// temporary folder that other users may write to, so a planted link must not turn a clean into
// the deletion of someone's files, nor a preview into the writing of them.
#pragma once

#include "platform/FolderHandle.h"

#include <string>

namespace qolm {

extern const char16_t kWorkingFolderName[]; // "TessarinOLMTOPSTTmpv2"

// The user's temporary folder: $TMPDIR when set and not empty, else "/tmp"; always ends with "/".
std::u16string SystemTempPath();

// The working folder's path inside `chosenTempPath` (empty: the system temporary folder), always
// ending with "/". Creates the folder (one level, owner-only) when it is missing; failures are not
// reported here and show later as files that cannot be created.
//
// Other users can write to the system temporary folder, so what already bears the folder's name
// is used only when it is ours alone: a real folder that we own and that nobody else can write
// to, below folders where nobody else can swap it (each owned by us or root and not writable by
// others, or sticky as /tmp is). The base folder is looked at without being listed, so a base
// that others may write to but not list is judged like any other. Where the name is taken by
// anything else, or by something that cannot be looked at, that thing is left alone and a
// private folder of ours made with mkdtemp ("TessarinOLMTOPSTTmpv2-XXXXXX", beside it, else in
// $XDG_RUNTIME_DIR or /tmp) answers in its place, the same one for the rest of the run.
std::u16string GetTempFolderPath(const std::u16string& chosenTempPath);

// A file of the viewer's in the working folder, held open with the folder it was made in. The
// folder was checked to be ours alone when the file was made; from then on the file is written,
// read and removed only through these descriptors, never through the text of its path: the
// folders on that path (a link to the temporary folder, kept in a folder others may write to)
// may be swapped by another user at any moment. Both are closed with the value.
class CWorkingFile {
  public:
    CWorkingFile() = default;
    CWorkingFile(CFd folder, std::string name, CFd file, std::u16string path);

    // False when no file could be made.
    explicit operator bool() const { return static_cast<bool>(m_file); }
    // The path as it was asked for, to be shown or compared, not opened: the file may no longer
    // be found under it. Empty when no file could be made.
    const std::u16string& Path() const { return m_path; }
    // The file, open for reading and writing.
    int Fd() const { return m_file.Get(); }
    // A path for those who can only open a path (the viewer): "/proc/<pid>/fd/<folder>/<name>",
    // which reaches the file through the folder held open here and through nothing that can be
    // swapped. Valid while this value lives; empty when no file could be made.
    std::u16string PinnedPath() const;
    // A regular file of at least one byte, by its descriptor.
    bool HasContent() const;
    // Removes the file's name from its folder; the descriptors stay open.
    void Remove() const;

  private:
    CFd m_folder;
    std::string m_name;
    CFd m_file;
    std::u16string m_path;
};

// Makes a new, empty file for the viewer in the working folder of `chosenTempPath`: "Tmp" and a
// hexadecimal number, then `extension` (".html", ".mht"), the name reserved first with a
// placeholder "Tmp" + number + ".tmp" that is deleted again. The file is readable and writable
// by its owner only and is made only as a new file, relative to the working folder opened and
// found ours alone: never through a link, never over a name that is taken. An empty value when
// there is no such folder or no free name.
CWorkingFile CreateWorkingFile(const std::u16string& chosenTempPath, const char16_t* extension);

// Deletes every file and sub-folder below `folder` (with or without a trailing "/"), deepest
// first; the folder itself stays. What cannot be deleted stays, silently, with the folders
// above it.
void DeleteFolderContents(const std::u16string& folder);

// Deletes the working folder of `chosenTempPath` with its contents, and with it every other
// working folder that this run has used: the temporary folder can change from one Open to the
// next, and one temporary path can reach several folders (a link on it swapped between
// previews). Each is reached through the folder it was made in, held open since it was checked,
// not through its path, and is emptied and removed only when what bears its name there is the
// very folder that was made and checked (a private folder of ours): a link swapped on the way
// can neither hide one from the clean nor lead it into another folder. Nothing is reported.
void CleanTempFolder(const std::u16string& chosenTempPath);

} // namespace qolm
