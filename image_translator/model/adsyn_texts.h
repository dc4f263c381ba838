// The Csound orchestra, score and command line that render additive-synthesis
// data made from a bitmap.
#pragma once

#include "framework/adsyn_limits.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace morvane::glimvarn {

// The sample and control rates that the orchestra sets.
inline constexpr framework::AdsynRates OrchestraRates{.sampleRate = 44100.0,
                                                      .controlRate = 44100.0};

// One instrument that plays base + ".ads" with adsyn, its data of `columns`
// points `millisecondsPerColumn` apart stretched to the note's length.
// Lines end with a line feed alone.
std::string adsynOrchestraText(std::int32_t columns, double millisecondsPerColumn,
                               std::string_view base);

// One note of `duration` seconds at middle C and 80 dB, so that the
// orchestra plays the data at its own pitch and loudness.
std::string adsynScoreText(double duration);

// The note's length as Csound reads it from that score, which writes the
// duration with six decimals.
double adsynScoreDuration(double duration);

// Csound writing base + ".wav" (WAV, header rewritten, heartbeat) from
// base + ".orc" and base + ".sco".
std::vector<std::string> adsynCsoundCommand(const std::string& base);

} // namespace morvane::glimvarn
