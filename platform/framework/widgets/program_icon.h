// The programs' own icons, compiled into each program from its NAME.png as
// the resource ":/icons/NAME.png".
#pragma once

#include <QIcon>

namespace morvane::framework {

QIcon programIcon(const char* name);

} // namespace morvane::framework
