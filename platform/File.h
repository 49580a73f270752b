// A binary file opened for reading or for reading and writing, with 64-bit positions. Failures of
// seeking, reading and writing throw CFileException; opening reports through its result.
#pragma once

#include "platform/FileException.h"

#include <cstddef>
#include <cstdint>
#include <string>

class CFile {
  public:
    enum OpenFlags : unsigned {
        modeRead = 0x0000,
        modeWrite = 0x0001,
        modeReadWrite = 0x0002,
        shareCompat = 0x0000,
        shareExclusive = 0x0010,
        shareDenyWrite = 0x0020,
        shareDenyRead = 0x0030,
        shareDenyNone = 0x0040,
        modeNoTruncate = 0x0100,
        modeCreate = 0x1000,
        modeCreateNew = 0x2000, // creates the file; fails when the name is taken
        typeBinary = 0x8000,
    };
    enum SeekPosition : unsigned { begin = 0, current = 1, end = 2 };

    CFile() = default;
    virtual ~CFile();
    CFile(const CFile&) = delete;
    CFile& operator=(const CFile&) = delete;

    // Opens path (UTF-16, or UTF-8 bytes) with the mode bits above. modeCreate creates the file
    // and, without modeNoTruncate, empties it. A file that is open is closed first. Only a regular
    // file opens; anything else (a folder, a FIFO, a device) is refused at once, without waiting.
    // On failure returns false and, when error is given, describes the failure there.
    bool Open(const std::u16string& path, unsigned flags, CFileException* error = nullptr);
    bool Open(const std::string& path, unsigned flags, CFileException* error = nullptr);

    // Takes over `fd`, a file already open, as if opened under `path` (UTF-8 bytes, for messages
    // only; it is never opened): for a file made with care elsewhere, to be written without
    // opening it again by its name. A file that is open is closed first. Only a regular file is
    // taken; otherwise `fd` is closed and false returned.
    bool Attach(int fd, const std::string& path);

    // Closes the file when open; closing a closed file does nothing.
    void Close();
    bool IsOpen() const { return m_fd >= 0; }

    // Moves the position; returns the new position from the start. Throws CFileException when the
    // file is not open or the position would be negative.
    std::uint64_t Seek(std::int64_t offset, unsigned from);
    std::uint64_t GetPosition() const;

    // Reads up to count bytes at the position; returns how many were read, fewer only at the end
    // of the file. Throws CFileException when the file is not open or the read fails.
    std::size_t Read(void* buffer, std::size_t count);
    // Reads up to count bytes at offset without using or moving the position (one system call
    // for a seek and a read); fewer only at the end of the file. Throws like Read.
    std::size_t ReadAt(std::uint64_t offset, void* buffer, std::size_t count);
    // Writes count bytes at the position, all of them or throws CFileException.
    void Write(const void* buffer, std::size_t count);
    void Flush();

    // The file's length in bytes. Throws CFileException when the file is not open.
    std::uint64_t GetLength() const;
    // The length the file had when it was opened, without asking the system again: for readers of
    // a file that nobody writes while it is open. Throws CFileException when the file is not open.
    std::uint64_t GetLengthAtOpen() const;

    // The path the file was opened with (UTF-8 bytes), empty when closed.
    const std::string& GetFilePath() const { return m_path; }
    // Changes with every successful Open of this object: what was read under one value may not
    // hold under another.
    std::uint64_t GetOpenSerial() const { return m_openSerial; }

  private:
    [[noreturn]] void ThrowErrno(CFileException::Cause cause, const char* operation) const;
    void RequireOpen(const char* operation) const;
    // Read and ReadAt: at the position when offset is null, else at *offset.
    std::size_t ReadFully(void* buffer, std::size_t count, const std::uint64_t* offset);

    int m_fd = -1;
    std::string m_path;
    std::uint64_t m_lengthAtOpen = 0;
    std::uint64_t m_openSerial = 0;
};

// Something is found under `path` (UTF-16), a link followed to what it names: a file, a folder or
// anything else the system lists.
bool PathExists(const std::u16string& path);
// A folder is found under `path` (UTF-16), a link followed to what it names.
bool FolderExists(const std::u16string& path);
// The name `path` (UTF-16) is taken by anything, a link itself counting, also one that names
// nothing: what a new file saved under that path would replace.
bool PathNameTaken(const std::u16string& path);
// Removes the name `path` (UTF-16) of a file or a link, never what a link names.
bool RemoveFile(const std::u16string& path);
// Gives the file `from` the name `to` (UTF-16, in the same file system) in one step, replacing
// what `to` named: a reader of `to` finds the old file or the new one, never a part. False, with
// errno's cause in `error` when given, on failure.
bool ReplaceFileName(const std::u16string& from, const std::u16string& to,
                     CFileException* error = nullptr);
// The path of the running program's own file (file-system bytes, see NativeName.h), links
// resolved; empty when the system cannot say.
std::string ProgramFilePath();
