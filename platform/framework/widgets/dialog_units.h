// Dialog templates measure in dialog units: a quarter of the font's average
// character width horizontally and an eighth of its height vertically, so a
// dialog keeps its proportions whatever the font. The average width is the
// one the templates were designed with: that of the 52 letters A-Z and a-z,
// rounded to whole pixels.
#pragma once

#include <QSize>
#include <QSizeF>

class QFont;

namespace morvane::framework {

// Pixels per dialog unit, horizontally and vertically.
QSizeF dialogUnitScale(const QFont& font);

// Units times the scale, to the nearest pixel.
int unitsToPixels(double units, double pixelsPerUnit);

QSize dialogUnitsToPixels(const QFont& font, int horizontalUnits, int verticalUnits);

} // namespace morvane::framework
