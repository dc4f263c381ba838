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
    out.insert(out.end(), {'M', 'T', 'r', 'k', 0, 0, 0, 0});
    const std::size_t lengthAt = out.size() - 4;
    for (const MidiEvent& event : m_events)
        if (!event.isMeta(meta_type::EndOfTrack))
            event.encode(out);
    MidiEvent endOfTrack;
    endOfTrack.setMeta(meta_type::EndOfTrack, {});
    endOfTrack.encode(out);

    const auto length = static_cast<std::uint32_t>(out.size() - lengthAt - 4);
    for (std::size_t i = 0; i < 4; ++i)
        out[lengthAt + i] = static_cast<std::uint8_t>(length >> (24 - 8 * i));
}

CMidiTrack CMidiTrack::read(std::span<const std::uint8_t> chunk)
{
    CMidiTrack track;
    BufferByteSource source(chunk);
    std::uint8_t runningStatus = 0;
    while (!source.atEnd()) {
        MidiEvent event{.data = {}};
        if (readEvent(source, event, runningStatus) != 0)
            break;
        const bool ends = event.isMeta(meta_type::EndOfTrack);
        track.m_events.push_back(std::move(event));
        if (ends)
            break;
    }
    return track;
}

} // namespace morvane::palvero
