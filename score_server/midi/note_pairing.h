// Pairs the note-ons of a track with the note-offs that end them.
#pragma once

#include "midi/midi_event.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

namespace morvane::palvero {

// A note as the score holds it.
struct PairedNote
{
    double instrument = 0.0;
    double start = 0.0;
    double length = 0.0;
    double octave = 0.0;
    double decibels = 0.0;
};

class NotePairing
{
public:
    // Takes the events of a track one by one, in list order, each with its
    // time. A note-on of velocity above 0 waits; a note-off (or a note-on of
    // velocity 0) ends the earliest waiting note-on of its channel and key
    // and gives the note. A note-off that ends nothing and every other event
    // give nothing.
    std::optional<PairedNote> take(const MidiMessage& message, double seconds);

    // Forgets the waiting note-ons, as at the end of a track.
    void clear();

private:
    struct Waiting
    {
        double start;
        std::uint8_t velocity;
    };
    // The note-ons of one channel and key in the order they came.
    struct Queue
    {
        std::vector<Waiting> notes;
        std::size_t first = 0;
        bool inUse = false;
    };

    // One queue for each channel and key, made on first use.
    std::vector<Queue> m_queues;
    std::vector<std::size_t> m_queuesInUse;
};

} // namespace morvane::palvero
