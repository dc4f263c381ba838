// Window geometry given in twips (1440 to the inch). The forms were laid out
// at 96 pixels to the inch for a font averaging 6 by 13 pixels; with a
// wider or taller font the geometry grows in proportion, so that every
// caption still fits.
#pragma once

#include <QRect>

class QFont;

namespace morvane::vesk {

int twipsToPixelsX(const QFont& font, int twips);
int twipsToPixelsY(const QFont& font, int twips);
QRect twipsToPixels(const QFont& font, const QRect& twips);

} // namespace morvane::vesk
