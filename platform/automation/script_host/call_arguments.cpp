/*
 * Collects one call's arguments in call order, keeping a typed copy of each by-reference one so
 * that writeBack, run after the call, can return it to its variable.
 */
#include "automation/script_host/call_arguments.h"

#include <stdexcept>

namespace morvane::script {

using automation::Variant;
using automation::VarType;

void CallArguments::addValue(Variant value)
{
    values_.push_back(std::move(value));
}

void CallArguments::addReference(std::string variable, const Variant& converted)
{
    // The slot is added first so the reference can point into it. An Empty value removes the slot
    // again before the throw, which leaves both lists as they were.
    ReferenceSlot& slot = references_.emplace_back(ReferenceSlot{std::move(variable), {}});
    switch (converted.type()) {
    case VarType::I2:
        slot.storage = converted.i2();
        break;
    case VarType::I4:
        slot.storage = converted.i4();
        break;
    case VarType::R8:
        slot.storage = converted.r8();
        break;
    case VarType::Bool:
        slot.storage = converted.boolean();
        break;
    case VarType::String:
        slot.storage = converted.string();
        break;
    case VarType::Empty:
        references_.pop_back();
        throw std::invalid_argument("a by-reference argument needs a typed value");
    }
    values_.push_back(
        std::visit([](auto& held) { return Variant::reference(&held); }, slot.storage));
}

void CallArguments::writeBack(VariableTable& variables) const
{
    // Slots go back in the order they were added, so a variable passed twice ends with the value
    // of its later slot.
    for (const ReferenceSlot& slot : references_)
        variables.assign(slot.variable,
                         std::visit([](const auto& held) { return Variant(held); }, slot.storage));
}

} // namespace morvane::script
