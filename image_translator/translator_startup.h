#pragma once

#include <string>
#include <vector>

namespace morvane::glimvarn {

// True when the command line holds the switch "Embedding" or "Automation",
// after "/" or "-". Glimvarn serves no automation class, so it has nothing
// to do then.
bool startedForAutomation(const std::vector<std::string>& arguments);

// Glimvarn's start-up: binds to the score server, shows the main dialog and
// ends when it closes. Returns the program's exit status.
int runGlimvarn(const std::vector<std::string>& arguments);

} // namespace morvane::glimvarn
