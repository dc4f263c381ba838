// The speed at which an additive-synthesis orchestra has Csound's adsyn
// opcode move through its data.
//
// adsyn moves its place in the data by a whole number of 1/1024 ms every
// control period: the speed it is given times 1024000 / kr, cut. A speed
// that stays the same for the whole note loses the fraction every period,
// so the note ends before the data does (a step of 1.98 moves 1: half the
// data plays, at half the pace). adsyn reads its speed anew every period,
// though, so the orchestra can give it, period by period, the whole steps
// that take it to where the steady speed would have it, rounded down: the
// place then never lags by a whole step, and the last period brings it to
// the data's end.
#pragma once

#include <string>
#include <string_view>

namespace morvane::framework {

// The orchestra lines that set kspeed, adsyn's speed argument, every control
// period from the steady speed factor ispeedfactor: each line begun by
// indent and ended by a line feed. They go after ispeedfactor is set and
// before adsyn.
std::string adsynSteppedSpeedLines(std::string_view indent);

} // namespace morvane::framework
