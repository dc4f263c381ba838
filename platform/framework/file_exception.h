// The failure of a file operation, with a cause a user can be told about.
#pragma once

#include <cstdint>
#include <exception>
#include <string>
#include <string_view>

namespace morvane::framework {

enum class FileCause : std::int32_t
{
    None = 0,
    Generic = 1,
    FileNotFound = 2,
    BadPath = 3,
    TooManyOpenFiles = 4,
    AccessDenied = 5,
    InvalidFile = 6,
    RemoveCurrentDir = 7,
    DirectoryFull = 8,
    BadSeek = 9,
    HardIO = 10,
    SharingViolation = 11,
    LockViolation = 12,
    DiskFull = 13,
    EndOfFile = 14,
};

class FileException : public std::exception
{
public:
    // osError is the errno value behind the cause, or 0 when there was none.
    FileException(FileCause cause, std::string fileName, int osError = 0);
    // A failure that no cause's own text describes: the user is told
    // pattern with the file's name in place of %1.
    FileException(FileCause cause, std::string fileName, int osError, std::string_view pattern);

    // A failure whose message is told in words of its own.
    static FileException withMessage(FileCause cause, std::string fileName, int osError,
                                     std::string message);

    FileCause cause() const { return m_cause; }
    const std::string& fileName() const { return m_fileName; }
    int osError() const { return m_osError; }

    // The text shown to the user, naming the file.
    std::string message() const { return m_message; }
    const char* what() const noexcept override { return m_message.c_str(); }

private:
    FileCause m_cause;
    std::string m_fileName;
    int m_osError;
    std::string m_message;
};

// The user-facing text for a cause, with fileName in place of %1.
std::string fileCauseMessage(FileCause cause, const std::string& fileName);

FileCause fileCauseFromErrno(int err);

// The failure that the system error `err` on fileName is to the user. A file
// that is missing because a folder on its way is missing names that folder in
// its message.
FileException fileExceptionFor(int err, std::string fileName);

[[noreturn]] void throwFileException(int err, std::string fileName);

} // namespace morvane::framework
