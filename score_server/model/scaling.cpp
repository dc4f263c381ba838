#include "model/scaling.h"

#include "model/note_slices.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <span>
#include <utility>

namespace morvane::palvero {

namespace {

// The running extremes start at the largest single-precision value, and a
// spread within single-precision epsilon counts as no spread at all.
constexpr double LargestFloat = 3.4028234663852886e+38;
constexpr double SpreadThreshold = 1.1920928955078125e-07;

// The smallest and largest value of each dimension over some notes. A value
// is taken when it is at most the smallest (at least the largest) so far, so
// among equal values the last counts; a value that is not a number is never
// taken.
struct Extremes
{
    std::array<double, CNote::DimensionCount> minimum;
    std::array<double, CNote::DimensionCount> maximum;

    Extremes()
    {
        minimum.fill(LargestFloat);
        maximum.fill(-LargestFloat);
    }

    void include(const double* values)
    {
        for (std::size_t d = 0; d < CNote::DimensionCount; ++d) {
            if (values[d] <= minimum[d])
                minimum[d] = values[d];
            if (maximum[d] <= values[d])
                maximum[d] = values[d];
        }
    }

    void include(const CNote& note)
    {
        const std::span<const double> fields = note.pFields();
        if (fields.size() >= CNote::DimensionCount) {
            include(fields.data());
        } else {
            std::array<double, CNote::DimensionCount> values{};
            std::copy(fields.begin(), fields.end(), values.begin());
            include(values.data());
        }
    }

    // Takes in the extremes of notes that come after these, which gives what
    // one pass over all of them would give.
    void includeLater(const Extremes& later)
    {
        for (std::size_t d = 0; d < CNote::DimensionCount; ++d) {
            if (later.minimum[d] <= minimum[d])
                minimum[d] = later.minimum[d];
            if (maximum[d] <= later.maximum[d])
                maximum[d] = later.maximum[d];
        }
    }
};

Extremes extremesOf(const CNote* first, const CNote* last)
{
    Extremes extremes;
    for (const CNote* note = first; note != last; ++note)
        extremes.include(*note);
    return extremes;
}

Extremes extremesOf(const NoteList& notes)
{
    return passOverNotesInSlices<Extremes>(
        notes, [](const CNote* first, const CNote* last) { return extremesOf(first, last); },
        [](Extremes& earlier, const Extremes& later) { earlier.includeLater(later); });
}

} // namespace

void scaleFindActual(ScoreData& score)
{
    // Read through a constant list, so that the notes count as unchanged.
    // This runs over every note on every paint that follows a change.
    const Extremes extremes = extremesOf(std::as_const(score.notes));
    for (std::size_t d = 0; d < CNote::DimensionCount; ++d) {
        score.actualMinimum.setPField(static_cast<std::int64_t>(d), extremes.minimum[d]);
        score.actualRange.setPField(static_cast<std::int64_t>(d),
                                    extremes.maximum[d] - extremes.minimum[d]);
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
