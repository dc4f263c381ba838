#pragma once

#include "automation/interfaces.h"
#include "automation/ref.h"
#include "automation/script_host/syntax.h"
#include "automation/script_host/variable_table.h"

#include <functional>
#include <istream>
#include <ostream>
#include <string>
#include <string_view>

namespace morvane::script {

// Makes the object that CreateObject names; a failed result, or success
// without an object, makes CreateObject fail, with `failure` saying why
// where the factory knows.
using ObjectFactory = std::function<automation::HResult(
    std::string_view progId, automation::Ref<automation::Dispatch>& object, std::string& failure)>;

// Creates objects through the registry, as automation::createObject does.
automation::HResult createRegisteredObject(std::string_view progId,
                                           automation::Ref<automation::Dispatch>& object,
                                           std::string& failure);

// Runs scripts against automation objects. Echo output and the lines of
// failed statements ("error CODE: DESCRIPTION") go to `output`; a line that
// cannot be parsed is reported on `errors` and ends the script.
class Interpreter
{
public:
    Interpreter(std::ostream& output, std::ostream& errors,
                ObjectFactory createObject = createRegisteredObject);

    // The exit status of a script that did not run through: a line could not
    // be parsed, or a statement failed.
    static constexpr int ScriptFailed = 1;

    // Parses and runs the script one line at a time, so the lines before a
    // bad one have run; a failed statement is reported and the next line
    // runs. Returns the exit status: 0, or ScriptFailed. Either way every
    // variable is released at the end, the most recently created first.
    int run(std::istream& script);

private:
    // Runs each kind of statement through its overload of execute. Not an
    // overload itself: each kind would then also convert to a Statement, and
    // clang's check of that conversion copies parts that only move.
    void executeStatement(const Statement& statement);
    void execute(const Assignment& assignment);
    void execute(const ObjectAssignment& assignment);
    void execute(const PropertyPut& put);
    void execute(const MemberCall& call);
    void execute(const Echo& echo);

    automation::Variant evaluate(const Expression& expression);
    automation::Variant evaluate(const Literal& literal);
    automation::Variant evaluate(const VariableReference& reference);
    automation::Variant evaluate(const MemberAccess& access);
    automation::Variant evaluate(const Negation& negation);
    automation::Variant evaluate(const Concatenation& concatenation);
    automation::Variant evaluate(const Parenthesized& parenthesized);

    automation::Ref<automation::Dispatch> createObject(const Expression& progId);
    automation::Ref<automation::Dispatch> objectNamed(std::string_view name) const;
    automation::Variant invokeMember(std::string_view object, std::string_view member,
                                     std::uint16_t flags, const std::vector<Expression>& arguments,
                                     const Expression* putValue);

    std::ostream& output_;
    std::ostream& errors_;
    ObjectFactory createObject_;
    VariableTable variables_;
};

} // namespace morvane::script
