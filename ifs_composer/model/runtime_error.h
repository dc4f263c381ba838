// The forms run time's errors: a number and the run time's description of
// it, shown to the user in a message box by the members that can fail.
#pragma once

#include "framework/file_exception.h"

#include <cstdint>
#include <exception>
#include <new>
#include <string>
#include <string_view>

namespace morvane::vesk {

enum class ErrorNumber : std::int32_t
{
    InvalidProcedureCall = 5,
    Overflow = 6,
    OutOfMemory = 7,
    SubscriptOutOfRange = 9,
    TypeMismatch = 13,
    BadFileNameOrNumber = 52,
    FileNotFound = 53,
    DeviceIoError = 57,
    DiskFull = 61,
    InputPastEndOfFile = 62,
    TooManyFiles = 67,
    PermissionDenied = 70,
    PathFileAccessError = 75,
    PathNotFound = 76,
    PrinterError = 482,
};

// The run time's description of an error number.
std::string_view errorDescription(ErrorNumber number);

class RuntimeError : public std::exception
{
public:
    // The run time's own description of the number.
    explicit RuntimeError(ErrorNumber number);
    // A description of our own, where the run time's would mislead.
    RuntimeError(ErrorNumber number, std::string description);

    ErrorNumber number() const { return m_number; }
    std::int32_t code() const { return static_cast<std::int32_t>(m_number); }
    std::string_view description() const { return m_description; }
    const char* what() const noexcept override { return m_description.c_str(); }

private:
    ErrorNumber m_number;
    std::string m_description;
};

// The run time's error for a failed file operation.
RuntimeError runtimeErrorFromFile(const framework::FileException& failure);

// The run time's error for a program that could not be started, from the
// StartResult of the start.
RuntimeError runtimeErrorFromStart(std::int32_t startResult);

// Shows the error's description in a message box with an OK button and
// returns its number.
std::int32_t reportError(const RuntimeError& error);

// Runs body and returns 0; when it fails with a run-time error, a file
// failure or an allocation failure, reports that as the run time's error and
// returns its number.
template <typename Body> std::int32_t runReportingErrors(Body&& body)
{
    try {
        body();
        return 0;
    } catch (const RuntimeError& error) {
        return reportError(error);
    } catch (const framework::FileException& failure) {
        return reportError(runtimeErrorFromFile(failure));
    } catch (const std::bad_alloc&) {
        return reportError(RuntimeError(ErrorNumber::OutOfMemory));
    }
}

} // namespace morvane::vesk
