// What the environment says about the display that windows would appear on.
#pragma once

#include <string_view>

namespace morvane::framework {

// The first platform QT_QPA_PLATFORM names (it may list several with ';' and
// give options after ':'); empty when it names none.
std::string_view requestedQtPlatform();

// Whether DISPLAY or WAYLAND_DISPLAY names a display.
bool displayNamedInEnvironment();

// Whether a window that a program of ours opens would be seen by the user:
// a display is named, and Qt is not asked for a platform that draws nowhere
// (offscreen, minimal).
bool windowsReachTheUser();

} // namespace morvane::framework
