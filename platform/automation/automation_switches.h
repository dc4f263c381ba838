#pragma once

#include <string>
#include <vector>

namespace morvane::automation {

// Whether a program was started by the automation services: its command
// line holds "Embedding" or "Automation" after a "/" or a "-", matched with
// case anywhere in the command line.
bool startedForAutomation(const std::vector<std::string>& arguments);

} // namespace morvane::automation
