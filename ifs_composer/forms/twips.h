// Window geometry given in twips (1440 to the inch). The forms were laid out
// at 96 pixels to the inch for a font averaging 6 by 13 pixels; with a
// wider or taller font the geometry grows in proportion.
#pragma once

#include <QSizeF>

class QFont;

namespace morvane::vesk {

// Pixels per twip, horizontally and vertically.
QSizeF twipScale(const QFont& font);

int twipsToPixelsX(const QFont& font, int twips);

} // namespace morvane::vesk
