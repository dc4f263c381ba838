/*
 * Keeps a track's events as a list: read fills it from a chunk's messages with their delta ticks,
 * sort orders it by seconds, and write encodes it back as a chunk.
 */
#include "midi/midi_track.h"

#include <algorithm>

namespace morvane::palvero {

void CMidiTrack::sort()
{
    std::stable_sort(m_events.begin(), m_events.end(), [](const MidiEvent& a, const MidiEvent& b) {
        return a.timeSeconds < b.timeSeconds;
    });
}

void CMidiTrack::write(MidiBytes& out) const
{
    // Stored end-of-track events are skipped because appendTrackChunk always closes the chunk with
    // its own.
    appendTrackChunk(out, [this](MidiBytes& bytes) {
        for (const MidiEvent& event : m_events)
            if (!event.isMeta(meta_type::EndOfTrack))
                event.encode(bytes);
    });
}

CMidiTrack CMidiTrack::read(std::span<const std::uint8_t> chunk)
{
    CMidiTrack track;
    forEachTrackMessage(chunk, [&track](std::int32_t deltaTicks, const MidiMessage& message) {
        MidiEvent& event = track.m_events.emplace_back();
        event.deltaTicks = deltaTicks;
        event.setMessage(message);
    });
    return track;
}

} // namespace morvane::palvero
