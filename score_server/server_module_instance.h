#pragma once

#include "automation/server_module.h"

namespace morvane::palvero {

// The score server library's count of live objects and factory locks.
automation::ServerModule& palveroModule();

} // namespace morvane::palvero
