// Colour conversion of the hexcone model.
#pragma once

#include <cstdint>

namespace morvane::glimvarn {

struct Hsv
{
    // Degrees in [0, 360); 0 for greys.
    double hue = 0.0;
    // [0, 1]; 0 for greys and black.
    double saturation = 0.0;
    // The largest of the three components.
    double value = 0.0;
};

// Red, green and blue intensities, usually 0 to 255.
Hsv rgbToHsv(double red, double green, double blue);

// A colour value with red in its lowest byte, green in the second and blue
// in the third.
Hsv colorrefToHsv(std::uint32_t colour);

} // namespace morvane::glimvarn
