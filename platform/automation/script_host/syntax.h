#pragma once

#include "automation/variant.h"

#include <memory>
#include <string>
#include <variant>
#include <vector>

namespace morvane::script {

// The parsed form of one script line. Names keep the spelling of the script;
// lookups ignore case.

struct Expression;

struct Literal
{
    automation::Variant value;
};

struct VariableReference
{
    std::string name;
};

// obj.Member or obj.Member(arguments): a property get, or a method call whose
// result is used.
struct MemberAccess
{
    std::string object;
    std::string member;
    std::vector<Expression> arguments;
};

struct Negation
{
    std::unique_ptr<Expression> operand;
};

// Operands joined with &, as text.
struct Concatenation
{
    std::vector<Expression> operands;
};

// An expression in parentheses. A variable in parentheses is a value, so it
// goes to a by-reference parameter as a copy.
struct Parenthesized
{
    std::unique_ptr<Expression> inner;
};

struct Expression
{
    std::variant<Literal, VariableReference, MemberAccess, Negation, Concatenation, Parenthesized>
        node;
};

// v = expression
struct Assignment
{
    std::string variable;
    Expression value;
};

struct NothingValue
{
};

struct CreateObjectCall
{
    Expression progId;
};

// Set v = Nothing | CreateObject(expression) | otherVariable
struct ObjectAssignment
{
    std::string variable;
    std::variant<NothingValue, CreateObjectCall, VariableReference> source;
};

// obj.Member = value, or obj.Member(indexes) = value
struct PropertyPut
{
    std::string object;
    std::string member;
    std::vector<Expression> indexes;
    Expression value;
};

// obj.Member arguments, or Call obj.Member(arguments): the result is dropped.
struct MemberCall
{
    std::string object;
    std::string member;
    std::vector<Expression> arguments;
};

// Echo values: printed with one blank between them and a line feed after.
struct Echo
{
    std::vector<Expression> values;
};

using Statement = std::variant<Assignment, ObjectAssignment, PropertyPut, MemberCall, Echo>;

} // namespace morvane::script
