#pragma once

#include "midi/midi_event.h"

#include <cstdint>
#include <span>
#include <vector>

namespace morvane::palvero {

// One track of a MIDI file: its events in list order.
class CMidiTrack
{
public:
    std::vector<MidiEvent>& events() { return m_events; }
    const std::vector<MidiEvent>& events() const { return m_events; }
    bool isEmpty() const { return m_events.empty(); }

    // Orders the events by time; events of the same time keep their order,
    // so a note that starts and ends at once stays a note-on then a note-off.
    void sort();

    // Appends the track chunk: "MTrk", its length, the events that have a
    // message (their own end-of-track events left out), then one end-of-track
    // event.
    void write(MidiBytes& out) const;

    // The events of a track chunk's data, up to and including its first
    // end-of-track event. A chunk that is cut short or garbled keeps the
    // events read before the damage.
    static CMidiTrack read(std::span<const std::uint8_t> chunk);

private:
    std::vector<MidiEvent> m_events;
};

} // namespace morvane::palvero
