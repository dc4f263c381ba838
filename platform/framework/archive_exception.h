// The failure of reading or writing an archive stream.
#pragma once

#include <cstdint>
#include <exception>
#include <string>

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

    explicit ArchiveException(ArchiveCause cause);

    ArchiveCause cause() const { return m_cause; }

    // The text shown to the user. An archive knows no file name, so the
    // place of the name stays empty.
    std::string message() const { return m_message; }
    const char* what() const noexcept override { return m_message.c_str(); }

private:
    ArchiveCause m_cause;
    std::string m_message;
};

std::string archiveCauseMessage(ArchiveCause cause);

} // namespace morvane::framework
