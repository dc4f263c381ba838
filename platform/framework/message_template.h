// Filling the %1 place holder of user-facing message templates.
#pragma once

#include <string>
#include <string_view>

namespace morvane::framework {

// Replaces every "%1" in pattern with argument.
std::string fillMessageTemplate(std::string_view pattern, std::string_view argument);

} // namespace morvane::framework
