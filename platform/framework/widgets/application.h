// The application object for code that shows windows from inside a host
// program, such as a library loaded by a console program.
#pragma once

class QApplication;

namespace morvane::framework {

// The process's QApplication, created on first use when the host has none.
// Returns nullptr when no window can be shown: no display can be opened (no
// QT_QPA_PLATFORM and neither DISPLAY nor WAYLAND_DISPLAY set, or the
// platform plugin cannot connect), or the host made a non-widget
// application. Installs the Qt UI services while the console services are
// in force, so a test's own services stay installed. Creating the
// application leaves the host's C locale as it was.
QApplication* ensureApplication();

} // namespace morvane::framework
