#include "app/FileCommandSupport.h"

#include "app/FileDialogs.h"
#include "platform/File.h"
#include "app/MainFrameBase.h"
#include "platform/MessageBox.h"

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
    return AskFilePath(request, path) && !path.empty();
}

bool CreateTargetFile(CFile& file, const std::u16string& path, CFileException* error) {
    return file.Open(
        path, CFile::modeCreate | CFile::modeReadWrite | CFile::shareExclusive | CFile::typeBinary,
        error);
}

std::function<void(const void*, std::size_t)> WriteInto(CFile& file) {
    return [&file](const void* data, std::size_t size) { file.Write(data, size); };
}

} // namespace qolm
