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
//   adsyn reads its speed anew every period, and a period that moves no
//   step while a partial's amplitude changes dies the same way, wherever
//   in the note it comes. So the orchestras' stepped speed (adsyn_speed.h),
//   which adds whole steps up to the place of the steady speed, moves the
//   data over the same lengths, and no longer: with it 2048 points of 5 ms
//   played whole in 237.77 s, and 237.78 s, a steady 0.99997 steps a
//   period, died at the first period that did not move.
//
// - Length. Csound plays p3 * kr control periods, rounded to the nearest
//   whole number, of ksmps samples each. adsyn's oscillators start at phase
//   0, so the first sample is always 0: a note of fewer than two samples is
//   silent, and one of zero or negative length writes none at all.
//
// - Loudness. adsyn plays an amplitude word a as a sine that peaks at a / 2
//   in 16-bit samples (at Csound's default 0dbfs, 32768), and adds the
//   partials up: two partials of 32767 at one frequency peak at 32767, full
//   scale. Between two points a partial's amplitude moves from the one
//   point's word to the other's, never past either, but in whole words per
//   sample that each partial works out afresh as it goes, so the partials
//   do not keep in step: 50 partials at one frequency whose words summed to
//   60000 at every point peaked at 30438 (1.5 % above 30000) in 2 s, and 3
//   such partials 7 % above. No render passed half the sum, over the
//   partials, of the larger of each one's words at the two points around
//   it, at speeds from 1100 samples per point to less than one. Nor did
//   one at the stepped speed, whose steps change from period to period
//   (1, 1.5, 3.7, 11.6 and 40.3 steps a period on average: 50 partials of
//   random words summing to 60000 at each point peaked at 33703 at 1 and
//   1.5 steps, as at the steady speed, and lower above, against a half-sum
//   of 49036).
//
// Nothing was found at the other ends: speeds up to 655300 (notes of a few
// samples) and tracks of 40000 points (times repeating) sound.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <vector>

namespace morvane::framework {

inline constexpr std::int32_t AdsynMostPartials = 50;
inline constexpr std::int32_t AdsynFewestPoints = 2;
// The largest amplitude word.
inline constexpr double AdsynLoudestWord = 32767.0;
// The largest sum of amplitude words that adsyn plays below full scale:
// its samples stay within -32766..32766.
inline constexpr double AdsynLoudestWordSum = 65532.0;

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

// How loud adsyn plays partials whose amplitude tracks share the times of
// their points, gathered partial by partial, and the factor that keeps
// them within 16 bits and below full scale.
class AdsynLoudness
{
public:
    explicit AdsynLoudness(std::size_t pointCount);

    // Adds a partial whose amplitude word, before rounding, is
    // amplitudeAt(j) at point j; a negative amplitude plays as loud as its
    // magnitude, and one that is not a number as 0.
    void addPartial(const std::function<double(std::size_t point)>& amplitudeAt);

    // The factor, at most 1, by which every amplitude is to be multiplied
    // so that no word passes AdsynLoudestWord and no two neighbouring
    // points play louder than AdsynLoudestWordSum, although each word may
    // then still round up by wordRounding (0.5 for words rounded to the
    // nearest, 0 for truncated ones).
    double fittingFactor(double wordRounding) const;

private:
    std::size_t m_pointCount;
    // For each point but the last, the sum over the partials of the larger
    // magnitude at that point and the next; one point has a sum of its own.
    std::vector<double> m_neighbourSums;
    double m_loudestWord = 0.0;
    std::int64_t m_partialCount = 0;
};

} // namespace morvane::framework
