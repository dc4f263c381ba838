/*
 * Runs a script one line at a time: each line is parsed into a statement, which runs through the
 * overload for its kind, while expressions are evaluated recursively into Variants. Member calls,
 * property puts and member reads all go through invokeMember, which finds the member on a named
 * object variable, builds the arguments and writes by-reference results back into variables_.
 * CreateObject goes through the factory given at construction. A parse error stops the run, a
 * failed statement is printed and the next line runs, and variables_ is cleared on return.
 */
#include "automation/script_host/interpreter.h"

#include "automation/object_creation.h"
#include "automation/script_host/call_arguments.h"
#include "automation/script_host/parse_error.h"
#include "automation/script_host/parser.h"
#include "automation/script_host/script_error.h"
#include "automation/script_host/value_operations.h"

#include <string>

namespace morvane::script {

using automation::Dispatch;
using automation::Ref;
using automation::Variant;
using automation::VarType;

namespace {

constexpr std::string_view byteOrderMark = "\xEF\xBB\xBF";

} // namespace

automation::HResult createRegisteredObject(std::string_view progId, Ref<Dispatch>& object,
                                           std::string& failure)
{
    return automation::createObject(progId, object, automation::Registry(), &failure);
}

Interpreter::Interpreter(std::ostream& output, std::ostream& errors, ObjectFactory createObject)
    : output_(output), errors_(errors), createObject_(std::move(createObject))
{
}

int Interpreter::run(std::istream& script)
{
    int status = 0;
    std::string line;
    // Every line read is counted, blank and comment-only lines included, so the reported numbers
    // match the file.
    for (int number = 1; std::getline(script, line); ++number) {
        // Scripts written on other systems may start with a byte order mark
        // and end their lines with a carriage return.
        if (number == 1 && line.starts_with(byteOrderMark))
            line.erase(0, byteOrderMark.size());
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        std::optional<Statement> statement;
        try {
            statement = parseLine(line);
        } catch (const ParseError& error) {
            // Echo output is flushed first so it appears ahead of the error message when both
            // streams lead to the same place.
            output_.flush();
            errors_ << "line " << number << ": " << error.what() << '\n';
            status = ScriptFailed;
            break;
        }
        if (!statement)
            continue;
        try {
            executeStatement(*statement);
        } catch (const ScriptError& error) {
            // A runtime failure is printed on output, not errors, and the loop goes on; status
            // stays ScriptFailed even if later lines succeed.
            output_ << "error " << error.code() << ": " << error.what() << '\n';
            status = ScriptFailed;
        }
    }
    // Clearing here releases every object held by a variable before run returns, whether or not
    // the script failed.
    variables_.clear();
    return status;
}

void Interpreter::executeStatement(const Statement& statement)
{
    std::visit([this](const auto& node) { execute(node); }, statement);
}

void Interpreter::execute(const Assignment& assignment)
{
    variables_.assign(assignment.variable, evaluate(assignment.value));
}

void Interpreter::execute(const ObjectAssignment& assignment)
{
    struct SourceObject
    {
        Interpreter& interpreter;
        // Set x = Nothing stores a null object; later calls through x fail in objectNamed, and
        // reading x fails in evaluate.
        Ref<Dispatch> operator()(const NothingValue&) const { return nullptr; }
        Ref<Dispatch> operator()(const CreateObjectCall& call) const
        {
            return interpreter.createObject(call.progId);
        }
        Ref<Dispatch> operator()(const VariableReference& reference) const
        {
            const Variable* variable = interpreter.variables_.find(reference.name);
            // Only a variable that holds an object, even a null one, can be copied with Set; an
            // unknown name or a plain value is an error.
            if (!variable || !variable->holdsObject)
                throw ScriptError::objectRequired();
            return variable->object;
        }
    };
    Ref<Dispatch> object = std::visit(SourceObject{*this}, assignment.source);
    variables_.assignObject(assignment.variable, std::move(object));
}

void Interpreter::execute(const PropertyPut& put)
{
    invokeMember(put.object, put.member, automation::InvokePropertyPut, put.indexes, &put.value);
}

void Interpreter::execute(const MemberCall& call)
{
    invokeMember(call.object, call.member, automation::InvokeMethod, call.arguments, nullptr);
}

void Interpreter::execute(const Echo& echo)
{
    std::string line;
    for (const Expression& value : echo.values) {
        // Comparing addresses tells the first value from the rest, so the values are joined by
        // single spaces and none leads the line.
        if (&value != &echo.values.front())
            appendText(line, " ");
        appendText(line, textOf(evaluate(value)));
    }
    output_ << line << '\n';
}

Variant Interpreter::evaluate(const Expression& expression)
{
    return std::visit([this](const auto& node) { return evaluate(node); }, expression.node);
}

Variant Interpreter::evaluate(const Literal& literal)
{
    return literal.value;
}

// An object has no value of its own here: there is no default member to ask.
Variant Interpreter::evaluate(const VariableReference& reference)
{
    const Variable* variable = variables_.find(reference.name);
    // An unknown variable reads as an Empty Variant, not as an error.
    if (!variable)
        return {};
    if (!variable->holdsObject)
        return variable->value;
    if (!variable->object)
        throw ScriptError::objectVariableNotSet();
    throw ScriptError::memberNotSupported();
}

Variant Interpreter::evaluate(const MemberAccess& access)
{
    // Passing both flags lets the object treat obj.Member either as a method call or as a property
    // read.
    return invokeMember(access.object, access.member,
                        automation::InvokeMethod | automation::InvokePropertyGet, access.arguments,
                        nullptr);
}

Variant Interpreter::evaluate(const Negation& negation)
{
    return negate(evaluate(*negation.operand));
}

Variant Interpreter::evaluate(const Concatenation& concatenation)
{
    std::string text;
    for (const Expression& operand : concatenation.operands)
        appendText(text, textOf(evaluate(operand)));
    return Variant(std::move(text));
}

Variant Interpreter::evaluate(const Parenthesized& parenthesized)
{
    return evaluate(*parenthesized.inner);
}

Ref<Dispatch> Interpreter::createObject(const Expression& progId)
{
    const std::string name = textOf(evaluate(progId));
    Ref<Dispatch> object;
    std::string failure;
    // A success that leaves object null also counts as failure, so this method never returns a
    // null reference.
    if (!automation::succeeded(createObject_(name, object, failure)) || !object)
        throw ScriptError::cannotCreateObject(name, failure);
    return object;
}

Ref<Dispatch> Interpreter::objectNamed(std::string_view name) const
{
    const Variable* variable = variables_.find(name);
    if (!variable || !variable->object)
        throw ScriptError::objectRequired();
    return variable->object;
}

// A variable given as a whole argument for a by-reference parameter is
// converted to the parameter's type and passed by reference; every other
// argument is passed by value.
Variant Interpreter::invokeMember(std::string_view object, std::string_view member,
                                  std::uint16_t flags, const std::vector<Expression>& arguments,
                                  const Expression* putValue)
{
    const Ref<Dispatch> target = objectNamed(object);
    automation::DispId id = automation::DispIdUnknown;
    // A failed name lookup has no exception details, since only invoke supplies them.
    if (const auto result = target->idOfName(member, &id); !automation::succeeded(result))
        throw ScriptError::fromResult(result, {});
    automation::MemberInfo info;
    // If memberInfo fails, nothing is passed by reference: every argument is evaluated and passed
    // by value.
    const bool described = automation::succeeded(target->memberInfo(id, &info));

    CallArguments call;
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        const auto* variable = std::get_if<VariableReference>(&arguments[i].node);
        // Example: for Call o.M(x, y & z) where parameter 0 is a by-reference I4, x is converted
        // to I4 and passed by reference, and the concatenation is passed by value. An argument
        // wrapped in Parenthesized is not a bare VariableReference, so it is always passed by
        // value.
        const bool byReference = described && i < info.parameters.size() &&
                                 info.parameters[i].byReference &&
                                 info.parameters[i].type != VarType::Empty;
        if (!variable || !byReference) {
            call.addValue(evaluate(arguments[i]));
            continue;
        }
        Variant converted;
        // A variable whose value cannot convert to the parameter's type fails the statement before
        // the member is called.
        if (evaluate(*variable).convertTo(info.parameters[i].type, converted) !=
            automation::hresult::Ok)
            throw ScriptError::typeMismatch();
        call.addReference(variable->name, converted);
    }
    if (putValue)
        call.addValue(evaluate(*putValue));

    Variant result;
    automation::ExceptionInfo exception;
    const auto status = target->invoke(id, flags, call.values(), &result, &exception);
    // Write-back runs before the status check, so by-reference values reach their variables even
    // when the call fails.
    call.writeBack(variables_);
    if (!automation::succeeded(status))
        throw ScriptError::fromResult(status, exception);
    return result.value();
}

} // namespace morvane::script
