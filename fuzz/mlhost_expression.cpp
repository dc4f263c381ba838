// A line of mlhost's input read as an expression. What it reads must print
// in a form that reads back to the same expression.
#include "host/expression.h"

#include <cstdlib>

using namespace morvane::mathlink::host;

namespace {

bool same(const Expression& a, const Expression& b)
{
    if (a.kind != b.kind || a.integer != b.integer || a.text != b.text ||
        a.arguments.size() != b.arguments.size())
        return false;
    // Reals compare by value: the printed form is the shortest that reads back.
    if (a.real != b.real)
        return false;
    for (std::size_t i = 0; i < a.arguments.size(); ++i) {
        if (!same(a.arguments[i], b.arguments[i]))
            return false;
    }
    return true;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    std::string error;
    const std::optional<Expression> read =
        parseExpression(std::string_view(reinterpret_cast<const char*>(data), size), error);
    if (!read)
        return 0;
    const std::optional<Expression> again = parseExpression(inputForm(*read), error);
    if (!again || !same(*read, *again))
        std::abort();
    return 0;
}
