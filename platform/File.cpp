/*
 * Implements CFile over a POSIX file descriptor. Open turns the mode bits into open flags, keeps
 * only regular files, and records the descriptor, the path, the length at open and a serial that
 * each successful Open or Attach raises. Reads and writes loop over system calls in pieces of at
 * most kMaxTransfer and retry on EINTR. After opening, failures throw CFileException, whose cause
 * ThrowErrno takes from errno through CauseOfErrno. The free functions at the end turn UTF-16
 * paths into file-system bytes with Utf16ToNativeName before checking, removing or renaming them.
 */
#include "platform/File.h"

#include "platform/NativeName.h"
#include "platform/TextConv.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Codes not listed become genericException. EISDIR counts as accessDenied and EINVAL as badSeek,
// which is also how Open reports a folder or a device.
CFileException::Cause CauseOfErrno(int error) {
    switch (error) {
    case ENOENT:
        return CFileException::fileNotFound;
    case ENOTDIR:
    case ENAMETOOLONG:
    case ELOOP:
        return CFileException::badPath;
    case EACCES:
    case EPERM:
    case EROFS:
    case EISDIR:
        return CFileException::accessDenied;
    case ENOSPC:
        return CFileException::diskFull;
    case EINVAL:
        return CFileException::badSeek;
    case EIO:
        return CFileException::hardIO;
    default:
        return CFileException::genericException;
    }
}

// One read or write call moves at most this much: Linux caps a single call a little below 2 GB.
constexpr std::size_t kMaxTransfer = 0x40000000;

} // namespace

CFile::~CFile() {
    Close();
}

bool CFile::Open(const std::u16string& path, unsigned flags, CFileException* error) {
    // A path may keep bytes of a name that is not UTF-8 (a file found on disk): open that file.
    return Open(Utf16ToNativeName(path), flags, error);
}

bool CFile::Open(const std::string& path, unsigned flags, CFileException* error) {
    // Closing first means a failed open leaves the object closed, with an empty path and a zero
    // length, and the old descriptor is not leaked.
    Close();
    // Without O_NONBLOCK, opening a FIFO waits for its other end for ever; a regular file ignores
    // the flag, and anything else is refused below anyway.
    int oflags = O_CLOEXEC | O_NONBLOCK;
    // modeRead is 0, so having no write bit means read-only. When both write bits are set,
    // modeReadWrite wins.
    if (flags & modeReadWrite)
        oflags |= O_RDWR;
    else if (flags & modeWrite)
        oflags |= O_WRONLY;
    else
        oflags |= O_RDONLY;
    // modeCreateNew takes precedence over modeCreate. With O_EXCL an existing name fails with
    // EEXIST, which maps to genericException. The share bits and typeBinary do not change the open
    // flags.
    if (flags & modeCreateNew) {
        oflags |= O_CREAT | O_EXCL;
    } else if (flags & modeCreate) {
        oflags |= O_CREAT;
        if (!(flags & modeNoTruncate))
            oflags |= O_TRUNC;
    }
    int fd;
    do {
        // The process umask reduces 0666, so a new file is usually 0644.
        fd = ::open(path.c_str(), oflags, 0666);
    } while (fd < 0 && errno == EINTR);
    if (fd >= 0) {
        // Only regular files are archives or documents; a folder or a device is not opened.
        struct stat st;
        int statError = 0;
        // This check works on the descriptor just opened, so no other file can slip in under the
        // same name between the open and the check.
        if (::fstat(fd, &st) != 0)
            statError = errno;
        else if (!S_ISREG(st.st_mode))
            statError = S_ISDIR(st.st_mode) ? EISDIR : EINVAL;
        else if (::fcntl(fd, F_SETFL, 0) != 0) // reads and writes wait as usual again
            statError = errno;
        else
            m_lengthAtOpen = static_cast<std::uint64_t>(st.st_size);
        // The cause is kept in statError because close may change errno. It is put back in errno
        // so the shared failure branch below reports it.
        if (statError) {
            ::close(fd);
            fd = -1;
            errno = statError;
        }
    }
    if (fd < 0) {
        const int openError = errno;
        if (error)
            *error = CFileException(CauseOfErrno(openError), openError, path,
                                    path + ": " + std::strerror(openError));
        return false;
    }
    // State is set only on success. Callers compare the serial from GetOpenSerial to tell whether
    // what they cached came from this opening.
    m_fd = fd;
    m_path = path;
    ++m_openSerial;
    return true;
}

// In every failing case the descriptor passed in is closed, so the caller gives up ownership
// either way. Unlike Open, this does not touch the file status flags.
bool CFile::Attach(int fd, const std::string& path) {
    Close();
    struct stat st;
    if (fd < 0 || ::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        if (fd >= 0)
            ::close(fd);
        return false;
    }
    m_fd = fd;
    m_path = path;
    m_lengthAtOpen = static_cast<std::uint64_t>(st.st_size);
    ++m_openSerial;
    return true;
}

// m_openSerial is not reset, so the serial stays unique across reopenings of the same object.
void CFile::Close() {
    if (m_fd >= 0)
        ::close(m_fd);
    m_fd = -1;
    m_path.clear();
    m_lengthAtOpen = 0;
}

void CFile::ThrowErrno(CFileException::Cause cause, const char* operation) const {
    // errno is read first, before building the message can change it. A cause of none means the
    // cause is taken from errno.
    const int error = errno;
    throw CFileException(cause == CFileException::none ? CauseOfErrno(error) : cause, error, m_path,
                         std::string(operation) + " failed on " + m_path + ": " +
                             std::strerror(error));
}

void CFile::RequireOpen(const char* operation) const {
    if (m_fd < 0)
        throw CFileException(CFileException::invalidFile, 0, m_path,
                             std::string(operation) + " on a file that is not open");
}

std::uint64_t CFile::Seek(std::int64_t offset, unsigned from) {
    RequireOpen("seek");
    // Any value of from other than current or end is treated as begin.
    const int whence = from == current ? SEEK_CUR : from == end ? SEEK_END : SEEK_SET;
    const off_t position = ::lseek(m_fd, static_cast<off_t>(offset), whence);
    // Every lseek failure reports badSeek, whatever errno says.
    if (position < 0)
        ThrowErrno(CFileException::badSeek, "seek");
    return static_cast<std::uint64_t>(position);
}

std::uint64_t CFile::GetPosition() const {
    RequireOpen("position");
    const off_t position = ::lseek(m_fd, 0, SEEK_CUR);
    if (position < 0)
        ThrowErrno(CFileException::none, "position");
    return static_cast<std::uint64_t>(position);
}

std::size_t CFile::Read(void* buffer, std::size_t count) {
    return ReadFully(buffer, count, nullptr);
}

std::size_t CFile::ReadAt(std::uint64_t offset, void* buffer, std::size_t count) {
    return ReadFully(buffer, count, &offset);
}

// With an offset, pread reads at *offset + done and leaves the position alone; without one, read
// moves the position. For example, a count of 0x50000000 takes a piece of 0x40000000 and then one
// of 0x10000000. Reaching the end of the file returns the short count and does not throw.
std::size_t CFile::ReadFully(void* buffer, std::size_t count, const std::uint64_t* offset) {
    RequireOpen("read");
    auto* out = static_cast<unsigned char*>(buffer);
    std::size_t done = 0;
    while (done < count) {
        const std::size_t piece = std::min(count - done, kMaxTransfer);
        const ssize_t got =
            offset ? ::pread(m_fd, out + done, piece, static_cast<off_t>(*offset + done))
                   : ::read(m_fd, out + done, piece);
        if (got < 0) {
            if (errno == EINTR)
                continue;
            ThrowErrno(CFileException::none, "read");
        }
        if (got == 0)
            break; // end of file
        done += static_cast<std::size_t>(got);
    }
    return done;
}

void CFile::Write(const void* buffer, std::size_t count) {
    RequireOpen("write");
    const auto* in = static_cast<const unsigned char*>(buffer);
    std::size_t done = 0;
    while (done < count) {
        // Partial writes are continued from the byte where the last one stopped.
        const ssize_t put = ::write(m_fd, in + done, std::min(count - done, kMaxTransfer));
        if (put < 0) {
            if (errno == EINTR)
                continue;
            ThrowErrno(CFileException::none, "write");
        }
        done += static_cast<std::size_t>(put);
    }
}

void CFile::Flush() {
    RequireOpen("flush");
    // EINVAL and EROFS mean the file cannot be synced, so they are ignored. Every other fsync
    // failure throws.
    if (::fsync(m_fd) != 0 && errno != EINVAL && errno != EROFS)
        ThrowErrno(CFileException::none, "flush");
}

std::uint64_t CFile::GetLength() const {
    RequireOpen("length");
    struct stat st;
    if (::fstat(m_fd, &st) != 0)
        ThrowErrno(CFileException::none, "length");
    return static_cast<std::uint64_t>(st.st_size);
}

// This does not track writes made since opening; GetLength asks the system again.
std::uint64_t CFile::GetLengthAtOpen() const {
    RequireOpen("length");
    return m_lengthAtOpen;
}

bool PathExists(const std::u16string& path) {
    struct stat st;
    // stat follows links, so a link to nothing counts as absent. PathNameTaken's lstat counts that
    // link.
    return stat(Utf16ToNativeName(path).c_str(), &st) == 0;
}

bool FolderExists(const std::u16string& path) {
    struct stat st;
    return stat(Utf16ToNativeName(path).c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool PathNameTaken(const std::u16string& path) {
    struct stat st;
    return lstat(Utf16ToNativeName(path).c_str(), &st) == 0;
}

bool RemoveFile(const std::u16string& path) {
    return unlink(Utf16ToNativeName(path).c_str()) == 0;
}

bool ReplaceFileName(const std::u16string& from, const std::u16string& to, CFileException* error) {
    const std::string target = Utf16ToNativeName(to);
    // On failure the error names the target path, not the source.
    if (::rename(Utf16ToNativeName(from).c_str(), target.c_str()) == 0)
        return true;
    const int renameError = errno;
    if (error)
        *error = CFileException(CauseOfErrno(renameError), renameError, target,
                                target + ": " + std::strerror(renameError));
    return false;
}

std::string ProgramFilePath() {
    char buffer[PATH_MAX];
    // readlink does not add a terminating zero, so the string is built from the returned length.
    // Reserving one byte means a full buffer is never taken as the whole path.
    const ssize_t length = readlink("/proc/self/exe", buffer, sizeof buffer - 1);
    if (length <= 0)
        return {};
    return std::string(buffer, static_cast<std::size_t>(length));
}
