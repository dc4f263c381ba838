/*
 * Implements the value operations that script expressions use: the display text of a Variant,
 * joining text under a size limit, and unary minus. Each reports a value it cannot handle by
 * throwing a ScriptError.
 */
#include "automation/script_host/value_operations.h"

#include "automation/script_host/script_error.h"

#include <limits>

namespace morvane::script {

using automation::Variant;
using automation::VarType;

std::string textOf(const Variant& value)
{
    std::string text;
    if (value.toText(text) != automation::hresult::Ok)
        throw ScriptError::typeMismatch();
    return text;
}

void appendText(std::string& text, std::string_view piece)
{
    // The check subtracts from the limit instead of adding the sizes, so it cannot overflow. An
    // empty text accepts a piece of any length. Example: with text at 1 MiB minus 10 bytes, a
    // 10-byte piece fits and an 11-byte piece throws.
    if (!text.empty() &&
        (piece.size() > MaxJoinedTextLength || text.size() > MaxJoinedTextLength - piece.size()))
        throw ScriptError::outOfMemory();
    text += piece;
}

Variant negate(const Variant& value)
{
    switch (value.type()) {
    case VarType::Empty:
        return Variant(std::int32_t{0});
    case VarType::I2:
        // A 16-bit value is negated in 32 bits, so -32768 becomes 32768 and the result is a 32-bit
        // integer.
        return Variant(static_cast<std::int32_t>(-value.i2()));
    case VarType::I4:
        // The negation of -2147483648 does not fit in 32 bits, so it becomes the double
        // 2147483648.
        if (value.i4() == std::numeric_limits<std::int32_t>::min())
            return Variant(-static_cast<double>(value.i4()));
        return Variant(static_cast<std::int32_t>(-value.i4()));
    default: {
        double number = 0.0;
        if (value.toDouble(number) != automation::hresult::Ok)
            throw ScriptError::typeMismatch();
        // A zero result stays +0.0 rather than becoming -0.0.
        return Variant(number == 0.0 ? 0.0 : -number);
    }
    }
}

} // namespace morvane::script
