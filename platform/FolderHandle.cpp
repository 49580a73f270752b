/*
 * Provides thin wrappers over descriptor-relative POSIX calls that return CFd owners or plain
 * results and leave errno for the caller, plus two recursive folder walks. RemoveContentsAt and
 * WalkListedFolder both list entries through NextListedName, which looks at a link itself rather
 * than its target. Both open subfolders relative to the parent's descriptor with O_NOFOLLOW, so a
 * link is never entered. Each walk closes the DIR it is given.
 */
#include "platform/FolderHandle.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

namespace {

// The mode keeps the permission, setuid, setgid and sticky bits, while the file type goes into
// kind. A negative size becomes 0.
void Fill(const struct stat& st, FileStatus& status) {
    if (S_ISREG(st.st_mode))
        status.kind = FileStatus::kRegular;
    else if (S_ISDIR(st.st_mode))
        status.kind = FileStatus::kFolder;
    else if (S_ISLNK(st.st_mode))
        status.kind = FileStatus::kLink;
    else
        status.kind = FileStatus::kOther;
    status.device = st.st_dev;
    status.inode = st.st_ino;
    status.owner = st.st_uid;
    status.mode = st.st_mode & 07777;
    status.size = st.st_size > 0 ? std::uint64_t(st.st_size) : 0;
}

// The next name the listed folder holds, "." and ".." left out, with what it is (a link as
// itself); null at the end, or where the folder cannot be read further. A name gone before it
// could be looked at is passed over.
const char* NextListedName(DIR* dir, struct stat& st) {
    // A null from readdir ends the loop, whether it comes from the end of the listing or from an
    // error. Any name whose fstatat fails is skipped.
    while (const dirent* entry = readdir(dir)) {
        const char* name = entry->d_name;
        if (std::strcmp(name, ".") == 0 || std::strcmp(name, "..") == 0)
            continue;
        if (fstatat(dirfd(dir), name, &st, AT_SYMLINK_NOFOLLOW) == 0)
            return name;
    }
    return nullptr;
}

// Removes everything below the open folder `dirFd`; `dirFd` is closed here.
void RemoveContentsAt(int dirFd, int depth, int maxDepth) {
    // On success fdopendir takes ownership of dirFd, and closedir closes it later. On failure it
    // is closed here.
    DIR* dir = fdopendir(dirFd);
    if (dir == nullptr) {
        close(dirFd);
        return;
    }
    struct stat st;
    while (const char* name = NextListedName(dir, st)) {
        if (S_ISDIR(st.st_mode)) {
            // A folder at or below maxDepth is left in place, so the unlinkat of its parent fails.
            // For example, with maxDepth 0 only the top-level non-folders go, and every subfolder
            // stays.
            if (depth >= maxDepth)
                continue;
            const int child =
                openat(dirfd(dir), name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
            if (child < 0)
                continue;
            RemoveContentsAt(child, depth + 1, maxDepth);
            // This succeeds only if the recursion emptied the folder; failures are ignored.
            unlinkat(dirfd(dir), name, AT_REMOVEDIR);
        } else {
            // Files and links alike: a link is removed, never followed.
            unlinkat(dirfd(dir), name, 0);
        }
    }
    closedir(dir);
}

using WalkVisit = std::function<bool(const std::string& path, WalkEntry kind)>;

// Walks the listed folder `dir` found at `path`; `dir` is closed here. False when `visit` ended
// the walk.
bool WalkListedFolder(DIR* dir, const std::string& path, const WalkVisit& visit) {
    // This avoids a doubled slash: "/tmp/" stays as it is, and "/tmp" becomes "/tmp/".
    const std::string prefix = !path.empty() && path.back() == '/' ? path : path + "/";
    bool goOn = true;
    struct stat st;
    const char* name = nullptr;
    while (goOn && (name = NextListedName(dir, st)) != nullptr) {
        const std::string child = prefix + name;
        if (S_ISDIR(st.st_mode)) {
            // Folders are visited before their contents. Returning false stops the whole walk, not
            // just this branch.
            goOn = visit(child, WalkEntry::kFolder);
            if (!goOn)
                break;
            const int fd =
                openat(dirfd(dir), name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
            // A folder that cannot be opened has been visited but is not entered, and the walk
            // goes on.
            if (fd < 0)
                continue;
            if (DIR* sub = fdopendir(fd))
                goOn = WalkListedFolder(sub, child, visit);
            else
                close(fd);
            continue;
        }
        WalkEntry kind = WalkEntry::kOther;
        struct stat target;
        // flags 0 follows the link to look at its target. A link to a folder is reported but never
        // entered. Files, broken links and links to non-folders all come out as kOther.
        if (S_ISLNK(st.st_mode) && fstatat(dirfd(dir), name, &target, 0) == 0 &&
            S_ISDIR(target.st_mode))
            kind = WalkEntry::kLinkToFolder;
        goOn = visit(child, kind);
    }
    closedir(dir);
    return goOn;
}

} // namespace

void CFd::Reset() {
    if (m_fd >= 0)
        close(m_fd);
    m_fd = -1;
}

unsigned EffectiveUserId() {
    return geteuid();
}

CFd OpenFolderToLookAt(const std::string& path) {
    // An O_PATH descriptor can serve as the base of *at calls and of fstat, but cannot list the
    // folder. A link at the end of path is followed.
    return CFd(open(path.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC));
}

CFd OpenParentFolder(int folderFd) {
    // This reaches the parent through the descriptor, so a path that has since been renamed does
    // not matter.
    return CFd(openat(folderFd, "..", O_PATH | O_DIRECTORY | O_CLOEXEC));
}

CFd OpenFolderToList(const std::string& path) {
    // This fails when the last component of path is a link.
    return CFd(open(path.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
}

CFd OpenFolderAt(int folderFd, const std::string& name) {
    return CFd(openat(folderFd, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
}

CFd DuplicateFd(int fd) {
    return CFd(fcntl(fd, F_DUPFD_CLOEXEC, 0));
}

CFd OpenToRead(const std::string& path) {
    // O_NONBLOCK keeps the open of a FIFO from waiting, and the flag stays set on the returned
    // descriptor.
    return CFd(open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC));
}

LookUp StatusAt(int folderFd, const std::string& name, FileStatus& status) {
    struct stat st;
    if (fstatat(folderFd, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0)
        return errno == ENOENT ? LookUp::kMissing : LookUp::kFailed;
    Fill(st, status);
    return LookUp::kFound;
}

bool StatusOf(int fd, FileStatus& status) {
    struct stat st;
    if (fstat(fd, &st) != 0)
        return false;
    Fill(st, status);
    return true;
}

MakeFolder MakeFolderAt(int folderFd, const std::string& name, unsigned mode) {
    if (mkdirat(folderFd, name.c_str(), mode) == 0)
        return MakeFolder::kMade;
    return errno == EEXIST ? MakeFolder::kNameTaken : MakeFolder::kFailed;
}

bool MakeUniqueFolder(std::string& pattern) {
    // mkdtemp replaces the trailing "XXXXXX" of pattern in place and creates the folder with mode
    // 0700.
    return mkdtemp(pattern.data()) != nullptr;
}

CFd CreateNewFileAt(int folderFd, const std::string& name, unsigned mode, bool& nameTaken) {
    // O_EXCL with O_NOFOLLOW fails on any existing name, a link included. nameTaken separates that
    // case from other failures, and the umask reduces mode.
    CFd file(
        openat(folderFd, name.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode));
    nameTaken = !file && errno == EEXIST;
    return file;
}

bool SetModeOf(int fd, unsigned mode) {
    return fchmod(fd, mode) == 0;
}

bool WriteAllTo(int fd, const void* data, std::size_t size) {
    const auto* bytes = static_cast<const unsigned char*>(data);
    std::size_t done = 0;
    while (done < size) {
        const ssize_t put = write(fd, bytes + done, size - done);
        if (put < 0 && errno == EINTR)
            continue;
        // A write that returns 0 counts as a failure so the loop cannot spin.
        if (put <= 0)
            return false;
        done += static_cast<std::size_t>(put);
    }
    return true;
}

bool RemoveAt(int folderFd, const std::string& name) {
    return unlinkat(folderFd, name.c_str(), 0) == 0;
}

bool RemoveFolderAt(int folderFd, const std::string& name) {
    return unlinkat(folderFd, name.c_str(), AT_REMOVEDIR) == 0;
}

void RemoveFolderContents(CFd folder, int maxDepth) {
    // Release hands the descriptor to RemoveContentsAt, which closes it. The folder itself
    // remains.
    if (folder)
        RemoveContentsAt(folder.Release(), 0, maxDepth);
}

void WalkFolderTree(const std::string& path, const WalkVisit& visit) {
    // opendir follows a link at path. The starting folder itself is not passed to visit.
    if (DIR* dir = opendir(path.c_str()))
        WalkListedFolder(dir, path, visit);
}

std::string PathThroughFolder(int folderFd, const std::string& name) {
    // This path reaches name through the open descriptor. It holds only while folderFd stays open
    // in this process.
    return "/proc/" + std::to_string(getpid()) + "/fd/" + std::to_string(folderFd) + "/" + name;
}
