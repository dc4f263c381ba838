// The quit request a program posts when it cannot go on (for example when
// its score object could not be created). Programs with a message loop end
// that loop when they find it; programs without one end with their start-up
// anyway, so an unread request never keeps a program alive.
#pragma once

#include <optional>

namespace morvane::framework {

void postQuitRequest(int exitCode);
// The posted request's exit code, taken from the queue; nothing when none was posted.
std::optional<int> takeQuitRequest();

} // namespace morvane::framework
