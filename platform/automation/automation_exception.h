#pragma once

#include "automation/interfaces.h"
#include "automation/result_codes.h"

#include <exception>
#include <string>

namespace morvane::automation {

// Raised by a member to fail its call with a code and description; the
// dispatch layer turns it into an exception status for the caller.
class AutomationException : public std::exception
{
public:
    AutomationException(std::int32_t code, std::string description)
        : m_code(code), m_description(std::move(description))
    {
    }
    static AutomationException internalError()
    {
        return {InternalApplicationError, InternalApplicationErrorText};
    }

    std::int32_t code() const { return m_code; }
    const std::string& description() const { return m_description; }
    const char* what() const noexcept override { return m_description.c_str(); }

private:
    std::int32_t m_code;
    std::string m_description;
};

// Raised by the dispatch layer when a call does not fit the member (wrong
// argument count or type); the result code goes back to the caller as is.
class DispatchError : public std::exception
{
public:
    explicit DispatchError(HResult code) : m_code(code) {}
    HResult code() const { return m_code; }
    const char* what() const noexcept override { return "dispatch error"; }

private:
    HResult m_code;
};

} // namespace morvane::automation
