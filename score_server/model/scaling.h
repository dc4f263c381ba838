#pragma once

#include "model/score_data.h"

#include <array>

namespace morvane::palvero {

// Six minimums (instrument, start, length, octave, decibels, pan) and then
// the six ranges in the same order.
using ScaleValues = std::array<double, 2 * CNote::DimensionCount>;

// Computes the actual minimum and range of the six dimensions over the notes.
void scaleFindActual(ScoreData& score);
// Maps every note linearly from the actual into the target extent.
void scaleActualToTarget(ScoreData& score);
// The target extent becomes the actual extent as last computed.
void scaleTargetToActual(ScoreData& score);

ScaleValues scaleValues(const CNote& minimum, const CNote& range);
void setScaleValues(CNote& minimum, CNote& range, const ScaleValues& values);

} // namespace morvane::palvero
