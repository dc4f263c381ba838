#pragma once

#include <string>
#include <vector>

namespace morvane::glimvarn {

// Glimvarn's start-up: binds to the score server, shows the main dialog and
// ends when it closes. Returns the program's exit status.
int runGlimvarn(const std::vector<std::string>& arguments);

} // namespace morvane::glimvarn
