/*
 * Converts tick positions to seconds and back through a list of linear segments, each holding a
 * start tick, its time and its rates in both directions. The constructor seeds one segment at tick
 * 0. Each change appends a segment, or retunes the last one when it starts at no later tick.
 * Lookups binary-search the segments by tick or by seconds. Under an SMPTE division the rates come
 * from the frame rate, and every change is ignored.
 */
#include "midi/tempo_map.h"

#include <algorithm>
#include <cmath>

namespace morvane::palvero {

namespace {

constexpr std::int16_t FallbackDivision = 96;
constexpr double TickTolerance = 1e-6;

bool isFrameDivision(std::int16_t division)
{
    return division < 0;
}

// The frames per second of an SMPTE division: its high byte, negated.
int framesPerSecond(std::int16_t division)
{
    // For example, 0xE728 has the high byte 0xE7, which is -25 as int8, so 25 frames per second.
    return -static_cast<std::int8_t>(static_cast<std::uint16_t>(division) >> 8);
}

int ticksPerFrame(std::int16_t division)
{
    // For 0xE728 the low byte 0x28 gives 40 ticks per frame, so 25 × 40 = 1000 ticks per second.
    return static_cast<std::uint16_t>(division) & 0xFF;
}

double ticksPerSecond(std::int16_t division, std::uint32_t microsecondsPerQuarter)
{
    division = usableDivision(division);
    if (isFrameDivision(division))
        return static_cast<double>(framesPerSecond(division) * ticksPerFrame(division));
    // A tempo of 0 microseconds is taken as 1. For example, a division of 384 at 500000
    // microseconds gives 768 ticks per second.
    return division * 1000000.0 / std::max<std::uint32_t>(microsecondsPerQuarter, 1);
}

} // namespace

std::int16_t usableDivision(std::int16_t division)
{
    // The frame test runs before the ticks-per-frame test, because only a negative division has
    // SMPTE bytes.
    if (division == 0 || (isFrameDivision(division) && ticksPerFrame(division) == 0))
        return FallbackDivision;
    return division;
}

double secondsPerTick(std::int16_t division, std::uint32_t microsecondsPerQuarter)
{
    division = usableDivision(division);
    if (isFrameDivision(division))
        return 1.0 / (framesPerSecond(division) * ticksPerFrame(division));
    // For example, 500000 microseconds at 384 ticks gives about 0.0013 seconds per tick.
    return microsecondsPerQuarter * 0.000001 / division;
}

TempoMap::TempoMap(std::int16_t division, std::uint32_t microsecondsPerQuarter)
    : m_division(division), m_fixedByFrames(isFrameDivision(usableDivision(division)))
{
    // m_segments is never empty, and add(), secondsAt() and tickAt() rely on that.
    m_segments.push_back(segmentFrom(0.0, 0.0, microsecondsPerQuarter));
}

TempoMap TempoMap::withChanges(std::int16_t division, std::uint32_t microsecondsPerQuarter,
                               std::vector<TempoChange> changes)
{
    // A stable sort keeps the given order of changes at one tick, so through add() the last of
    // them sets the rates.
    std::stable_sort(changes.begin(), changes.end(),
                     [](const TempoChange& a, const TempoChange& b) { return a.tick < b.tick; });
    TempoMap map(division, microsecondsPerQuarter);
    for (const TempoChange& change : changes)
        map.changeAtTick(change.tick, change.microsecondsPerQuarter);
    return map;
}

TempoMap::Segment TempoMap::segmentFrom(double tick, double seconds,
                                        std::uint32_t microsecondsPerQuarter) const
{
    return {tick, seconds, secondsPerTick(m_division, microsecondsPerQuarter),
            ticksPerSecond(m_division, microsecondsPerQuarter)};
}

void TempoMap::add(const Segment& segment)
{
    Segment& last = m_segments.back();
    // A segment starting at or before the last one's tick overwrites the last one's rates and
    // keeps its start tick and time.
    if (segment.tick > last.tick) {
        m_segments.push_back(segment);
        return;
    }
    last.secondsPerTick = segment.secondsPerTick;
    last.ticksPerSecond = segment.ticksPerSecond;
}

void TempoMap::changeAtTick(std::int64_t tick, std::uint32_t microsecondsPerQuarter)
{
    if (m_fixedByFrames)
        return;
    // secondsAt() uses the segments so far, so the new tempo starts at the time the old tempo
    // reaches this tick.
    add(segmentFrom(static_cast<double>(tick), secondsAt(tick), microsecondsPerQuarter));
}

void TempoMap::changeAtSeconds(double seconds, std::uint32_t microsecondsPerQuarter)
{
    if (m_fixedByFrames || std::isnan(seconds))
        return;
    const Segment& last = m_segments.back();
    // A time before the last segment is moved to its start. The tick follows from the last
    // segment's rate, so a change at 1.5 s after a segment at 0 s running at 768 ticks/s starts at
    // tick 1152. The tick may be fractional.
    const double at = std::max(seconds, last.seconds);
    const double tick = last.tick + (at - last.seconds) * last.ticksPerSecond;
    add(segmentFrom(tick, at, microsecondsPerQuarter));
}

double TempoMap::secondsAt(std::int64_t tick) const
{
    const auto position = static_cast<double>(tick);
    const auto after =
        std::upper_bound(m_segments.begin() + 1, m_segments.end(), position,
                         [](double value, const Segment& segment) { return value < segment.tick; });
    const Segment& segment = *(after - 1);
    return segment.seconds + (position - segment.tick) * segment.secondsPerTick;
}

std::int64_t TempoMap::tickAt(double seconds) const
{
    // Written as !(seconds > 0.0) so that NaN, negative times and zero all give 0.
    if (!(seconds > 0.0))
        return 0;
    const auto after = std::upper_bound(
        m_segments.begin() + 1, m_segments.end(), seconds,
        [](double value, const Segment& segment) { return value < segment.seconds; });
    const Segment& segment = *(after - 1);
    // For example, 1 s at 768 ticks/s that computes as 767.9999999 becomes 768 rather than 767.
    const double tick = std::trunc(
        segment.tick + (seconds - segment.seconds) * segment.ticksPerSecond + TickTolerance);
    return static_cast<std::int64_t>(std::clamp(tick, 0.0, static_cast<double>(MaxTick)));
}

} // namespace morvane::palvero
