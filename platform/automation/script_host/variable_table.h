#pragma once

#include "automation/interfaces.h"
#include "automation/ref.h"
#include "automation/variant.h"

#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace morvane::script {

// A script variable: a plain value, or an object reference that Set gave it
// (a null reference when it was set to Nothing).
struct Variable
{
    automation::Variant value;
    bool holdsObject = false;
    automation::Ref<automation::Dispatch> object;
};

// The script's variables by name, ignoring case. A variable comes into being
// when it is first assigned; one that never was reads as Empty.
class VariableTable
{
public:
    VariableTable() = default;
    VariableTable(const VariableTable&) = delete;
    VariableTable& operator=(const VariableTable&) = delete;
    ~VariableTable() { clear(); }

    const Variable* find(std::string_view name) const;
    // Both release the object that the variable held before.
    void assign(std::string_view name, automation::Variant value);
    void assignObject(std::string_view name, automation::Ref<automation::Dispatch> object);
    // Drops every variable, the most recently created first, releasing the
    // objects they hold in that order.
    void clear();

private:
    Variable& obtain(std::string_view name);

    std::vector<Variable> variables_; // in order of creation
    std::unordered_map<std::string, std::size_t> indexByLowerName_;
};

} // namespace morvane::script
