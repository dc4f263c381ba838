// Whole expressions read from and written to a link.
#pragma once

#include "host/expression.h"
#include "mathlink/link.h"

#include <optional>

namespace morvane::mathlink::host {

// The next expression, nested at most MaxExpressionDepth deep; nothing when
// the link fails or the packet ends first.
std::optional<Expression> readExpression(Link& link, int depth = 0);
bool putExpression(Link& link, const Expression& expression);

} // namespace morvane::mathlink::host
