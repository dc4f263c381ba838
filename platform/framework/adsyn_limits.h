// What Csound's additive synthesis (its adsyn opcode) can play, so that a
// render it cannot play is refused before Csound starts. Found with
// Debian's Csound 6.18 on data written by both of our writers (one record,
// an amplitude track and a frequency track, per partial):
//
// - Partials. adsyn reads the whole data file when the note starts and ends
//   the performance with "partial count exceeds MAXPTLS" past 50 partials.
//   It counts the tracks in the file whatever they hold: a 51st record of
//   zero amplitudes, or a 51st amplitude track alone, is refused as well.
//
// - Points. A track of one point never sounds, at any speed.
//
// - Speed. adsyn keeps its place in the data in steps of 1/1024 ms and moves
//   it every control period by speed * 1024000 / kr of those steps, cut to a
//   whole number. Below one step the place never moves: the note holds the
//   first point's amplitudes throughout (silence when they are 0), and a
//   partial whose amplitude changes before its second point makes Csound
//   divide by the zero step and die of a floating point exception. Our
//   orchestras compute speed = ((points * ms per point) / 1000) / p3, so
//   the data moves while p3 <= points * ms per point * 1024 / kr. Bisecting
//   p3 down to its last bit put the edge exactly where this comparison in
//   doubles puts it, at kr 44100, 22050 (ksmps 2) and 4410 (ksmps 10), for 2
//   to 2068 points of 5 and 10 ms; a rising ramp showed the cut step (speed
//   0.5 at kr 44100 moves 11 steps a period, not 11.6).
//
// - Length. Csound plays p3 * kr control periods, rounded to the nearest
//   whole number, of ksmps samples each. adsyn's oscillators start at phase
//   0, so the first sample is always 0: a note of fewer than two samples is
//   silent, and one of zero or negative length writes none at all.
//
// Nothing was found at the other ends: speeds up to 655300 (notes of a few
// samples) and tracks of 40000 points (times repeating) sound.
#pragma once

#include <cstdint>

namespace morvane::framework {

inline constexpr std::int32_t AdsynMostPartials = 50;
inline constexpr std::int32_t AdsynFewestPoints = 2;

// The "sr" and "kr" lines of an orchestra.
struct AdsynRates
{
    double sampleRate = 0.0;
    double controlRate = 0.0;
};

// An additive render as Csound reads it.
struct AdsynRender
{
    // Partials in the data file, and points in each of their tracks.
    std::int64_t partialCount = 0;
    std::int64_t pointCount = 0;
    // What the orchestra multiplies into its speed factor: the number of
    // points times the milliseconds from one point to the next.
    double dataMilliseconds = 0.0;
    // The note's length (p3) as Csound reads it from the score.
    double durationSeconds = 0.0;
    AdsynRates rates;
};

enum class AdsynLimit
{
    None,
    TooManyPartials,
    TooFewPoints,
    TooShort,
    TooSlow,
};

// The first limit, in the order above, that keeps the render from sounding.
AdsynLimit adsynLimitMet(const AdsynRender& render);

// Whether the data moves during a note of durationSeconds.
bool adsynDataMoves(double dataMilliseconds, double durationSeconds, double controlRate);

// Whether a note of durationSeconds lasts two samples or more.
bool adsynNoteSounds(double durationSeconds, const AdsynRates& rates);

// The longest duration, in whole hundredths of a second, during which the
// data moves; 0 when there is none.
double adsynLongestMovingDuration(double dataMilliseconds, double controlRate);

// The fewest points, millisecondsPerPoint apart, that move during a note of
// durationSeconds (as the orchestras count the data: points * ms per point).
std::int64_t adsynFewestMovingPoints(double millisecondsPerPoint, double durationSeconds,
                                     double controlRate);

// The shortest duration, in whole millionths of a second, that sounds.
double adsynShortestSoundingDuration(const AdsynRates& rates);

} // namespace morvane::framework
