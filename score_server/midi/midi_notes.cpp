#include "midi/midi_notes.h"

#include "midi/midi_file.h"
#include "midi/note_conversion.h"
#include "midi/note_pairing.h"
#include "midi/standard_midi_file.h"
#include "midi/tempo_map.h"

#include <algorithm>
#include <array>
#include <new>
#include <numeric>
#include <optional>
#include <vector>

namespace morvane::palvero {

namespace {

using Chunk = std::span<const std::uint8_t>;

// A note takes a note-on and a note-off of three bytes each at the least:
// one of delta time and two of data under running status.
constexpr std::size_t SmallestNoteBytes = 6;

// Calls visit(message, tick) for each message of the track with the tick
// position it stands at.
template <class Visit> void forEachTimedMessage(Chunk track, Visit visit)
{
    std::int64_t tick = 0;
    forEachTrackMessage(track, [&](std::int32_t deltaTicks, const MidiMessage& message) {
        tick += std::max(deltaTicks, 0);
        visit(message, tick);
    });
}

TempoMap tempoMapOf(std::span<const Chunk> scope, std::int16_t division)
{
    std::vector<TempoChange> changes;
    for (const Chunk track : scope)
        forEachTimedMessage(track, [&](const MidiMessage& message, std::int64_t tick) {
            if (const std::optional<std::uint32_t> microseconds = message.microsecondsPerQuarter())
                changes.push_back({tick, *microseconds});
        });
    return TempoMap::withChanges(division, microsecondsAtStart(), std::move(changes));
}

bool isNoteMessage(const MidiMessage& message)
{
    return message.isChannelMessage(midi_status::NoteOn) ||
           message.isChannelMessage(midi_status::NoteOff);
}

void appendNotesOf(const MidiFileChunks& file, NoteList& notes)
{
    const std::int16_t division = usableDivision(file.header.division);
    NotePairing pairing;
    for (const std::span<const Chunk> scope :
         tempoScopes(file.header.format, std::span<const Chunk>(file.tracks))) {
        const TempoMap tempoMap = tempoMapOf(scope, division);
        for (const Chunk track : scope) {
            // Note-ons that wait at the end of a track are dropped.
            pairing.clear();
            forEachTimedMessage(track, [&](const MidiMessage& message, std::int64_t tick) {
                if (!isNoteMessage(message))
                    return;
                if (const std::optional<PairedNote> note =
                        pairing.take(message, tempoMap.secondsAt(tick)))
                    notes.emplace_back(note->instrument, note->start, note->length, note->octave,
                                       note->decibels, 0.0);
            });
        }
    }
}

constexpr std::size_t ChannelCount = 16;

// A note-on or note-off of one channel, with its place among the channel's
// events as NoteAdd adds them: two to a note, the note-on first.
struct ChannelEvent
{
    double seconds;
    std::uint32_t order;
    std::uint8_t status;
    std::uint8_t key;
    std::uint8_t velocity;

    bool operator<(const ChannelEvent& other) const
    {
        return seconds < other.seconds || (seconds == other.seconds && order < other.order);
    }
};

std::optional<MidiNote> midiNoteOf(const CNote& note)
{
    return palvero::midiNoteOf(note.instrument(), note.start(), note.length(), note.octave(),
                               note.decibels());
}

// The events of all channels in one block, channel after channel, each
// channel's in time order.
struct ChannelEvents
{
    std::vector<ChannelEvent, framework::LargeBlockAllocator<ChannelEvent>> events;
    // Where each channel's events begin, and where the last ones end.
    std::array<std::size_t, ChannelCount + 1> begins{};

    std::span<const ChannelEvent> ofChannel(std::size_t channel) const
    {
        return std::span(events).subspan(begins[channel], begins[channel + 1] - begins[channel]);
    }
};

ChannelEvents channelEventsOf(const NoteList& notes)
{
    ChannelEvents channels;
    for (const CNote& note : notes)
        if (const std::optional<MidiNote> midiNote = midiNoteOf(note))
            channels.begins[midiNote->channel + std::size_t{1}] += 2;
    for (std::size_t channel = 1; channel <= ChannelCount; ++channel)
        channels.begins[channel] += channels.begins[channel - 1];
    channels.events.resize(channels.begins[ChannelCount]);
    std::array<std::size_t, ChannelCount> ends{};
    std::copy_n(channels.begins.begin(), ChannelCount, ends.begin());
    for (const CNote& note : notes) {
        const std::optional<MidiNote> midiNote = midiNoteOf(note);
        if (!midiNote)
            continue;
        const std::uint8_t channel = midiNote->channel;
        const auto order = static_cast<std::uint32_t>(ends[channel] - channels.begins[channel]);
        channels.events[ends[channel]++] = {
            midiNote->onSeconds, order, static_cast<std::uint8_t>(midi_status::NoteOn | channel),
            midiNote->key, midiNote->velocity};
        channels.events[ends[channel]++] = {
            midiNote->offSeconds, order + 1,
            static_cast<std::uint8_t>(midi_status::NoteOff | channel), midiNote->key,
            midiNote->velocity};
    }
    const auto at = [&](std::size_t index) {
        return channels.events.begin() + static_cast<std::ptrdiff_t>(index);
    };
    for (std::size_t channel = 0; channel < ChannelCount; ++channel)
        std::sort(at(channels.begins[channel]), at(channels.begins[channel + 1]));
    return channels;
}

} // namespace

bool appendMidiNotes(std::span<const std::uint8_t> bytes, NoteList& notes)
{
    const std::optional<MidiFileChunks> file = findMidiFileChunks(bytes);
    if (!file)
        return false;
    const std::size_t trackBytes =
        std::accumulate(file->tracks.begin(), file->tracks.end(), std::size_t{0},
                        [](std::size_t sum, Chunk track) { return sum + track.size(); });
    // Room for the most notes the tracks can hold, once: the pages that no
    // note takes are never touched, and given back at the end. When that much
    // cannot be had, the list grows as the notes come.
    const std::size_t before = notes.size();
    try {
        notes.reserve(before + trackBytes / SmallestNoteBytes);
    } catch (const std::bad_alloc&) {
    }
    try {
        appendNotesOf(*file, notes);
    } catch (...) {
        notes.resize(before);
        throw;
    }
    notes.shrinkToFit();
    return true;
}

} // namespace morvane::palvero

namespace morvane::palvero {

MidiBytes encodeMidiFileOfNotes(const NoteList& notes)
{
    const ChannelEvents channels = channelEventsOf(notes);
    const MidiFileHeader header = startingHeader();
    const std::vector<MidiEvent> firstTrack = firstTrackEvents();
    // The first track's tempo is the tempo of every event's tick.
    TempoMap tempoMap(header.division, microsecondsAtStart());
    for (const MidiEvent& event : firstTrack)
        if (const std::optional<std::uint32_t> microseconds = event.microsecondsPerQuarter())
            tempoMap.changeAtSeconds(event.timeSeconds, *microseconds);

    std::size_t largestSize = 64 + channels.events.size() * largestEncodedSize(2);
    std::uint16_t trackCount = 1;
    for (std::size_t channel = 0; channel < ChannelCount; ++channel) {
        largestSize += 16;
        trackCount += channels.ofChannel(channel).empty() ? 0 : 1;
    }
    MidiBytes out;
    out.reserve(largestSize);
    appendHeaderChunk(out, header, trackCount);
    appendTrackChunk(out, [&firstTrack](MidiBytes& bytes) {
        for (const MidiEvent& event : firstTrack)
            event.encode(bytes);
    });
    for (std::size_t channel = 0; channel < ChannelCount; ++channel) {
        const std::span<const ChannelEvent> events = channels.ofChannel(channel);
        if (events.empty())
            continue;
        appendTrackChunk(out, [&](MidiBytes& bytes) {
            std::int64_t previous = 0;
            for (const ChannelEvent& event : events) {
                const std::int64_t tick = std::max(tempoMap.tickAt(event.seconds), previous);
                const std::uint8_t data[] = {event.key, event.velocity};
                encodeEvent(static_cast<std::int32_t>(tick - previous), {event.status, 0, data},
                            bytes);
                previous = tick;
            }
        });
    }
    return out;
}

} // namespace morvane::palvero
