/*
 * Pairs note-ons with note-offs through one queue for each channel and key, indexed as channel
 * times 128 plus key. take gives a finished note when an ending event meets a waiting start. clear
 * resets only the queues recorded as used, so all 2048 queues are not rebuilt between tracks.
 */
#include "midi/note_pairing.h"

#include "midi/note_conversion.h"

#include <algorithm>

namespace morvane::palvero {

namespace {

constexpr std::size_t KeyCount = 128;
constexpr std::size_t ChannelCount = 16;
constexpr std::uint8_t MaxVelocity = 127;

} // namespace

std::optional<PairedNote> NotePairing::take(const MidiMessage& message, double seconds)
{
    const bool noteOn = message.isChannelMessage(midi_status::NoteOn);
    if (!noteOn && !message.isChannelMessage(midi_status::NoteOff))
        return std::nullopt;
    const std::uint8_t key = message.data[0];
    const std::uint8_t velocity = message.data[1];
    if (key >= KeyCount)
        return std::nullopt;

    if (m_queues.empty())
        m_queues.resize(ChannelCount * KeyCount);
    const std::size_t index = message.channel() * KeyCount + key;
    Queue& queue = m_queues[index];
    if (noteOn && velocity != 0) {
        if (!queue.inUse) {
            queue.inUse = true;
            m_queuesInUse.push_back(index);
        }
        queue.notes.push_back({seconds, std::min(velocity, MaxVelocity)});
        return std::nullopt;
    }
    // An ending with no waiting start gives no note.
    if (queue.first == queue.notes.size())
        return std::nullopt;

    const Waiting started = queue.notes[queue.first++];
    // Once every waiting start is used, the queue empties and first goes back to 0, so the vector
    // does not keep growing over many notes of one key.
    if (queue.first == queue.notes.size()) {
        queue.notes.clear();
        queue.first = 0;
    }
    return PairedNote{message.channel() + 1.0, started.start, seconds - started.start,
                      octaveOfKey(key), decibelsOfVelocity(started.velocity)};
}

void NotePairing::clear()
{
    for (const std::size_t index : m_queuesInUse) {
        m_queues[index] = Queue();
    }
    m_queuesInUse.clear();
}

} // namespace morvane::palvero
