// Dialog templates measure in dialog units: a quarter of the font's average
// character width horizontally and an eighth of its height vertically, so a
// dialog keeps its proportions whatever the font.
#pragma once

#include <QSize>

class QFont;

namespace morvane::framework {

QSize dialogUnitsToPixels(const QFont& font, int horizontalUnits, int verticalUnits);

} // namespace morvane::framework
