// The VRML 1.0 scene of a score: each note a box in a space of time (x),
// pitch in octaves (y, stretched) and instrument number (z), over a wire
// grid of boxes ten seconds by one octave by one instrument.
#pragma once

#include "model/score_data.h"

#include <cstddef>
#include <string>

namespace morvane::palvero {

// The grid draws at most this many boxes, the first ones in time order.
inline constexpr std::size_t MaxGridBoxes = 100'000;

// The scene as its bytes go to disk (lines end in CR LF). The extent is the
// score's actual minimum and range as last computed: pitch is stretched so
// that the octave range shows half as long as the time range, a note's
// colour tells its instrument and its shininess its loudness within that
// extent. A range without extent stretches by 1 and colours by 0.
std::string vrmlScene(const ScoreData& score);

} // namespace morvane::palvero
