// What the commands that write a file (Export, Log, snapshot Save) share: the box that tells the
// user, the save dialog that asks for the target, and the creation of the target and the sink
// that writes into it.
#pragma once

#include <cstddef>
#include <functional>
#include <memory>
#include <string>

class CFile;
class CFileException;
class CMainFrameBase;

namespace qolm {

// A box owned by the main window, with the application title and the information icon.
int InformUser(CMainFrameBase& frame, const std::u16string& text);

// The save dialog owned by the main window, with its filter and default extension; replacing an
// existing file is confirmed. False on Cancel.
bool AskSavePath(CMainFrameBase& frame, const char16_t* filter, const char16_t* extension,
                 std::u16string& path);

// Creates the file, or truncates it, for reading and writing without sharing.
bool CreateTargetFile(CFile& file, const std::u16string& path, CFileException* error = nullptr);

// A byte sink that writes into the open file (CFileException when a write fails).
std::function<void(const void*, std::size_t)> WriteInto(CFile& file);

// A file written beside the chosen one, in the same folder, and given its name only once it is
// complete: a write that fails, or a job stopped half-way, leaves no part of a file under the
// chosen name (a file there before stays as it was), and the temporary goes.
class CReplacingFile {
  public:
    CReplacingFile() = default;
    ~CReplacingFile() { Abandon(); }
    CReplacingFile(const CReplacingFile&) = delete;
    CReplacingFile& operator=(const CReplacingFile&) = delete;

    // Checks that the chosen file may be written (one that exists is opened for writing, and left
    // as it is) and creates the temporary beside it. False, with `error` filled when given, when
    // either fails.
    bool Begin(const std::u16string& path, CFileException* error = nullptr);
    // The temporary, open for writing.
    CFile& File() { return *m_pFile; }
    // Closes the temporary and gives it the chosen name. False (and the temporary gone) on
    // failure.
    bool Commit();
    // Closes and removes the temporary; nothing once committed.
    void Abandon();

  private:
    std::unique_ptr<CFile> m_pFile;
    std::u16string m_strPath;
    std::u16string m_strTemporary;
};

} // namespace qolm
