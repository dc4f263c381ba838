#pragma once

#include <QIcon>

namespace morvane::glimvarn {

// The program's icon: a strip of colours read as bars of notes.
QIcon glimvarnIcon();

} // namespace morvane::glimvarn
