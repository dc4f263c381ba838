#include "framework/adsyn_speed.h"

#include <array>

namespace morvane::framework {

std::string adsynSteppedSpeedLines(std::string_view indent)
{
    // isteps is the steady speed in adsyn's steps a period. kstep is the
    // difference of the places, rounded down, at the end and the start of
    // this period; half a step more keeps adsyn's cut from losing one to
    // the rounding of the speed.
    static constexpr std::array Lines{
        std::string_view("; Move through the data in whole steps of 1/1024 ms that add up"),
        std::string_view("; to where the speed factor takes it at each control period."),
        std::string_view("isteps = ispeedfactor * 1024000 / kr"),
        std::string_view("kperiod init 0"),
        std::string_view("kstep = int((kperiod + 1) * isteps) - int(kperiod * isteps)"),
        std::string_view("kperiod = kperiod + 1"),
        std::string_view("kspeed = (kstep + 0.5) * kr / 1024000"),
    };
    std::string text;
    for (const std::string_view line : Lines) {
        text += indent;
        text += line;
        text += '\n';
    }
    return text;
}

} // namespace morvane::framework
