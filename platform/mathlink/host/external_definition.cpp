/*
 * Turns a program's DefineExternal expressions into definitions and applies them to calls.
 * readDefinition splits the pattern string into a head and typed parameters and parses the
 * argument-list string into a template; matches tests a call against head, count and types;
 * callArguments then binds each parameter name to the call's argument and runs evaluate over the
 * template, which substitutes names and applies N and Flatten.
 */
#include "host/external_definition.h"

#include <algorithm>

namespace morvane::mathlink::host {

namespace {

std::string trimmed(std::string_view text)
{
    const auto first = text.find_first_not_of(" \t");
    if (first == std::string_view::npos)
        return {};
    const auto last = text.find_last_not_of(" \t");
    return std::string(text.substr(first, last - first + 1));
}

// Example: "Plot[f_, n_Integer]" gives head Plot and parameters (f, "") and (n, Integer); a name
// is the text before the first '_' and the type the rest, so "_x", "x" and an empty item such as
// in "g[a_,]" are refused, while "g[]" or "g[ ]" has no parameters.
bool readPattern(const std::string& pattern, ExternalDefinition& definition)
{
    const std::size_t open = pattern.find('[');
    if (open == std::string::npos || pattern.empty() || pattern.back() != ']')
        return false;
    definition.head = trimmed(std::string_view(pattern).substr(0, open));
    const std::string inside = pattern.substr(open + 1, pattern.size() - open - 2);
    if (definition.head.empty())
        return false;
    if (trimmed(inside).empty())
        return true;
    std::size_t start = 0;
    for (;;) {
        const std::size_t comma = inside.find(',', start);
        const std::string item = trimmed(std::string_view(inside).substr(
            start, comma == std::string::npos ? std::string::npos : comma - start));
        const std::size_t underscore = item.find('_');
        if (item.empty() || underscore == 0 || underscore == std::string::npos)
            return false;
        definition.parameters.push_back({item.substr(0, underscore), item.substr(underscore + 1)});
        if (comma == std::string::npos)
            return true;
        start = comma + 1;
    }
}

bool hasType(const Expression& argument, const std::string& type)
{
    if (type.empty())
        return true;
    if (type == "Integer")
        return argument.kind == Expression::Kind::Integer;
    if (type == "Real")
        return argument.kind == Expression::Kind::Real;
    if (type == "String")
        return argument.kind == Expression::Kind::String;
    if (type == "List")
        return argument.isFunction("List");
    // Any other type name is taken as a function head, so a parameter typed Point matches only
    // Point[...] arguments.
    return argument.isFunction(type);
}

// Integers inside functions, lists included, become reals at any depth; strings, symbols and reals
// pass unchanged, so N[{1, "a"}] gives {1., "a"}.
Expression numeric(const Expression& e)
{
    if (e.kind == Expression::Kind::Integer)
        return Expression::makeReal(static_cast<double>(e.integer));
    if (e.kind != Expression::Kind::Function)
        return e;
    Expression result = e;
    for (Expression& argument : result.arguments)
        argument = numeric(argument);
    return result;
}

// Lifts the elements of nested lists to one level but keeps any other function whole: {{1,
// f[{2}]}, 3} becomes the elements 1, f[{2}], 3.
void appendFlattened(std::vector<Expression>& out, const Expression& e)
{
    if (!e.isFunction("List")) {
        out.push_back(e);
        return;
    }
    for (const Expression& element : e.arguments)
        appendFlattened(out, element);
}

} // namespace

std::optional<ExternalDefinition> readDefinition(const Expression& defineExternal,
                                                 std::string& error)
{
    const auto& arguments = defineExternal.arguments;
    if (!defineExternal.isFunction("DefineExternal") || arguments.size() != 3 ||
        arguments[0].kind != Expression::Kind::String ||
        arguments[1].kind != Expression::Kind::String ||
        arguments[2].kind != Expression::Kind::Integer) {
        error = "not DefineExternal[pattern, arguments, index]: " + inputForm(defineExternal);
        return std::nullopt;
    }
    ExternalDefinition definition;
    definition.definition = defineExternal;
    definition.index = static_cast<std::int32_t>(arguments[2].integer);
    if (!readPattern(arguments[0].text, definition)) {
        error = "unreadable pattern " + inputForm(arguments[0]);
        return std::nullopt;
    }
    std::string parseError;
    std::optional<Expression> argumentTemplate = parseExpression(arguments[1].text, parseError);
    if (!argumentTemplate) {
        error = "unreadable argument list " + inputForm(arguments[1]) + ": " + parseError;
        return std::nullopt;
    }
    definition.argumentTemplate = std::move(*argumentTemplate);
    return definition;
}

bool matches(const ExternalDefinition& definition, const Expression& call)
{
    if (!call.isFunction(definition.head) || call.arguments.size() != definition.parameters.size())
        return false;
    for (std::size_t i = 0; i < call.arguments.size(); ++i) {
        if (!hasType(call.arguments[i], definition.parameters[i].type))
            return false;
    }
    return true;
}

// Precondition: matches(definition, call) holds, since each parameter index is used on the call's
// arguments unchecked. With repeated parameter names the map keeps the last argument bound to that
// name.
Expression callArguments(const ExternalDefinition& definition, const Expression& call)
{
    Bindings parameters;
    for (std::size_t i = 0; i < definition.parameters.size(); ++i)
        parameters[definition.parameters[i].name] = call.arguments[i];
    return evaluate(definition.argumentTemplate, parameters);
}

// Arguments are evaluated before N or Flatten is applied, and a bound value is put in without
// being evaluated again; with x bound to 3 and y unbound, the template {N[x], y} gives {3., y}.
Expression evaluate(const Expression& expression, const Bindings& bindings)
{
    if (expression.kind == Expression::Kind::Symbol) {
        const auto bound = bindings.find(expression.text);
        return bound != bindings.end() ? bound->second : expression;
    }
    if (expression.kind != Expression::Kind::Function)
        return expression;
    Expression result = expression;
    for (Expression& argument : result.arguments)
        argument = evaluate(argument, bindings);
    if (result.arguments.size() == 1 && result.text == "N")
        return numeric(result.arguments[0]);
    if (result.arguments.size() == 1 && result.text == "Flatten" &&
        result.arguments[0].isFunction("List")) {
        std::vector<Expression> flat;
        appendFlattened(flat, result.arguments[0]);
        return Expression::makeFunction("List", std::move(flat));
    }
    return result;
}

} // namespace morvane::mathlink::host
