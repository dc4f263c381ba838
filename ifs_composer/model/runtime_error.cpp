/*
 * Turns failures into the run time's numbered errors and shows them. Each RuntimeError keeps a
 * number, a description and a detail, and its message is rebuilt from the description and detail
 * whenever the detail changes. File exceptions and process start results are mapped onto error
 * numbers, and reportError shows the message in a message box and returns the number.
 */
#include "ifs_composer/model/runtime_error.h"

#include "framework/process_start.h"
#include "framework/program_names.h"
#include "framework/ui_services.h"
#include "ifs_composer/model/application_title.h"

#include <string>
#include <utility>

namespace morvane::vesk {

std::string_view errorDescription(ErrorNumber number)
{
    switch (number) {
    case ErrorNumber::InvalidProcedureCall:
        return "Invalid procedure call or argument";
    case ErrorNumber::Overflow:
        return "Overflow";
    case ErrorNumber::OutOfMemory:
        return "Out of memory";
    case ErrorNumber::SubscriptOutOfRange:
        return "Subscript out of range";
    case ErrorNumber::TypeMismatch:
        return "Type mismatch";
    case ErrorNumber::BadFileNameOrNumber:
        return "Bad file name or number";
    case ErrorNumber::FileNotFound:
        return "File not found";
    case ErrorNumber::DeviceIoError:
        return "Device I/O error";
    case ErrorNumber::DiskFull:
        return "Disk full";
    case ErrorNumber::InputPastEndOfFile:
        return "Input past end of file";
    case ErrorNumber::TooManyFiles:
        return "Too many files";
    case ErrorNumber::PermissionDenied:
        return "Permission denied";
    case ErrorNumber::PathFileAccessError:
        return "Path/File access error";
    case ErrorNumber::PathNotFound:
        return "Path not found";
    case ErrorNumber::PrinterError:
        return "Printer error";
    }
    // Reached for any value of the enum outside the listed cases, which a cast from an integer can
    // produce.
    return "Application-defined or object-defined error";
}

// m_message can be initialized from m_description only because m_description is declared before
// it; reordering the fields would make it read an unconstructed string.
RuntimeError::RuntimeError(ErrorNumber number)
    : m_number(number), m_description(errorDescription(number)), m_message(m_description)
{
}

RuntimeError::RuntimeError(ErrorNumber number, std::string description)
    : m_number(number), m_description(std::move(description)), m_message(m_description)
{
}

RuntimeError& RuntimeError::withDetail(std::string detail)
{
    // The first detail is kept, so the innermost code, which knows the line and field, is not
    // overwritten by its callers; callers add a place with at() instead.
    if (m_detail.empty()) {
        m_detail = std::move(detail);
        composeMessage();
    }
    return *this;
}

RuntimeError& RuntimeError::at(std::string_view place)
{
    m_detail = m_detail.empty() ? std::string(place) : std::string(place) + ": " + m_detail;
    composeMessage();
    return *this;
}

void RuntimeError::composeMessage()
{
    m_message = m_detail.empty() ? m_description : m_description + "\n" + m_detail;
}

namespace {

RuntimeError runtimeErrorFromFileCause(const framework::FileException& failure)
{
    using framework::FileCause;
    switch (failure.cause()) {
    case FileCause::FileNotFound:
        // A missing file is reported as File not found only when its directory exists; otherwise
        // the path is reported as not found.
        return RuntimeError(framework::directoryOfPathExists(failure.fileName())
                                ? ErrorNumber::FileNotFound
                                : ErrorNumber::PathNotFound);
    case FileCause::BadPath:
        return RuntimeError(ErrorNumber::PathNotFound);
    case FileCause::TooManyOpenFiles:
        return RuntimeError(ErrorNumber::TooManyFiles);
    case FileCause::AccessDenied:
    case FileCause::SharingViolation:
    case FileCause::LockViolation:
        return RuntimeError(ErrorNumber::PermissionDenied);
    case FileCause::InvalidFile:
        return RuntimeError(ErrorNumber::BadFileNameOrNumber);
    case FileCause::HardIO:
        return RuntimeError(ErrorNumber::DeviceIoError);
    case FileCause::DiskFull:
        return RuntimeError(ErrorNumber::DiskFull);
    case FileCause::EndOfFile:
        return RuntimeError(ErrorNumber::InputPastEndOfFile);
    // These causes have no closer run-time error and share the general file access error below.
    case FileCause::None:
    case FileCause::Generic:
    case FileCause::RemoveCurrentDir:
    case FileCause::DirectoryFull:
    case FileCause::BadSeek:
        break;
    }
    return RuntimeError(ErrorNumber::PathFileAccessError);
}

} // namespace

RuntimeError runtimeErrorFromFile(const framework::FileException& failure)
{
    return runtimeErrorFromFileCause(failure).withDetail(failure.message());
}

RuntimeError runtimeErrorFromStart(std::int32_t startResult)
{
    switch (startResult) {
    case framework::StartOutOfResources:
        return RuntimeError(ErrorNumber::OutOfMemory);
    case framework::StartPathNotFound:
        return RuntimeError(ErrorNumber::PathNotFound);
    case framework::StartBadFormat:
        return RuntimeError(ErrorNumber::InvalidProcedureCall);
    // Any other start result, including ones not listed here, reads as File not found.
    default:
        return RuntimeError(ErrorNumber::FileNotFound);
    }
}

std::string quotedText(std::string_view text)
{
    constexpr std::size_t kLongestQuoted = 32;
    const std::size_t first = text.find_first_not_of(" \t");
    text = first == std::string_view::npos ? std::string_view() : text.substr(first);
    // On an empty view find_last_not_of gives npos, and npos + 1 wraps to 0, so nothing is kept.
    text = text.substr(0, text.find_last_not_of(" \t") + 1);
    std::string quoted = "\"";
    // At most 32 characters are kept, with "..." inside the closing quote when the text was cut; "
    // 1.5x  " becomes "1.5x" in quotes.
    quoted += text.substr(0, kLongestQuoted);
    quoted += text.size() > kLongestQuoted ? "...\"" : "\"";
    return quoted;
}

std::int32_t reportError(const RuntimeError& error)
{
    framework::uiServices().messageBox(error.message(), kApplicationTitle,
                                       framework::MessageBoxButtons::Ok,
                                       framework::MessageBoxIcon::None);
    return error.code();
}

} // namespace morvane::vesk
