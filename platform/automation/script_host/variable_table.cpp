/*
 * Keeps script variables in a vector in order of creation, with a map from each lowercased name to
 * its index. Lookups therefore ignore ASCII case, and clear can release objects newest first.
 */
#include "automation/script_host/variable_table.h"

#include "framework/ascii_case.h"

namespace morvane::script {

using framework::asciiLowerCase;

const Variable* VariableTable::find(std::string_view name) const
{
    const auto found = indexByLowerName_.find(asciiLowerCase(name));
    // The returned pointer points into variables_. It can be invalidated when a new variable is
    // created, because emplace_back may move the vector's elements.
    return found == indexByLowerName_.end() ? nullptr : &variables_[found->second];
}

void VariableTable::assign(std::string_view name, automation::Variant value)
{
    Variable& variable = obtain(name);
    variable.value = std::move(value);
    variable.holdsObject = false;
    // Resetting the object drops the reference the variable held before.
    variable.object.reset();
}

void VariableTable::assignObject(std::string_view name,
                                 automation::Ref<automation::Dispatch> object)
{
    Variable& variable = obtain(name);
    variable.value = automation::Variant();
    variable.holdsObject = true;
    variable.object = std::move(object);
}

void VariableTable::clear()
{
    // pop_back destroys from the end of the vector, which is the most recently created variable.
    while (!variables_.empty())
        variables_.pop_back();
    indexByLowerName_.clear();
}

Variable& VariableTable::obtain(std::string_view name)
{
    // try_emplace records the next index only when the lowercased name is new. A name seen before
    // in another case, such as X after x, returns the existing index. The vector grows right
    // after, so a new index is valid before it is used.
    const auto [found, created] =
        indexByLowerName_.try_emplace(asciiLowerCase(name), variables_.size());
    if (created)
        variables_.emplace_back();
    return variables_[found->second];
}

} // namespace morvane::script
