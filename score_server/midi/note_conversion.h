// How a note's fields become a MIDI note's channel, key and velocity, and
// back.
#pragma once

#include <cstdint>
#include <optional>

namespace morvane::palvero {

// The channel of an instrument number: instrument 1 plays on channel 0, and
// instruments past 16 fold onto the sixteen channels (17 onto 0 again).
// Nothing for an instrument below 1 or one that is not a number.
std::optional<std::uint8_t> channelOfInstrument(double instrument);

// The key of a pitch in octaves, middle C (8.0) being key 60: the semitone
// truncated, allowing a millionth of a semitone so that a key read back from
// a file keeps its number; held to 0..127.
std::uint8_t keyOfOctave(double octave);
double octaveOfKey(std::uint8_t key);

// The velocity of a loudness in decibels, 96 dB giving 126; held to 1..127,
// since a note-on of velocity 0 is read as a note-off and the note would be
// lost.
std::uint8_t velocityOfDecibels(double decibels);
double decibelsOfVelocity(std::uint8_t velocity);

// A note of the score as a MIDI file holds it: a note-on and a note-off on
// its instrument's channel, with its key and velocity.
struct MidiNote
{
    std::uint8_t channel;
    std::uint8_t key;
    std::uint8_t velocity;
    double onSeconds;
    double offSeconds;
};

// Nothing for a note that a MIDI file cannot hold: one of instrument below 1
// or with a field that is not a finite number. A negative length counts as 0.
std::optional<MidiNote> midiNoteOf(double instrument, double start, double length, double octave,
                                   double decibels);

} // namespace morvane::palvero
