/*
 * Builds the ScriptError values that a running statement reports. Most are fixed pairs of a script
 * error number and its text, and fromResult maps a failed dispatch result onto one of them.
 */
#include "automation/script_host/script_error.h"

#include "automation/dispatch_driver.h"

namespace morvane::script {

namespace hresult = automation::hresult;

ScriptError ScriptError::typeMismatch()
{
    return {13, "Type mismatch"};
}

ScriptError ScriptError::cannotCreateObject(std::string_view progId, const std::string& cause)
{
    std::string description =
        "ActiveX component can't create object: '" + std::string(progId) + "'";
    // An empty cause adds nothing, so an unregistered identifier gives only "...can't create
    // object: 'Not.Registered'".
    if (!cause.empty())
        description += ". " + cause;
    return {429, description};
}

ScriptError ScriptError::objectRequired()
{
    return {424, "Object required"};
}

ScriptError ScriptError::objectVariableNotSet()
{
    return {91, "Object variable not set"};
}

ScriptError ScriptError::memberNotSupported()
{
    return {438, "Object doesn't support this property or method"};
}

ScriptError ScriptError::outOfMemory()
{
    return {7, "Out of memory"};
}

ScriptError ScriptError::fromResult(automation::HResult result,
                                    const automation::ExceptionInfo& exception)
{
    // Several result codes fold into one script error: an unknown name and a missing member both
    // give 438, and a type mismatch and an overflow both give 13.
    switch (result) {
    case hresult::Exception:
        return {exception.code, exception.description};
    case hresult::UnknownName:
    case hresult::MemberNotFound:
        return memberNotSupported();
    case hresult::TypeMismatch:
    case hresult::Overflow:
        return typeMismatch();
    case hresult::BadParameterCount:
        return {450, "Wrong number of arguments or invalid property assignment"};
    default:
        // Any other code becomes the error number itself, with the text that describeResult gives
        // for it.
        return {result, automation::describeResult(result)};
    }
}

} // namespace morvane::script
