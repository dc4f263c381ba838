#include "ifs_composer/forms/twips.h"

#include <QFontMetrics>
#include <algorithm>
#include <cmath>

namespace morvane::vesk {

namespace {

constexpr double kTwipsPerPixel = 15.0;
constexpr double kDesignCharacterWidth = 6.0;
constexpr double kDesignCharacterHeight = 13.0;

int scaled(int twips, double fontGrowth)
{
    return static_cast<int>(std::lround(twips / kTwipsPerPixel * std::max(1.0, fontGrowth)));
}

} // namespace

// The average character width as dialog layouts measure it: over both
// alphabets, rounded.
double averageCharacterWidth(const QFont& font)
{
    static const QString alphabets =
        QStringLiteral("abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ");
    const auto letters = static_cast<int>(alphabets.size());
    return (QFontMetrics(font).horizontalAdvance(alphabets) + letters / 2) / letters;
}

int twipsToPixelsX(const QFont& font, int twips)
{
    return scaled(twips, averageCharacterWidth(font) / kDesignCharacterWidth);
}

int twipsToPixelsY(const QFont& font, int twips)
{
    return scaled(twips, QFontMetrics(font).height() / kDesignCharacterHeight);
}

QRect twipsToPixels(const QFont& font, const QRect& twips)
{
    return QRect(twipsToPixelsX(font, twips.x()), twipsToPixelsY(font, twips.y()),
                 twipsToPixelsX(font, twips.width()), twipsToPixelsY(font, twips.height()));
}

} // namespace morvane::vesk
