#include "ifs_composer/forms/twips.h"

#include "framework/widgets/dialog_units.h"

#include <algorithm>

namespace morvane::vesk {

namespace {

constexpr double kTwipsPerPixel = 15.0;
constexpr double kDesignCharacterWidth = 6.0;
constexpr double kDesignCharacterHeight = 13.0;
// Dialog units are a quarter of the average character width and an eighth
// of the font's height.
constexpr double kDialogUnitsPerCharacterWidth = 4.0;
constexpr double kDialogUnitsPerHeight = 8.0;

} // namespace

QSizeF twipScale(const QFont& font)
{
    const QSizeF dialogUnit = framework::dialogUnitScale(font);
    const double widthGrowth =
        dialogUnit.width() * kDialogUnitsPerCharacterWidth / kDesignCharacterWidth;
    const double heightGrowth =
        dialogUnit.height() * kDialogUnitsPerHeight / kDesignCharacterHeight;
    return {std::max(1.0, widthGrowth) / kTwipsPerPixel,
            std::max(1.0, heightGrowth) / kTwipsPerPixel};
}

int twipsToPixelsX(const QFont& font, int twips)
{
    return framework::unitsToPixels(twips, twipScale(font).width());
}

} // namespace morvane::vesk
