#include "framework/widgets/dialog_units.h"

#include <QFont>
#include <QFontMetrics>

namespace morvane::framework {

QSize dialogUnitsToPixels(const QFont& font, int horizontalUnits, int verticalUnits)
{
    const QFontMetrics metrics(font);
    const int averageWidth = metrics.averageCharWidth();
    const int height = metrics.height();
    return {horizontalUnits * averageWidth / 4, verticalUnits * height / 8};
}

} // namespace morvane::framework
