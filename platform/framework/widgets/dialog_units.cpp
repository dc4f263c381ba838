/*
 * Turns dialog units into pixels for a font: each horizontal unit is a quarter of the rounded
 * average letter width, each vertical unit an eighth of the font height, and each direction is
 * rounded to whole pixels on its own.
 */
#include "framework/widgets/dialog_units.h"

#include <QFont>
#include <QFontMetrics>
#include <cmath>

namespace morvane::framework {

namespace {

constexpr double HorizontalUnitsPerAverageWidth = 4.0;
constexpr double VerticalUnitsPerHeight = 8.0;

int averageLetterWidth(const QFontMetrics& metrics)
{
    static const QString letters =
        QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz");
    const auto count = static_cast<int>(letters.size());
    // Adding count / 2 before the integer division rounds to nearest: a total advance of 390 over
    // 52 letters gives (390 + 26) / 52 = 8, where plain division would give 7.
    return (metrics.horizontalAdvance(letters) + count / 2) / count;
}

} // namespace

QSizeF dialogUnitScale(const QFont& font)
{
    const QFontMetrics metrics(font);
    return {averageLetterWidth(metrics) / HorizontalUnitsPerAverageWidth,
            metrics.height() / VerticalUnitsPerHeight};
}

int unitsToPixels(double units, double pixelsPerUnit)
{
    return static_cast<int>(std::lround(units * pixelsPerUnit));
}

QSize dialogUnitsToPixels(const QFont& font, int horizontalUnits, int verticalUnits)
{
    const QSizeF scale = dialogUnitScale(font);
    return {unitsToPixels(horizontalUnits, scale.width()),
            unitsToPixels(verticalUnits, scale.height())};
}

} // namespace morvane::framework
