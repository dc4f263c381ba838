#pragma once

#include "automation/script_host/variable_table.h"
#include "automation/variant.h"

#include <cstdint>
#include <deque>
#include <span>
#include <string>
#include <variant>
#include <vector>

namespace morvane::script {

// The arguments of one dispatch call, in call order. A by-reference argument
// points at a typed copy of a script variable; after the call, the copy, with
// whatever the member wrote into it, goes back to the variable, which so
// takes the parameter's type.
class CallArguments
{
public:
    void addValue(automation::Variant value);
    // `converted` holds the variable's value already converted to the
    // parameter's type, which must not be Empty.
    void addReference(std::string variable, const automation::Variant& converted);

    std::span<automation::Variant> values() { return values_; }
    void writeBack(VariableTable& variables) const;

private:
    using Storage = std::variant<std::int16_t, std::int32_t, double, bool, std::string>;
    struct ReferenceSlot
    {
        std::string variable;
        Storage storage;
    };

    std::vector<automation::Variant> values_;
    std::deque<ReferenceSlot> references_; // a deque keeps the slots in place as it grows
};

} // namespace morvane::script
