#pragma once

#include "automation/interfaces.h"

#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>

namespace morvane::script {

// A failure while a statement runs: the script's error number and text, as
// the host prints them ("error CODE: DESCRIPTION"). The statement is abandoned
// and the script goes on with the next line.
class ScriptError : public std::runtime_error
{
public:
    ScriptError(std::int32_t code, const std::string& description)
        : std::runtime_error(description), code_(code)
    {
    }

    static ScriptError typeMismatch();
    // Names the object and, when known, why it could not be created.
    static ScriptError cannotCreateObject(std::string_view progId, const std::string& cause);
    static ScriptError objectRequired();
    static ScriptError objectVariableNotSet();
    static ScriptError memberNotSupported();
    static ScriptError outOfMemory();

    // The error for a failed dispatch call: the member's own failure for an
    // exception status, else the script error that the result code stands for.
    static ScriptError fromResult(automation::HResult result,
                                  const automation::ExceptionInfo& exception);

    std::int32_t code() const { return code_; }

private:
    std::int32_t code_;
};

} // namespace morvane::script
