// The program's own icon.
#pragma once

#include <QIcon>

namespace morvane::vesk {

// A small attractor, drawn by the chaos game the program plays.
QIcon veskIcon();

} // namespace morvane::vesk
