// The forms run time's errors: a number and the run time's description of
// it, shown to the user in a message box by the members that can fail.
#pragma once

#include "framework/file_exception.h"

#include <cstdint>
#include <exception>
#include <new>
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
    explicit RuntimeError(ErrorNumber number) : m_number(number) {}

    ErrorNumber number() const { return m_number; }
    std::int32_t code() const { return static_cast<std::int32_t>(m_number); }
    std::string_view description() const { return errorDescription(m_number); }
    const char* what() const noexcept override;

private:
    ErrorNumber m_number;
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
