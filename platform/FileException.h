// The exceptions of file access and allocation that callers of the archive reader catch.
#pragma once

#include <stdexcept>
#include <string>

// A file could not be opened, sought, read or written. m_cause says what went wrong, m_lOsError
// holds errno (0 when the failure is ours, such as an operation on a file that is not open).
class CFileException : public std::runtime_error {
  public:
    enum Cause {
        none = 0,
        genericException,
        fileNotFound,
        badPath,
        accessDenied,
        invalidFile, // the file is not open
        badSeek,
        hardIO,
        endOfFile,
        diskFull,
        invalidData, // the file's content contradicts itself (a member's sizes cannot be true)
    };

    CFileException(Cause cause, int osError, const std::string& fileName, const std::string& what)
        : std::runtime_error(what), m_cause(cause), m_lOsError(osError), m_strFileName(fileName) {}

    Cause m_cause;
    int m_lOsError;
    std::string m_strFileName; // UTF-8
};

// Memory for a buffer could not be had, or the size asked for cannot be allocated at all.
class CMemoryException : public std::runtime_error {
  public:
    explicit CMemoryException(const std::string& what = "out of memory")
        : std::runtime_error(what) {}
};
