#include "app/WorkingFolder.h"

#include "platform/TextConv.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>

namespace qolm {

const char16_t kWorkingFolderName[] = u"TessarinOLMTOPSTTmpv2";

namespace {

// Folders nested deeper than this are left in place: the program itself only ever writes flat
// files here, so a deeper tree was not made by us.
constexpr int kMaxCleanDepth = 64;

std::u16string WithoutTrailingSlash(std::u16string path) {
    while (path.size() > 1 && path.back() == u'/')
        path.pop_back();
    return path;
}

// Removes everything below the open folder `dirFd`; `dirFd` is closed here.
void DeleteContentsAt(int dirFd, int depth) {
    DIR* dir = fdopendir(dirFd);
    if (dir == nullptr) {
        close(dirFd);
        return;
    }
    while (dirent* entry = readdir(dir)) {
        const char* name = entry->d_name;
        if (std::strcmp(name, ".") == 0 || std::strcmp(name, "..") == 0)
            continue;
        struct stat st;
        if (fstatat(dirfd(dir), name, &st, AT_SYMLINK_NOFOLLOW) != 0)
            continue;
        if (S_ISDIR(st.st_mode)) {
            if (depth >= kMaxCleanDepth)
                continue;
            const int child =
                openat(dirfd(dir), name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
            if (child < 0)
                continue;
            DeleteContentsAt(child, depth + 1);
            unlinkat(dirfd(dir), name, AT_REMOVEDIR);
        } else {
            // Files and links alike: a link is removed, never followed.
            unlinkat(dirfd(dir), name, 0);
        }
    }
    closedir(dir);
}

} // namespace

std::u16string SystemTempPath() {
    const char* env = std::getenv("TMPDIR");
    std::string base = (env != nullptr && *env != '\0') ? env : "/tmp";
    if (base.back() != '/')
        base.push_back('/');
    return Utf8ToUtf16(base);
}

std::u16string GetTempFolderPath(const std::u16string& chosenTempPath) {
    std::u16string path = chosenTempPath.empty() ? SystemTempPath() : chosenTempPath;
    if (path.empty() || path.back() != u'/')
        path.push_back(u'/');
    path += kWorkingFolderName;
    const std::string bytes = Utf16ToUtf8(path);
    // A link planted in place of the folder would send our files elsewhere: replace it.
    struct stat st;
    if (lstat(bytes.c_str(), &st) == 0 && S_ISLNK(st.st_mode))
        unlink(bytes.c_str());
    mkdir(bytes.c_str(), 0700);
    path.push_back(u'/');
    return path;
}

void DeleteFolderContents(const std::u16string& folder) {
    const std::string bytes = Utf16ToUtf8(WithoutTrailingSlash(folder));
    const int fd = open(bytes.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0)
        return;
    DeleteContentsAt(fd, 0);
}

void CleanTempFolder(const std::u16string& chosenTempPath) {
    const std::u16string path = WithoutTrailingSlash(GetTempFolderPath(chosenTempPath));
    const std::string bytes = Utf16ToUtf8(path);
    struct stat st;
    if (lstat(bytes.c_str(), &st) != 0)
        return;
    if (!S_ISDIR(st.st_mode)) {
        unlink(bytes.c_str());
        return;
    }
    DeleteFolderContents(path);
    rmdir(bytes.c_str());
}

} // namespace qolm
