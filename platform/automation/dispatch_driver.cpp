/*
 * Client-side calls on an automation object. invoke() passes a member identifier, flags and
 * arguments to the held Dispatch and turns every failing status into a DispatchException; call(),
 * get() and put() only choose the flags and pack the arguments. describeResult() gives the text
 * for a status that the member did not describe itself.
 */
#include "automation/dispatch_driver.h"

#include "automation/object_creation.h"

#include <cstdio>
#include <vector>

namespace morvane::automation {

std::string describeResult(HResult result)
{
    // Both name-lookup failures share one text, and any code not listed falls to the hexadecimal
    // form.
    switch (result) {
    case hresult::MemberNotFound:
    case hresult::UnknownName:
        return "Member not found.";
    case hresult::TypeMismatch:
        return "Type mismatch.";
    case hresult::Overflow:
        return "Overflow.";
    case hresult::BadParameterCount:
        return "Invalid number of parameters.";
    case hresult::OutOfMemory:
        return InsufficientMemoryText;
    case hresult::InvalidClassString:
        return "Invalid class string.";
    case hresult::ClassNotRegistered:
        return "Class not registered.";
    case hresult::ModuleNotFound:
        return "The specified module could not be found.";
    case hresult::Disconnected:
        return "The object invoked has disconnected from its clients.";
    case hresult::ServerExecutionFailed:
        return "Server execution failed.";
    default: {
        char text[48];
        // The code is printed as unsigned, so a negative status shows its full 32-bit pattern; the
        // buffer holds the fixed text, eight digits and the terminator.
        std::snprintf(text, sizeof text, "Automation error 0x%08X.", static_cast<unsigned>(result));
        return text;
    }
    }
}

HResult DispatchDriver::create(std::string_view progId, std::string* failure)
{
    // m_dispatch is the slot that createObject fills, with a default-constructed Registry.
    return createObject(progId, m_dispatch, Registry(), failure);
}

Variant DispatchDriver::invoke(DispId id, std::uint16_t flags, std::span<Variant> arguments) const
{
    if (!m_dispatch)
        throw DispatchException(hresult::Pointer, "No object.");
    Variant result;
    ExceptionInfo exception;
    const HResult status = m_dispatch->invoke(id, flags, arguments, &result, &exception);
    // Exception means the member raised its own failure, so its code and description are used
    // instead of the status.
    if (status == hresult::Exception)
        throw DispatchException(exception.code, exception.description);
    // Any other failing status gets its text from describeResult.
    if (!succeeded(status))
        throw DispatchException(status, describeResult(status));
    return result;
}

Variant DispatchDriver::call(DispId id, std::initializer_list<Variant> arguments) const
{
    // The initializer list's elements are const, so they are copied into a vector to give invoke a
    // mutable span.
    std::vector<Variant> list(arguments);
    return invoke(id, InvokeMethod, list);
}

Variant DispatchDriver::get(DispId id) const
{
    return invoke(id, InvokePropertyGet, {});
}

void DispatchDriver::put(DispId id, Variant value) const
{
    // The value becomes a one-element span over the parameter itself, the last and only argument
    // of a put.
    invoke(id, InvokePropertyPut, std::span<Variant>(&value, 1));
}

} // namespace morvane::automation
