#include "app/LogFile.h"

#include "app/FrameTextLines.h"
#include "app/Utf16LeBytes.h"
#include "platform/FileException.h"
#include "platform/TextConv.h"

namespace qolm {

void WriteLogFile(const std::vector<std::u16string>& lines, const LogWriteFn& write) {
    std::u16string pending = kLogFileHeader;
    auto flush = [&] {
        const std::string bytes = Utf16LeBytes(pending);
        write(bytes.data(), bytes.size());
        pending.clear();
    };
    if (lines.empty()) {
        flush();
        return;
    }
    for (const std::u16string& line : lines) {
        pending += line;
        pending += u"\r\n";
        flush();
    }
}

std::u16string DescribeFileError(const CFileException& error) {
    const std::u16string name = error.m_strFileName.empty() ? std::u16string(kUnnamedFile)
                                                            : Utf8ToUtf16(error.m_strFileName);
    std::u16string text;
    switch (error.m_cause) {
    case CFileException::fileNotFound:
        text = FileNotFoundText(name);
        break;
    case CFileException::badPath:
        text = FileBadPathText(name);
        break;
    case CFileException::accessDenied:
        text = FileAccessDeniedText(name);
        break;
    case CFileException::diskFull:
        text = FileDiskFullText(name);
        break;
    case CFileException::hardIO:
        text = FileHardIoText(name);
        break;
    default:
        text = FileOtherErrorText(name);
        break;
    }
    if (text.size() > kMaxFileErrorText)
        text.resize(kMaxFileErrorText);
    return text;
}

} // namespace qolm
