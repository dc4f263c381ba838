// The external functions a program installs, and what the host does with a
// call of one: match it by head, argument count and argument types, and
// build the argument list the definition asks for.
#pragma once

#include "host/expression.h"

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace morvane::mathlink::host {

struct Parameter
{
    std::string name;
    // "Integer", "Real", "String" or "List"; empty matches anything.
    std::string type;
};

struct ExternalDefinition
{
    // DefineExternal["Head[Name_Type, ...]", "{arguments}", index]
    Expression definition;
    std::string head;
    std::vector<Parameter> parameters;
    Expression argumentTemplate;
    std::int32_t index = 0;
};

using Bindings = std::map<std::string, Expression>;

// Reads DefineExternal[pattern, argument list, index]; nothing, with the
// reason in `error`, when it is not of that form.
std::optional<ExternalDefinition> readDefinition(const Expression& defineExternal,
                                                 std::string& error);

// A call matches when its head and argument count are the definition's and
// each argument has the type its parameter names (an integer is no real).
bool matches(const ExternalDefinition& definition, const Expression& call);

// The definition's argument list with the call's arguments put in for the
// parameter names, evaluated.
Expression callArguments(const ExternalDefinition& definition, const Expression& call);

// Puts bound values in for symbols and evaluates N[x] (numbers become reals)
// and Flatten[list]; any other function keeps its form with its arguments
// evaluated.
Expression evaluate(const Expression& expression, const Bindings& bindings);

} // namespace morvane::mathlink::host
