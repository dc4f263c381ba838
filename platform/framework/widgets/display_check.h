// Whether Qt's platform plugin can open a display, learned without risking
// the process: Qt aborts a process whose plugin cannot connect.
#pragma once

#include <string>

namespace morvane::framework {

// False without a display to connect to (no QT_QPA_PLATFORM and neither
// DISPLAY nor WAYLAND_DISPLAY set). The offscreen and minimal platforms
// always succeed; for any other the probe program beside this library
// creates a GUI application in a child process, and its exit status tells.
bool displayCanBeOpened();

// Runs the probe at probePath; true when it exits with status 0 within the
// time allowed.
bool probeDisplay(const std::string& probePath);

} // namespace morvane::framework
