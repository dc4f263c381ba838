/*
 * Decides whether an adsyn render falls within the limits checked here and finds the boundary
 * values for those limits. adsynDataMoves and adsynNoteSounds are the two tests, and adsynLimitMet
 * applies them after the partial and point counts. The boundary searches first estimate the edge
 * in closed form and then move one step, re-checking with the same test, so the value they return
 * agrees with that test. AdsynLoudness takes partials one at a time and sums their magnitudes over
 * each pair of neighbouring points; fittingFactor then gives the scale that keeps those sums, and
 * the loudest single word, within their limits.
 */
#include "framework/adsyn_limits.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace morvane::framework {

namespace {

// adsyn's place in the data counts 1/1024 ms.
constexpr double StepsPerMillisecond = 1024.0;
// The number of samples a note must cover to count as sounding.
constexpr double FewestSamples = 2.0;

} // namespace

bool adsynDataMoves(double dataMilliseconds, double durationSeconds, double controlRate)
{
    // The orchestra's speed factor, computed as Csound computes it.
    const double speed = dataMilliseconds / 1000.0 / durationSeconds;
    // For example, 1 ms of data over 1 s at a control rate of 4410 gives a speed of 0.001, and
    // 0.001 × 1024000 / 4410 ≈ 0.23, so the data does not move.
    return speed * (StepsPerMillisecond * 1000.0) / controlRate >= 1.0;
}

bool adsynNoteSounds(double durationSeconds, const AdsynRates& rates)
{
    // trunc(x + 0.5) rounds the number of control periods to the nearest whole one; at 44100 Hz
    // and 4410 Hz each period covers 10 samples.
    const double periods = std::trunc(durationSeconds * rates.controlRate + 0.5);
    return periods * (rates.sampleRate / rates.controlRate) >= FewestSamples;
}

AdsynLimit adsynLimitMet(const AdsynRender& render)
{
    // The checks run in a fixed order, so when several fail the first of them is reported.
    if (render.partialCount > AdsynMostPartials)
        return AdsynLimit::TooManyPartials;
    if (render.pointCount < AdsynFewestPoints)
        return AdsynLimit::TooFewPoints;
    if (!adsynNoteSounds(render.durationSeconds, render.rates))
        return AdsynLimit::TooShort;
    if (!adsynDataMoves(render.dataMilliseconds, render.durationSeconds, render.rates.controlRate))
        return AdsynLimit::TooSlow;
    return AdsynLimit::None;
}

double adsynLongestMovingDuration(double dataMilliseconds, double controlRate)
{
    // Solving adsynDataMoves for the duration gives the edge dataMilliseconds × 1024 /
    // controlRate: 4410 ms of data at 4410 Hz moves for up to 1024 s.
    const double edge = dataMilliseconds * StepsPerMillisecond / controlRate;
    // This also turns NaN and non-positive edges into 0.
    if (!(edge > 0.0 && edge < 1e12))
        return 0.0;
    // The edge computed here may differ from Csound's comparison in its last
    // bit: one hundredth either way settles it.
    double hundredths = std::floor(edge * 100.0);
    const auto moves = [&](double h) {
        // A zero duration is excluded because adsynDataMoves divides by the duration.
        return h > 0.0 && adsynDataMoves(dataMilliseconds, h / 100.0, controlRate);
    };
    // If the floored edge fails, step down one hundredth; if the next hundredth also moves, step
    // up, which gives the longest moving multiple of 0.01 s.
    if (!moves(hundredths))
        hundredths -= 1.0;
    else if (moves(hundredths + 1.0))
        hundredths += 1.0;
    // Never negative, even when the step down passes zero.
    return std::max(hundredths, 0.0) / 100.0;
}

std::int64_t adsynFewestMovingPoints(double millisecondsPerPoint, double durationSeconds,
                                     double controlRate)
{
    // Solving adsynDataMoves for the count gives n ≥ duration × kr / (ms per point × 1024): 1 s at
    // 4410 Hz with 1 ms per point gives ceil(4.31) = 5.
    const double estimate =
        std::ceil(durationSeconds * controlRate / (millisecondsPerPoint * StepsPerMillisecond));
    // Estimates too large to count, and NaN, return the largest int64.
    if (!(estimate < 1e15))
        return std::numeric_limits<std::int64_t>::max();
    auto points = std::max<std::int64_t>(AdsynFewestPoints, static_cast<std::int64_t>(estimate));
    const auto moves = [&](std::int64_t n) {
        return adsynDataMoves(static_cast<double>(n) * millisecondsPerPoint, durationSeconds,
                              controlRate);
    };
    // One step either way, re-checked with adsynDataMoves itself, settles rounding error in the
    // estimate.
    if (points > AdsynFewestPoints && moves(points - 1))
        --points;
    else if (!moves(points))
        ++points;
    return points;
}

double adsynShortestSoundingDuration(const AdsynRates& rates)
{
    // At 44100 Hz and 4410 Hz one period already gives 10 samples, so periods is 1; (1 − 0.5) /
    // 4410 s rounds up to 114 millionths, and 113 would round down to 0 periods.
    const double periods = std::ceil(FewestSamples / (rates.sampleRate / rates.controlRate));
    // Csound rounds p3 * kr to whole periods: half a period less still counts.
    double millionths = std::ceil((periods - 0.5) / rates.controlRate * 1e6);
    // The one-millionth correction makes the result the shortest millionth that adsynNoteSounds
    // accepts.
    if (!adsynNoteSounds(millionths / 1e6, rates))
        millionths += 1.0;
    else if (adsynNoteSounds((millionths - 1.0) / 1e6, rates))
        millionths -= 1.0;
    return millionths / 1e6;
}

namespace {

double playedMagnitude(double amplitude)
{
    // A NaN amplitude counts as silence, and the sign is dropped.
    return std::isnan(amplitude) ? 0.0 : std::fabs(amplitude);
}

} // namespace

AdsynLoudness::AdsynLoudness(std::size_t pointCount)
    : m_pointCount(pointCount), m_neighbourSums(pointCount > 1 ? pointCount - 1 : pointCount, 0.0)
{
}

void AdsynLoudness::addPartial(const std::function<double(std::size_t point)>& amplitudeAt)
{
    // Counted even when there are no points, because fittingFactor's rounding allowance grows with
    // the number of partials.
    ++m_partialCount;
    if (m_pointCount == 0)
        return;
    double previous = playedMagnitude(amplitudeAt(0));
    m_loudestWord = std::max(m_loudestWord, previous);
    if (m_pointCount == 1) {
        m_neighbourSums[0] += previous;
        return;
    }
    for (std::size_t point = 1; point < m_pointCount; ++point) {
        const double current = playedMagnitude(amplitudeAt(point));
        m_loudestWord = std::max(m_loudestWord, current);
        // Each gap gains the larger of its two magnitudes: amplitudes 0.2, 0.5 and 0.1 add 0.5 to
        // gap 0 and 0.5 to gap 1.
        m_neighbourSums[point - 1] += std::max(previous, current);
        previous = current;
    }
}

double AdsynLoudness::fittingFactor(double wordRounding) const
{
    double factor = 1.0;
    // Each partial's rounding is reserved out of AdsynLoudestWordSum, and the room left cannot go
    // below zero.
    const double room =
        std::max(AdsynLoudestWordSum - wordRounding * static_cast<double>(m_partialCount), 0.0);
    const double loudestSum =
        m_neighbourSums.empty() ? 0.0
                                : *std::max_element(m_neighbourSums.begin(), m_neighbourSums.end());
    // If the room is 1000 and the loudest gap sums to 2000, the factor becomes 0.5; with no room
    // at all it becomes 0.
    if (loudestSum > room)
        factor = room / loudestSum;
    // The single-word limit is checked after the sum limit and can only lower the factor further,
    // so the result meets both.
    if (m_loudestWord * factor > AdsynLoudestWord)
        factor = AdsynLoudestWord / m_loudestWord;
    return factor;
}

} // namespace morvane::framework
