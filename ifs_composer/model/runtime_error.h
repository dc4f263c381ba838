// The forms run time's errors: a number and the run time's description of
// it, with what the program knows of where and why, shown to the user in a
// message box by the members that can fail.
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
    // Which file, line or field failed and why, as a sentence; empty when
    // nothing more than the description is known.
    const std::string& detail() const { return m_detail; }
    // Sets the detail unless there is one already.
    RuntimeError& withDetail(std::string detail);
    // Puts the place in front of the detail ("fern.vsk: " and the detail),
    // or makes it the detail when there is none.
    RuntimeError& at(std::string_view place);

    // The description, and the detail on a line of its own.
    const std::string& message() const { return m_message; }
    const char* what() const noexcept override { return m_message.c_str(); }

private:
    void composeMessage();

    ErrorNumber m_number;
    std::string m_description;
    std::string m_detail;
    std::string m_message;
};

// The run time's error for a failed file operation, with the framework's
// text of it, which names the file, as its detail.
RuntimeError runtimeErrorFromFile(const framework::FileException& failure);

// The run time's error for a program that could not be started, from the
// StartResult of the start.
RuntimeError runtimeErrorFromStart(std::int32_t startResult);

// The text in double quotes as a detail shows it: without the blanks around
// it, and cut short when it is long.
std::string quotedText(std::string_view text);

// Shows the error's message in a message box with an OK button and returns
// its number.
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

// Runs body and returns what it returns; a run-time error it throws goes on
// with the place in front of its detail.
template <typename Body> decltype(auto) addingPlace(std::string_view place, Body&& body)
{
    try {
        return body();
    } catch (RuntimeError& error) {
        error.at(place);
        throw;
    }
}

} // namespace morvane::vesk
