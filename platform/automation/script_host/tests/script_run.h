// Runs a script through the interpreter and keeps what it printed.
#pragma once

#include "automation/script_host/interpreter.h"

#include <sstream>
#include <string>
#include <string_view>

namespace morvane::script::test_support {

struct ScriptRun
{
    int status = 0;
    std::string output;
    std::string errors;
};

inline ScriptRun runScript(std::string_view script, ObjectFactory createObject)
{
    std::ostringstream output;
    std::ostringstream errors;
    std::istringstream input{std::string(script)};
    Interpreter interpreter(output, errors, std::move(createObject));
    const int status = interpreter.run(input);
    return {status, output.str(), errors.str()};
}

} // namespace morvane::script::test_support
