#pragma once

#include "midi/midi_event.h"

#include <cstdint>
#include <span>
#include <vector>

namespace morvane::palvero {

// Appends a track chunk: "MTrk", its length, the events that
// appendEvents(out) appends, and one end-of-track event.
template <class AppendEvents> void appendTrackChunk(MidiBytes& out, AppendEvents appendEvents)
{
    out.insert(out.end(), {'M', 'T', 'r', 'k', 0, 0, 0, 0});
    const std::size_t lengthAt = out.size() - 4;
    appendEvents(out);
    encodeEvent(0, {midi_status::Meta, meta_type::EndOfTrack, {}}, out);
    const auto length = static_cast<std::uint32_t>(out.size() - lengthAt - 4);
    for (std::size_t i = 0; i < 4; ++i)
        out[lengthAt + i] = static_cast<std::uint8_t>(length >> (24 - 8 * i));
}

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
