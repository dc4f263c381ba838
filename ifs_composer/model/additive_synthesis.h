// The additive-synthesis texts and data of a rendered grid: the analysis
// data that Csound's adsyn opcode reads (16-bit little-endian words: per
// partial an amplitude track, -1 then time and amplitude pairs then 32767,
// and a frequency track, -2 then time and frequency pairs then 32767), and
// the orchestra and score that play it.
#pragma once

#include "framework/adsyn_limits.h"

#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace morvane::vesk {

// Milliseconds of analysis data per time step.
inline constexpr std::int32_t kMillisecondsPerTimeStep = 5;

// The partials' frequencies in hertz, the lowest first: from 20 Hz up on a
// logarithmic scale of pitchStepCount steps that ends just below 20000 Hz,
// each rounded half to even. The exponent is summed up step by step, so
// neighbouring low partials may share a frequency.
std::vector<std::int16_t> partialFrequencies(std::int32_t pitchStepCount);

// The most time steps whose times, 5 ms apart, fit a 16-bit word.
inline constexpr std::int32_t kMaximumTimeStepCount = 32767 / kMillisecondsPerTimeStep;

// Throws a RuntimeError that says the count is too large to render and
// names the limit, for a count above kMaximumTimeStepCount.
void requireRenderableTimeStepCount(std::int64_t timeStepCount);

// Appends the two tracks of one partial: amplitudes[j] · amplitudeFactor
// (rounded half to even, held to the 16-bit range) at 5·(j + 1) ms, and
// the frequency at the same times. More amplitudes than
// kMaximumTimeStepCount fail as requireRenderableTimeStepCount does, before
// anything is appended.
void appendPartial(std::vector<std::int16_t>& words, std::span<const float> amplitudes,
                   double amplitudeFactor, std::int16_t frequency);

// The amplitude factor of a partial, so that a grid normalised to 32767
// gives amplitudes falling with frequency as 1/f.
double amplitudeFactor(std::int16_t frequency);

// The amplitude factor of each partial of the grid, whose cells lie pitch
// step by pitch step, each from time step 1 to timeStepCount: the
// amplitudeFactor of its frequency, all lowered alike where the weighted
// grid would play louder than Csound's additive synthesis plays without
// clipping, or pass what a word holds.
std::vector<double> partialAmplitudeFactors(std::span<const std::int16_t> frequencies,
                                            std::span<const float> cells,
                                            std::int32_t timeStepCount);

// The words as little-endian bytes.
std::string littleEndianBytes(std::span<const std::int16_t> words);

// The sample and control rates that the orchestra sets.
inline constexpr framework::AdsynRates kOrchestraRates{.sampleRate = 44100.0,
                                                       .controlRate = 44100.0};

// The orchestra that plays the analysis data in hetroFilename, stretched
// from its timeStepCount · 5 ms to the score note's length; lines end with a
// line feed alone.
std::string additiveOrchestraText(std::int32_t timeStepCount, const std::string& hetroFilename);

// The one-note score "i 1. 0.  240 8.0 80.0" of a piece of durationSeconds.
std::string additiveScoreText(double durationSeconds);

} // namespace morvane::vesk
