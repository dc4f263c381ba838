#include "model/scaling.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace morvane::palvero {

namespace {

// The running extremes start at the largest single-precision value, and a
// spread within single-precision epsilon counts as no spread at all.
constexpr double LargestFloat = 3.4028234663852886e+38;
constexpr double SpreadThreshold = 1.1920928955078125e-07;

} // namespace

void scaleFindActual(ScoreData& score)
{
    std::array<double, CNote::DimensionCount> minimum;
    std::array<double, CNote::DimensionCount> maximum;
    minimum.fill(LargestFloat);
    maximum.fill(-LargestFloat);
    const auto include = [&](const double* values) {
        for (std::size_t d = 0; d < CNote::DimensionCount; ++d) {
            if (values[d] <= minimum[d])
                minimum[d] = values[d];
            if (maximum[d] <= values[d])
                maximum[d] = values[d];
        }
    };
    // Read through a constant list, so that the notes count as unchanged.
    // This loop runs over every note on every paint that follows a change.
    for (const CNote& note : std::as_const(score.notes)) {
        const std::span<const double> fields = note.pFields();
        if (fields.size() >= CNote::DimensionCount) {
            include(fields.data());
        } else {
            std::array<double, CNote::DimensionCount> values{};
            std::copy(fields.begin(), fields.end(), values.begin());
            include(values.data());
        }
    }
    for (std::size_t d = 0; d < CNote::DimensionCount; ++d) {
        score.actualMinimum.setPField(static_cast<std::int64_t>(d), minimum[d]);
        score.actualRange.setPField(static_cast<std::int64_t>(d), maximum[d] - minimum[d]);
    }
}

void scaleActualToTarget(ScoreData& score)
{
    scaleFindActual(score);
    std::array<double, CNote::DimensionCount> ratio;
    std::array<double, CNote::DimensionCount> actualMinimum;
    std::array<double, CNote::DimensionCount> targetMinimum;
    for (std::size_t d = 0; d < CNote::DimensionCount; ++d) {
        const auto index = static_cast<std::int64_t>(d);
        const double actualRange = score.actualRange.pField(index);
        ratio[d] = std::fabs(actualRange) > SpreadThreshold
                       ? score.targetRange.pField(index) / actualRange
                       : 1.0;
        actualMinimum[d] = score.actualMinimum.pField(index);
        targetMinimum[d] = score.targetMinimum.pField(index);
    }
    for (CNote& note : score.notes) {
        if (note.pFieldCount() < CNote::DimensionCount)
            note.resizePFields(CNote::DimensionCount);
        const std::span<double> fields = note.pFields();
        for (std::size_t d = 0; d < CNote::DimensionCount; ++d)
            fields[d] = (fields[d] - actualMinimum[d]) * ratio[d] + targetMinimum[d];
    }
    scaleFindActual(score);
}

void scaleTargetToActual(ScoreData& score)
{
    score.targetMinimum = score.actualMinimum;
    score.targetRange = score.actualRange;
}

ScaleValues scaleValues(const CNote& minimum, const CNote& range)
{
    ScaleValues values;
    for (std::size_t d = 0; d < CNote::DimensionCount; ++d) {
        values[d] = minimum.pField(static_cast<std::int64_t>(d));
        values[d + CNote::DimensionCount] = range.pField(static_cast<std::int64_t>(d));
    }
    return values;
}

void setScaleValues(CNote& minimum, CNote& range, const ScaleValues& values)
{
    for (std::size_t d = 0; d < CNote::DimensionCount; ++d) {
        minimum.setPField(static_cast<std::int64_t>(d), values[d]);
        range.setPField(static_cast<std::int64_t>(d), values[d + CNote::DimensionCount]);
    }
}

} // namespace morvane::palvero
