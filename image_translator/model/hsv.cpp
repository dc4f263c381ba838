/*
 * Converts red, green and blue to the hexcone model's hue, saturation and value, choosing the
 * hue's sector by the largest component.
 */
#include "hsv.h"

#include <algorithm>

namespace morvane::glimvarn {

Hsv rgbToHsv(double red, double green, double blue)
{
    const double max = std::max({red, green, blue});
    const double min = std::min({red, green, blue});
    Hsv hsv;
    hsv.value = max;
    hsv.saturation = max != 0.0 ? (max - min) / max : 0.0;
    // Greys and black return here with hue 0, which also keeps the spread below from being zero.
    if (hsv.saturation == 0.0)
        return hsv;

    // How far each component lies below the largest, as a share of the spread.
    const double spread = max - min;
    const double redShare = (max - red) / spread;
    const double greenShare = (max - green) / spread;
    const double blueShare = (max - blue) / spread;
    double sector;
    if (max == red)
        sector = blueShare - greenShare;
    else if (max == green)
        sector = 2.0 + redShare - blueShare;
    else
        sector = 4.0 + greenShare - redShare;
    hsv.hue = sector * 60.0;
    // Example: red 255, green 0, blue 128 give shares 1 and 0.498, sector 0.498 - 1 = -0.502, hue
    // -30.1 + 360 = 329.9.
    if (hsv.hue < 0.0)
        hsv.hue += 360.0;
    return hsv;
}

Hsv colorrefToHsv(std::uint32_t colour)
{
    return rgbToHsv(static_cast<double>(colour & 0xFF), static_cast<double>((colour >> 8) & 0xFF),
                    static_cast<double>((colour >> 16) & 0xFF));
}

} // namespace morvane::glimvarn
