/*
 * Helpers for the commands that write a file: the information box, the save dialog, direct
 * creation of the target, a byte sink, and CReplacingFile. CReplacingFile writes into a temporary
 * in the target's folder and moves it onto the target name only when Commit is called. It expects
 * Begin, then writes through File(), then Commit or Abandon. The destructor abandons whatever was
 * not committed.
 */
#include "app/FileCommandSupport.h"

#include "app/FileDialogs.h"
#include "platform/File.h"
#include "app/MainFrameBase.h"
#include "platform/MessageBox.h"
#include "platform/TextConv.h"

#include <atomic>
#include <cerrno>

namespace qolm {

int InformUser(CMainFrameBase& frame, const std::u16string& text) {
    return ShowMessageBox(frame.OwnerWindow(), text, kApplicationTitle, MB_OK | MB_ICONINFORMATION);
}

bool AskSavePath(CMainFrameBase& frame, const char16_t* filter, const char16_t* extension,
                 std::u16string& path) {
    FileDialogRequest request;
    request.kind = FileDialogRequest::Kind::SaveFile;
    request.owner = frame.OwnerWindow();
    request.filter = filter;
    request.overwritePrompt = true;
    request.defaultExtension = extension;
    // A dialog that is confirmed but returns an empty path is treated like Cancel.
    return AskFilePath(request, path) && !path.empty();
}

bool CreateTargetFile(CFile& file, const std::u16string& path, CFileException* error) {
    return file.Open(
        path, CFile::modeCreate | CFile::modeReadWrite | CFile::shareExclusive | CFile::typeBinary,
        error);
}

std::function<void(const void*, std::size_t)> WriteInto(CFile& file) {
    // The sink holds the file by reference, so the file must outlive every call made through it.
    return [&file](const void* data, std::size_t size) { file.Write(data, size); };
}

bool CReplacingFile::Begin(const std::u16string& path, CFileException* error) {
    // Any temporary left by an earlier Begin that was never committed is closed and removed first.
    Abandon();
    // A file the user may not write is refused as before, with the same error; the check
    // changes nothing in it.
    if (PathNameTaken(path)) {
        CFile existing;
        if (!existing.Open(path, CFile::modeReadWrite | CFile::shareExclusive, error))
            return false;
    }
    const std::size_t slash = path.rfind(u'/');
    const std::u16string folder = slash == std::u16string::npos ? u"." : path.substr(0, slash);
    // A short name of its own: the chosen name with more after it could pass the length a name
    // may have.
    static std::atomic<unsigned> serial{0};
    auto file = std::make_unique<CFile>();
    // If all 1000 names are taken, Begin returns false without filling error.
    for (int attempt = 0; attempt < 1000; ++attempt) {
        const std::u16string temporary =
            folder + u"/.qolm-saving-" + DecimalText(serial.fetch_add(1)) + u".tmp";
        CFileException failure(CFileException::none, 0, std::string(), std::string());
        if (file->Open(temporary,
                       CFile::modeCreateNew | CFile::modeReadWrite | CFile::shareExclusive |
                           CFile::typeBinary,
                       &failure)) {
            m_pFile = std::move(file);
            m_strPath = path;
            m_strTemporary = temporary;
            return true;
        }
        // Any failure other than the name already existing stops at once.
        if (failure.m_lOsError != EEXIST) {
            // Told as a failure of the chosen file: the user never named the temporary.
            failure.m_strFileName = Utf16ToUtf8(path);
            if (error)
                *error = failure;
            return false;
        }
    }
    return false;
}

bool CReplacingFile::Commit() {
    if (!m_pFile)
        return false;
    // A CFileException from either Flush or Close abandons the temporary, so nothing partial is
    // left behind.
    try {
        m_pFile->Flush();
        m_pFile->Close();
    } catch (const CFileException&) {
        Abandon();
        return false;
    }
    if (!ReplaceFileName(m_strTemporary, m_strPath)) {
        Abandon();
        return false;
    }
    // Releasing the file makes a later Abandon, such as the one in the destructor, return early.
    // It then never removes the file that now carries the chosen name.
    m_pFile.reset();
    return true;
}

void CReplacingFile::Abandon() {
    if (!m_pFile)
        return;
    m_pFile->Close();
    m_pFile.reset();
    RemoveFile(m_strTemporary);
}

} // namespace qolm
