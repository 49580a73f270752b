#include "app/WorkingFolder.h"

#include "platform/TextConv.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <map>
#include <mutex>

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

// A folder can hold our working folder when nobody but us (or root) can rename or replace what
// is in it: not writable by others, or with the sticky bit, as /tmp has.
bool IsSafeParent(const struct stat& st) {
    const bool ownerTrusted = st.st_uid == geteuid() || st.st_uid == 0;
    const bool othersCanWrite = (st.st_mode & (S_IWGRP | S_IWOTH)) != 0;
    return S_ISDIR(st.st_mode) && ownerTrusted && (!othersCanWrite || (st.st_mode & S_ISVTX));
}

bool IsSafeParent(const std::string& folder) {
    struct stat st;
    return stat(folder.c_str(), &st) == 0 && IsSafeParent(st);
}

// A working folder is ours alone: a real folder that we own and only we can write to.
bool IsPrivateFolder(const struct stat& st) {
    return S_ISDIR(st.st_mode) && st.st_uid == geteuid() && (st.st_mode & (S_IWGRP | S_IWOTH)) == 0;
}

enum class FolderState {
    Ready,        // the folder is ours alone
    CannotCreate, // nothing there and it could not be made (the base folder is gone, say)
    NotOurs,      // something another user could have planted or can still change
};

// Makes `name` inside `base` when missing and checks what is then there, through the opened
// folder itself so that nothing can be swapped between the check and the answer.
FolderState PrepareOwnFolder(const std::string& base, const std::string& name) {
    const int baseFd = open(base.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (baseFd < 0)
        return FolderState::CannotCreate;
    struct stat st;
    if (fstat(baseFd, &st) != 0 || !IsSafeParent(st)) {
        close(baseFd);
        return FolderState::NotOurs;
    }
    // A link planted in place of the folder would send our files elsewhere: replace it when we
    // may (the link itself goes, never what it points to).
    if (fstatat(baseFd, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISLNK(st.st_mode))
        unlinkat(baseFd, name.c_str(), 0);
    if (mkdirat(baseFd, name.c_str(), 0700) != 0 && errno != EEXIST) {
        close(baseFd);
        return FolderState::CannotCreate;
    }
    const int fd = openat(baseFd, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    close(baseFd);
    if (fd < 0)
        return FolderState::NotOurs; // a link we could not remove, or a file of that name
    const bool ours = fstat(fd, &st) == 0 && IsPrivateFolder(st);
    // Previews are private mail: a folder of ours that others may read is closed to them.
    if (ours && (st.st_mode & 077) != 0)
        fchmod(fd, 0700);
    close(fd);
    return ours ? FolderState::Ready : FolderState::NotOurs;
}

// Where no private folder can be had, file names below this fail to be created for every user,
// so the previews fail as they do for a base folder that is gone.
constexpr char kNoFolder[] = "/dev/null/TessarinOLMTOPSTTmpv2";

// The private folders used in place of a working folder that is not ours, by that folder's path;
// kept for the process so that every request (and every clean) reaches the same folder.
std::mutex g_alternativesLock;
std::map<std::string, std::string> g_alternatives;

std::string ParentOf(const std::string& path) {
    return path.substr(0, path.rfind('/') + 1);
}

std::string LeafOf(const std::string& path) {
    return path.substr(path.rfind('/') + 1);
}

// A folder only we can use, in place of `named`: made by mkdtemp beside it, or, when its base
// folder is itself shared without protection, in the user's runtime folder or in /tmp.
std::string PrivateAlternative(const std::string& base, const std::string& named) {
    const std::lock_guard<std::mutex> lock(g_alternativesLock);
    std::string& alternative = g_alternatives[named];
    // Made again under the same name after a clean, unless someone took that name meanwhile.
    if (!alternative.empty() &&
        PrepareOwnFolder(ParentOf(alternative), LeafOf(alternative)) == FolderState::Ready)
        return alternative;
    std::string parents[] = {base, "", "/tmp/"};
    if (const char* runtime = std::getenv("XDG_RUNTIME_DIR"); runtime && *runtime == '/')
        parents[1] = std::string(runtime) + "/";
    for (const std::string& parent : parents) {
        if (parent.empty() || !IsSafeParent(parent))
            continue;
        std::string pattern = parent + Utf16ToUtf8(kWorkingFolderName) + "-XXXXXX";
        if (mkdtemp(pattern.data()) != nullptr) {
            alternative = pattern;
            return alternative;
        }
    }
    alternative.clear();
    return kNoFolder;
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
    std::u16string base = chosenTempPath.empty() ? SystemTempPath() : chosenTempPath;
    if (base.empty() || base.back() != u'/')
        base.push_back(u'/');
    const std::string baseBytes = Utf16ToUtf8(base);
    const std::string named = baseBytes + Utf16ToUtf8(kWorkingFolderName);
    std::string folder;
    switch (PrepareOwnFolder(baseBytes, Utf16ToUtf8(kWorkingFolderName))) {
    case FolderState::Ready:
    case FolderState::CannotCreate:
        folder = named;
        break;
    case FolderState::NotOurs:
        folder = PrivateAlternative(baseBytes, named);
        break;
    }
    return Utf8ToUtf16(folder) + u"/";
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
