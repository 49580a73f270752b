// Files and folders reached through open descriptors instead of through the text of their paths:
// a folder held open stays the folder that was looked at, whatever another user renames or swaps
// on its path afterwards, and names made, looked at or removed in it are relative to it. Names are
// file-system bytes (see NativeName.h). Where a function takes an open folder and a name, a link
// of that name is never followed; links on a path are followed unless a function says otherwise.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <utility>

// An open file descriptor, closed with its owner.
class CFd {
  public:
    explicit CFd(int fd = -1) : m_fd(fd) {}
    ~CFd() { Reset(); }
    CFd(CFd&& other) noexcept : m_fd(std::exchange(other.m_fd, -1)) {}
    CFd& operator=(CFd&& other) noexcept {
        if (this != &other) {
            Reset();
            m_fd = std::exchange(other.m_fd, -1);
        }
        return *this;
    }
    CFd(const CFd&) = delete;
    CFd& operator=(const CFd&) = delete;

    int Get() const { return m_fd; }
    explicit operator bool() const { return m_fd >= 0; }
    int Release() { return std::exchange(m_fd, -1); }
    void Reset();

  private:
    int m_fd;
};

// Permission bits of FileStatus::mode.
constexpr unsigned kModeGroupWrite = 020;
constexpr unsigned kModeOthersWrite = 02;
constexpr unsigned kModeGroupAndOthers = 077; // every bit of the group and of the others
constexpr unsigned kModeSticky = 01000;       // only a name's owner may remove or rename it

// What the system says of one file: for a link, of the link itself.
struct FileStatus {
    enum Kind { kRegular, kFolder, kLink, kOther };
    Kind kind = kOther;
    std::uint64_t device = 0; // with `inode`, which file it is
    std::uint64_t inode = 0;
    unsigned owner = 0;     // the owner's user id
    unsigned mode = 0;      // permission bits, with the set-id and sticky bits
    std::uint64_t size = 0; // in bytes
};

// The user id the process acts as, to compare with FileStatus::owner.
unsigned EffectiveUserId();

// A folder opened to be looked at and to have names made or removed in it, never listed: its mode
// need not let us read it. Links on the way, and the last name's, are followed; the folder found
// is what counts. Closed when there is no folder there.
CFd OpenFolderToLookAt(const std::string& path);
// The folder above the open folder `folderFd`, opened as OpenFolderToLookAt does; the root
// answers itself.
CFd OpenParentFolder(int folderFd);
// A folder opened to be listed: `path`, whose last name must not be a link.
CFd OpenFolderToList(const std::string& path);
// The folder `name` in the open folder `folderFd`, opened to be listed; not when it is a link.
CFd OpenFolderAt(int folderFd, const std::string& name);
// A second descriptor of the same open file.
CFd DuplicateFd(int fd);
// The file `path` opened for reading without waiting: a FIFO put in place of a file does not hold
// the open until a writer comes. Anything that opens is opened; closed when nothing could be.
CFd OpenToRead(const std::string& path);

// Whether `name` in the open folder `folderFd` was found (and `status` filled), is not there, or
// could not be looked at.
enum class LookUp { kFound, kMissing, kFailed };
LookUp StatusAt(int folderFd, const std::string& name, FileStatus& status);
// `status` of the open file `fd`; false when the system cannot say.
bool StatusOf(int fd, FileStatus& status);

// Makes the folder `name` in the open folder `folderFd` with the permission bits `mode`: made,
// not made because the name is taken (by anything), or failed.
enum class MakeFolder { kMade, kNameTaken, kFailed };
MakeFolder MakeFolderAt(int folderFd, const std::string& name, unsigned mode);
// Makes a new folder, readable and writable by its owner only, named by `pattern` with its last
// six characters, "XXXXXX", replaced by what makes the name new; `pattern` becomes the folder's
// path. False when none could be made.
bool MakeUniqueFolder(std::string& pattern);
// Creates `name` in the open folder `folderFd` as a new file with the permission bits `mode`,
// opened for reading and writing: never over a name that is taken, never through a link. Closed
// on failure; `nameTaken` then says whether the name was taken.
CFd CreateNewFileAt(int folderFd, const std::string& name, unsigned mode, bool& nameTaken);
// Sets the permission bits of the open file `fd`.
bool SetModeOf(int fd, unsigned mode);
// Writes the `size` bytes at `data` to the open file `fd` at its position: all of them, or false.
bool WriteAllTo(int fd, const void* data, std::size_t size);

// Removes the name `name` of a file, or a link (never what it points to), from the open folder.
bool RemoveAt(int folderFd, const std::string& name);
// Removes the empty folder `name` from the open folder.
bool RemoveFolderAt(int folderFd, const std::string& name);
// What a folder walk finds under a name: a folder, a link to a folder, or anything else (a file, a
// link to one or to nothing, a FIFO...).
enum class WalkEntry { kFolder, kLinkToFolder, kOther };
// Walks everything below the folder `path` (file-system bytes; a link there is followed) depth
// first, in the order the system lists each folder: `visit` is given each name's path (the
// folder's path, "/", the name) and what it is, and answers whether the walk goes on. A folder is
// walked into right after it is visited; a link to a folder is visited, never followed, as a link
// back up the tree would never end the walk. A folder that cannot be read is walked as empty, and
// a name gone before it could be looked at is left out.
void WalkFolderTree(const std::string& path,
                    const std::function<bool(const std::string& path, WalkEntry kind)>& visit);

// Removes everything below the folder opened to be listed, deepest first, never following a link:
// a link is removed as a link. Folders nested more than `maxDepth` below it are left with the
// folders above them, as is whatever cannot be removed, silently.
void RemoveFolderContents(CFd folder, int maxDepth);

// A path that reaches `name` through the open folder `folderFd` and through nothing that can be
// swapped: "/proc/<pid>/fd/<folderFd>/<name>", valid while the descriptor stays open. It names
// the process by its number rather than "self", so that a helper process it is handed to reaches
// the same file.
std::string PathThroughFolder(int folderFd, const std::string& name);
