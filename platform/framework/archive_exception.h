// The failure of reading or writing an archive stream.
#pragma once

#include <cstdint>
#include <exception>
#include <string>
#include <string_view>

namespace morvane::framework {

enum class ArchiveCause : std::int32_t
{
    None = 0,
    Generic = 1,
    WriteOnLoading = 2,
    EndOfFile = 3,
    ReadOnStoring = 4,
    BadIndex = 5,
    BadClass = 6,
    BadSchema = 7,
};

class ArchiveException : public std::exception
{
public:
    using ArchiveCause = framework::ArchiveCause;

    // An archive stream knows no file name; whoever reads or writes the
    // archive from a file throws the failure again with the file's name.
    explicit ArchiveException(ArchiveCause cause, std::string fileName = {});

    ArchiveCause cause() const { return m_cause; }
    const std::string& fileName() const { return m_fileName; }

    // The text shown to the user, naming the file (an empty place while no
    // name is known).
    std::string message() const { return m_message; }
    const char* what() const noexcept override { return m_message.c_str(); }

private:
    ArchiveCause m_cause;
    std::string m_fileName;
    std::string m_message;
};

std::string archiveCauseMessage(ArchiveCause cause, std::string_view fileName = {});

} // namespace morvane::framework
