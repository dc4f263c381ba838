// The programs' own icons, compiled into each program from its NAME.png as
// the resource ":/icons/NAME.png".
#pragma once

#include <QIcon>
#include <string>

namespace morvane::framework {

QIcon programIcon(const char* name);

// Makes the icon the one of every window of the program that has none of
// its own, message boxes without an owner among them.
void useProgramIcon(const char* name);

// The name given to useProgramIcon; empty before.
std::string programIconName();

} // namespace morvane::framework
