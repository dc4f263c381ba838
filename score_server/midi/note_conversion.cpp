/*
 * Turns a score note's instrument, octave, loudness and times into a MIDI channel, key, velocity
 * and on and off seconds, and turns key and velocity back; values out of range are clamped, and
 * only midiNoteOf refuses a note.
 */
#include "midi/note_conversion.h"

#include <algorithm>
#include <cmath>

namespace morvane::palvero {

namespace {

constexpr int ChannelCount = 16;
constexpr double SemitonesPerOctave = 12.0;
// Octave 0 lies three octaves below key 0.
constexpr double KeyOfOctaveZero = -36.0;
constexpr double SemitoneTolerance = 1e-6;
// The double one unit in the last place below 127/96: 96 dB gives 126.
constexpr double VelocityPerDecibel = 1.3229166666666665;
// The double nearest 96/126: velocity 126 gives 96 dB back.
constexpr double DecibelsPerVelocity = 0.7619047619047619;
constexpr double OctavesPerKey = 0.08333333333333333;
constexpr double OctaveOfKeyZero = 3.0;

// NaN maps to the lowest value, and clamping before the cast keeps every result inside the target
// range.
std::uint8_t heldTo(double value, double lowest, double highest)
{
    if (std::isnan(value))
        return static_cast<std::uint8_t>(lowest);
    return static_cast<std::uint8_t>(std::clamp(value, lowest, highest));
}

} // namespace

std::optional<std::uint8_t> channelOfInstrument(double instrument)
{
    if (!(instrument >= 1.0) || !std::isfinite(instrument))
        return std::nullopt;
    // Example: instrument 17.9 truncates to 17, minus 1 gives 16, and fmod 16 gives channel 0.
    return static_cast<std::uint8_t>(std::fmod(std::trunc(instrument) - 1.0, ChannelCount));
}

std::uint8_t keyOfOctave(double octave)
{
    const double semitones = octave * SemitonesPerOctave;
    // Example: octave 8.0 gives 96 semitones; adding the tolerance and truncating keeps 96, and
    // subtracting 36 gives key 60. The tolerance takes the sign of the semitones, so a value a
    // hair short of a whole number on either side of zero still reaches it.
    const double key =
        std::trunc(semitones + std::copysign(SemitoneTolerance, semitones)) + KeyOfOctaveZero;
    return heldTo(key, 0.0, 127.0);
}

double octaveOfKey(std::uint8_t key)
{
    return key * OctavesPerKey + OctaveOfKeyZero;
}

std::uint8_t velocityOfDecibels(double decibels)
{
    // Example: 96 dB times the factor is just under 127, so truncation gives 126.
    return heldTo(std::trunc(decibels * VelocityPerDecibel), 1.0, 127.0);
}

double decibelsOfVelocity(std::uint8_t velocity)
{
    return velocity * DecibelsPerVelocity;
}

std::optional<MidiNote> midiNoteOf(double instrument, double start, double length, double octave,
                                   double decibels)
{
    const std::optional<std::uint8_t> channel = channelOfInstrument(instrument);
    if (!channel || !std::isfinite(start) || !std::isfinite(length) || !std::isfinite(octave) ||
        !std::isfinite(decibels))
        return std::nullopt;
    return MidiNote{*channel, keyOfOctave(octave), velocityOfDecibels(decibels), start,
                    start + std::max(length, 0.0)};
}

} // namespace morvane::palvero
