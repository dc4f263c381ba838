// The tempo of a MIDI file over time: converts tick positions into seconds
// and back, following every tempo change from its own position on.
#pragma once

#include <cstdint>
#include <vector>

namespace morvane::palvero {

// A division that says nothing usable (0, or SMPTE frames of 0 ticks) is
// taken as 96 ticks per quarter note.
std::int16_t usableDivision(std::int16_t division);

// The seconds one tick lasts: the frame rate and ticks per frame of an SMPTE
// division (top bit set), else the tempo's microseconds per quarter note over
// the ticks per quarter note.
double secondsPerTick(std::int16_t division, std::uint32_t microsecondsPerQuarter);

// A change of tempo at a tick position.
struct TempoChange
{
    std::int64_t tick;
    std::uint32_t microsecondsPerQuarter;
};

class TempoMap
{
public:
    // The largest tick position written, so that every delta fits the four
    // bytes of a variable-length quantity.
    static constexpr std::int64_t MaxTick = 0x0FFFFFFF;

    // A map with one tempo from the start. Under an SMPTE division the tempo,
    // and every change, has no effect.
    TempoMap(std::int16_t division, std::uint32_t microsecondsPerQuarter);
    // A map with a tempo from the start and changes at tick positions, in
    // any order; changes at one position count in the order given.
    static TempoMap withChanges(std::int16_t division, std::uint32_t microsecondsPerQuarter,
                                std::vector<TempoChange> changes);

    // Changes the tempo at a tick position or at a time in seconds; changes
    // must come in ascending order. A change at the position of the one
    // before it replaces that one.
    void changeAtTick(std::int64_t tick, std::uint32_t microsecondsPerQuarter);
    void changeAtSeconds(double seconds, std::uint32_t microsecondsPerQuarter);

    double secondsAt(std::int64_t tick) const;
    // The tick position of a time, truncated, allowing a millionth of a tick
    // so that a position read as seconds and written again keeps its tick;
    // times before the start, and NaN, give 0, times past the largest
    // position give MaxTick.
    std::int64_t tickAt(double seconds) const;

private:
    struct Segment
    {
        double tick;
        double seconds;
        double secondsPerTick;
        double ticksPerSecond;
    };
    Segment segmentFrom(double tick, double seconds, std::uint32_t microsecondsPerQuarter) const;
    void add(const Segment& segment);

    std::int16_t m_division;
    bool m_fixedByFrames;
    std::vector<Segment> m_segments;
};

} // namespace morvane::palvero
