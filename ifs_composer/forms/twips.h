// Window geometry given in twips (1440 to the inch), at 96 pixels to the
// inch in Qt's device-independent pixels.
#pragma once

namespace morvane::vesk {

constexpr int kTwipsPerPixel = 15;

constexpr int twips(int value)
{
    return (value + kTwipsPerPixel / 2) / kTwipsPerPixel;
}

} // namespace morvane::vesk
