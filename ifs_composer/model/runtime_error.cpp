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
    return "Application-defined or object-defined error";
}

RuntimeError::RuntimeError(ErrorNumber number)
    : m_number(number), m_description(errorDescription(number))
{
}

RuntimeError::RuntimeError(ErrorNumber number, std::string description)
    : m_number(number), m_description(std::move(description))
{
}

RuntimeError runtimeErrorFromFile(const framework::FileException& failure)
{
    using framework::FileCause;
    switch (failure.cause()) {
    case FileCause::FileNotFound:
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
    case FileCause::None:
    case FileCause::Generic:
    case FileCause::RemoveCurrentDir:
    case FileCause::DirectoryFull:
    case FileCause::BadSeek:
        break;
    }
    return RuntimeError(ErrorNumber::PathFileAccessError);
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
    default:
        return RuntimeError(ErrorNumber::FileNotFound);
    }
}

std::int32_t reportError(const RuntimeError& error)
{
    framework::uiServices().messageBox(error.description(), kApplicationTitle,
                                       framework::MessageBoxButtons::Ok,
                                       framework::MessageBoxIcon::None);
    return error.code();
}

} // namespace morvane::vesk
