/*
 * Turns an archive failure's cause into the text shown to the user by choosing a pattern for the
 * cause and filling its %1 with the file name through fillMessageTemplate. The constructor builds
 * this text once, so what() can return a stored string.
 */
#include "framework/archive_exception.h"

#include "framework/message_template.h"

#include <string_view>
#include <utility>

namespace morvane::framework {

namespace {

std::string_view messagePattern(ArchiveCause cause)
{
    switch (cause) {
    case ArchiveCause::None:
        return "No error occurred.";
    case ArchiveCause::Generic:
        // Generic leaves the switch so that it shares the unknown-error text with any value
        // outside the enumeration.
        break;
    case ArchiveCause::WriteOnLoading:
        return "An attempt was made to write to the reading %1.";
    case ArchiveCause::EndOfFile:
        return "An attempt was made to access %1 past its end.";
    case ArchiveCause::ReadOnStoring:
        return "An attempt was made to read from the writing %1.";
    case ArchiveCause::BadIndex:
        return "%1 has a bad format.";
    case ArchiveCause::BadClass:
        return "%1 contained an unexpected object.";
    case ArchiveCause::BadSchema:
        return "%1 contains an incorrect schema.";
    }
    return "An unknown error occurred while accessing %1.";
}

} // namespace

ArchiveException::ArchiveException(ArchiveCause cause, std::string fileName)
    : m_cause(cause), m_fileName(std::move(fileName)),
      m_message(archiveCauseMessage(cause, m_fileName))
{
}

std::string archiveCauseMessage(ArchiveCause cause, std::string_view fileName)
{
    return fillMessageTemplate(messagePattern(cause), fileName);
}

} // namespace morvane::framework
