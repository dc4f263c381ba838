/*
 * Wraps one MidiEvent as an automation object. The Set members build a message through the
 * MidiEvent setters, and the Get members first check the kind of message and then copy out its
 * channel and data bytes. Read and Write move one event over a caller's descriptor through
 * readMessage and encodeEvent. Growing the data always reserves memory through the framework
 * budget before resizing. Construction and destruction are reported to the module so that it can
 * count its live objects.
 */
#include "midi/midi_event_object.h"

#include "framework/memory_budget.h"
#include "server_module_instance.h"

#include <cerrno>
#include <limits>
#include <unistd.h>

namespace morvane::palvero {

using namespace automation;

namespace {

// Keeps the low eight bits and drops the rest, so 300 (0x12C) becomes 44 and -1 becomes 255. The
// system-exclusive, meta and Data setters use this, while the channel Sets clamp their values
// instead.
std::uint8_t lowByte(std::int16_t value)
{
    return static_cast<std::uint8_t>(value & 0xFF);
}

// Writes all bytes, retrying after interruptions; gives how many were written.
std::size_t writeAll(int descriptor, const MidiBytes& bytes)
{
    // A short count is returned rather than an error, so that write can tell from it where the
    // event was cut off.
    std::size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t result = ::write(descriptor, bytes.data() + done, bytes.size() - done);
        // An interrupted call has written nothing, so it is retried without moving on.
        if (result < 0 && errno == EINTR)
            continue;
        // A zero result or any other error ends the loop, leaving done at the bytes written so
        // far.
        if (result <= 0)
            break;
        done += static_cast<std::size_t>(result);
    }
    return done;
}

} // namespace

CMidiEvent::CMidiEvent()
{
    // Paired with objectDestroyed in the destructor; every instance is counted exactly once each
    // way.
    palveroModule().objectCreated();
}

CMidiEvent::~CMidiEvent()
{
    palveroModule().objectDestroyed();
}

std::int32_t CMidiEvent::size()
{
    const std::size_t size = m_event.data.size();
    // Clamped so that data longer than the int32 range reports the largest int32 instead of
    // wrapping negative.
    constexpr auto Largest = static_cast<std::size_t>(std::numeric_limits<std::int32_t>::max());
    return static_cast<std::int32_t>(size < Largest ? size : Largest);
}

void CMidiEvent::setSize(std::int32_t size)
{
    // A negative size is ignored and leaves the data untouched.
    if (size < 0)
        return;
    const auto wanted = static_cast<std::size_t>(size);
    // Memory is reserved only for the bytes being added; shrinking reserves nothing.
    if (wanted > m_event.data.size())
        framework::reserveMemoryFor(wanted - m_event.data.size(), 1);
    m_event.data.resize(wanted, 0);
}

// Callers check that index is not negative first. For example, data of 2 bytes and index 5
// reserves 4 bytes and resizes to 6.
void CMidiEvent::growDataToHold(std::int32_t index)
{
    const auto position = static_cast<std::size_t>(index);
    if (position >= m_event.data.size()) {
        framework::reserveMemoryFor(position + 1 - m_event.data.size(), 1);
        m_event.data.resize(position + 1, 0);
    }
}

bool CMidiEvent::channelMessageSet(std::uint8_t type, std::int16_t channel,
                                   std::initializer_list<int> dataBytes)
{
    // Always succeeds, because setChannelMessage clamps the channel and data instead of rejecting
    // them.
    m_event.setChannelMessage(type, channel, dataBytes);
    return true;
}

template <class... Values>
bool CMidiEvent::channelMessageGet(std::uint8_t type, std::int16_t& channel,
                                   Values&... values) const
{
    // isChannelMessage also checks that the data holds all of the message's bytes, so the indexed
    // reads below stay in range. On failure, no out-value is touched.
    if (!m_event.isChannelMessage(type))
        return false;
    channel = m_event.channel();
    std::size_t index = 0;
    ((values = m_event.data[index++]), ...);
    return true;
}

template <class... Values> bool CMidiEvent::metaGet(std::uint8_t type, Values&... values) const
{
    // The data must hold at least one byte per out-value. Any extra bytes are ignored.
    if (!m_event.isMeta(type) || m_event.data.size() < sizeof...(Values))
        return false;
    std::size_t index = 0;
    ((values = m_event.data[index++]), ...);
    return true;
}

bool CMidiEvent::midiNoteOffSet(std::int16_t channel, std::int16_t key, std::int16_t velocity)
{
    return channelMessageSet(midi_status::NoteOff, channel, {key, velocity});
}

bool CMidiEvent::midiNoteOffGet(std::int16_t& channel, std::int16_t& key, std::int16_t& velocity)
{
    return channelMessageGet(midi_status::NoteOff, channel, key, velocity);
}

bool CMidiEvent::midiNoteOffOrOnGet(std::int16_t& channel, std::int16_t& key,
                                    std::int16_t& velocity)
{
    // A note-off is tried first. The second check runs only when the event is not a note-off.
    return channelMessageGet(midi_status::NoteOff, channel, key, velocity) ||
           channelMessageGet(midi_status::NoteOn, channel, key, velocity);
}

bool CMidiEvent::midiNoteOnSet(std::int16_t channel, std::int16_t key, std::int16_t velocity)
{
    return channelMessageSet(midi_status::NoteOn, channel, {key, velocity});
}

bool CMidiEvent::midiNoteOnGet(std::int16_t& channel, std::int16_t& key, std::int16_t& velocity)
{
    return channelMessageGet(midi_status::NoteOn, channel, key, velocity);
}

bool CMidiEvent::midiPolyphonicKeyPressureSet(std::int16_t channel, std::int16_t key,
                                              std::int16_t pressure)
{
    return channelMessageSet(midi_status::PolyphonicKeyPressure, channel, {key, pressure});
}

bool CMidiEvent::midiPolyphonicKeyPressureGet(std::int16_t& channel, std::int16_t& key,
                                              std::int16_t& pressure)
{
    return channelMessageGet(midi_status::PolyphonicKeyPressure, channel, key, pressure);
}

bool CMidiEvent::midiControlChangeSet(std::int16_t channel, std::int16_t controller,
                                      std::int16_t value)
{
    return channelMessageSet(midi_status::ControlChange, channel, {controller, value});
}

bool CMidiEvent::midiControlChangeGet(std::int16_t& channel, std::int16_t& controller,
                                      std::int16_t& value)
{
    return channelMessageGet(midi_status::ControlChange, channel, controller, value);
}

bool CMidiEvent::midiProgramChangeSet(std::int16_t channel, std::int16_t program)
{
    return channelMessageSet(midi_status::ProgramChange, channel, {program});
}

bool CMidiEvent::midiProgramChangeGet(std::int16_t& channel, std::int16_t& program)
{
    return channelMessageGet(midi_status::ProgramChange, channel, program);
}

bool CMidiEvent::midiChannelAfterTouchSet(std::int16_t channel, std::int16_t pressure)
{
    return channelMessageSet(midi_status::ChannelPressure, channel, {pressure});
}

bool CMidiEvent::midiChannelAfterTouchGet(std::int16_t& channel, std::int16_t& pressure)
{
    return channelMessageGet(midi_status::ChannelPressure, channel, pressure);
}

bool CMidiEvent::midiChannelPitchBendSet(std::int16_t channel, std::int16_t first,
                                         std::int16_t second)
{
    return channelMessageSet(midi_status::PitchBend, channel, {first, second});
}

bool CMidiEvent::midiPitchBendGet(std::int16_t& channel, std::int16_t& first, std::int16_t& second)
{
    return channelMessageGet(midi_status::PitchBend, channel, first, second);
}

std::int16_t CMidiEvent::midiSystemExclusiveByteSet(std::int32_t index, std::int16_t value)
{
    // The event becomes system-exclusive even when the index is negative. The earlier data bytes
    // stay in place and become its data, so the two bytes of a note-on would be kept.
    m_event.status = midi_status::SystemExclusive;
    m_event.metaType = 0;
    if (index >= 0) {
        growDataToHold(index);
        m_event.data[static_cast<std::size_t>(index)] = lowByte(value);
    }
    // Always returns 1, whatever the index.
    return 1;
}

bool CMidiEvent::midiSystemExclusiveByteGet(std::int32_t index, std::int16_t& value)
{
    // Requires a system-exclusive status and an index inside the current data.
    if (m_event.status != midi_status::SystemExclusive || index < 0 ||
        static_cast<std::size_t>(index) >= m_event.data.size())
        return false;
    value = m_event.data[static_cast<std::size_t>(index)];
    return true;
}

bool CMidiEvent::metaSequenceNumberSet(std::int16_t first, std::int16_t second)
{
    // The two bytes are stored in the order given, each cut to its low byte.
    m_event.setMeta(meta_type::SequenceNumber, {lowByte(first), lowByte(second)});
    return true;
}

bool CMidiEvent::metaSequenceNumberGet(std::int16_t& first, std::int16_t& second)
{
    return metaGet(meta_type::SequenceNumber, first, second);
}

bool CMidiEvent::metaTextSet(std::string text)
{
    // The string's bytes are stored as they are, with no conversion of the text encoding.
    m_event.setMeta(
        meta_type::Text,
        MidiData(std::span(reinterpret_cast<const std::uint8_t*>(text.data()), text.size())));
    return true;
}

bool CMidiEvent::metaTextGet(std::string& text)
{
    if (!m_event.isMeta(meta_type::Text))
        return false;
    // Each data byte becomes one char of the text.
    text.assign(m_event.data.begin(), m_event.data.end());
    return true;
}

bool CMidiEvent::metaEndOfTrackSet()
{
    // End of track carries no data bytes.
    m_event.setMeta(meta_type::EndOfTrack, {});
    return true;
}

bool CMidiEvent::metaEndOfTrackGet()
{
    return m_event.isMeta(meta_type::EndOfTrack);
}

bool CMidiEvent::metaTempoSet(double beatsPerMinute)
{
    return m_event.setTempo(beatsPerMinute);
}

bool CMidiEvent::metaTempoGet(double& beatsPerMinute)
{
    // Gives nothing for a non-tempo event or a tempo of zero, so the division below never divides
    // by zero.
    const std::optional<std::uint32_t> microseconds = m_event.microsecondsPerQuarter();
    if (!microseconds)
        return false;
    // Converts microseconds per quarter to beats per minute: 500000 gives 60000000 / 500000 = 120.
    beatsPerMinute = 60000000.0 / *microseconds;
    return true;
}

bool CMidiEvent::metaTimeSignatureSet(std::int16_t numerator, std::int16_t denominatorPower,
                                      std::int16_t clocksPerClick,
                                      std::int16_t thirtySecondsPerQuarter)
{
    // The four bytes are stored in the order given, each cut to its low byte.
    m_event.setMeta(meta_type::TimeSignature,
                    {lowByte(numerator), lowByte(denominatorPower), lowByte(clocksPerClick),
                     lowByte(thirtySecondsPerQuarter)});
    return true;
}

bool CMidiEvent::metaTimeSignatureGet(std::int16_t& numerator, std::int16_t& denominatorPower,
                                      std::int16_t& clocksPerClick,
                                      std::int16_t& thirtySecondsPerQuarter)
{
    return metaGet(meta_type::TimeSignature, numerator, denominatorPower, clocksPerClick,
                   thirtySecondsPerQuarter);
}

std::int32_t CMidiEvent::read(std::int32_t descriptor)
{
    DescriptorByteSource source(descriptor);
    // Running status is seeded from this event's own channel status, so a stream that leaves out
    // the status byte continues the current message.
    std::uint8_t runningStatus = isChannelStatus(m_event.status) ? m_event.status : 0;
    MidiMessage message;
    // The delta ticks go straight into m_event as soon as they are read, even when the message
    // then fails.
    const std::int32_t result = readMessage(source, m_event.deltaTicks, message, runningStatus);
    if (result == 0)
        m_event.setMessage(message);
    return result;
}

std::int32_t CMidiEvent::write(std::int32_t descriptor)
{
    MidiBytes bytes;
    const std::optional<EncodedEventLayout> layout = m_event.encode(bytes);
    // When there is no message, or a meta event is too long for its length field, the result is 1
    // and nothing is written.
    if (!layout)
        return 1;
    const std::size_t written = writeAll(descriptor, bytes);
    if (written == layout->end)
        return 0;
    // The whole fixed part made it out, so the writing stopped in the variable part.
    if (written >= layout->fixedEnd)
        return 1;
    // The delta-tick bytes do not count. For example, with a 1-byte delta and a note-on
    // (fixedBegin 1, fixedEnd 4), writing 2 bytes gives 1 + 1 = 2, and writing 0 bytes gives 1.
    const std::size_t fixedWritten =
        written > layout->fixedBegin ? written - layout->fixedBegin : 0;
    return 1 + static_cast<std::int32_t>(fixedWritten);
}

std::int16_t CMidiEvent::dataByte(std::int32_t index)
{
    // An index outside the data reads as 0 rather than failing.
    if (index < 0 || static_cast<std::size_t>(index) >= m_event.data.size())
        return 0;
    return m_event.data[static_cast<std::size_t>(index)];
}

// The status is left alone, so this can write data bytes past what the current message uses.
void CMidiEvent::setDataByte(std::int32_t index, std::int16_t value)
{
    if (index < 0)
        return;
    growDataToHold(index);
    m_event.data[static_cast<std::size_t>(index)] = lowByte(value);
}

// The order of the rows is the contract with the clients, which call by position.
const MemberTable& CMidiEvent::memberTable() const
{
    // Built once, on the first call, and shared by every instance.
    static const MemberTable table{
        property<&CMidiEvent::size, &CMidiEvent::setSize>("Size"),
        property<&CMidiEvent::timeSeconds, &CMidiEvent::setTimeSeconds>("TimeSeconds"),
        property<&CMidiEvent::deltaTicks, &CMidiEvent::setDeltaTicks>("DeltaTicks"),
        method<&CMidiEvent::midiNoteOffSet>("MidiNoteOffSet"),
        method<&CMidiEvent::midiNoteOffGet>("MidiNoteOffGet"),
        method<&CMidiEvent::midiNoteOffOrOnGet>("MidiNoteOffOrOnGet"),
        method<&CMidiEvent::midiNoteOnSet>("MidiNoteOnSet"),
        method<&CMidiEvent::midiNoteOnGet>("MidiNoteOnGet"),
        method<&CMidiEvent::midiPolyphonicKeyPressureSet>("MidiPolyphonicKeyPressureSet"),
        method<&CMidiEvent::midiPolyphonicKeyPressureGet>("MidiPolyphonicKeyPressureGet"),
        method<&CMidiEvent::midiControlChangeSet>("MidiControlChangeSet"),
        method<&CMidiEvent::midiControlChangeGet>("MidiControlChangeGet"),
        method<&CMidiEvent::midiProgramChangeSet>("MidiProgramChangeSet"),
        method<&CMidiEvent::midiProgramChangeGet>("MidiProgramChangeGet"),
        method<&CMidiEvent::midiChannelAfterTouchSet>("MidiChannelAfterTouchSet"),
        method<&CMidiEvent::midiChannelAfterTouchGet>("MidiChannelAfterTouchGet"),
        method<&CMidiEvent::midiChannelPitchBendSet>("MidiChannelPitchBendSet"),
        method<&CMidiEvent::midiPitchBendGet>("MidiPitchBendGet"),
        method<&CMidiEvent::midiSystemExclusiveByteSet>("MidiSystemExclusiveByteSet"),
        method<&CMidiEvent::midiSystemExclusiveByteGet>("MidiSystemExclusiveByteGet"),
        method<&CMidiEvent::metaSequenceNumberSet>("MetaSequenceNumberSet"),
        method<&CMidiEvent::metaSequenceNumberGet>("MetaSequenceNumberGet"),
        method<&CMidiEvent::metaTextSet>("MetaTextSet"),
        method<&CMidiEvent::metaTextGet>("MetaTextGet"),
        method<&CMidiEvent::metaEndOfTrackSet>("MetaEndOfTrackSet"),
        method<&CMidiEvent::metaEndOfTrackGet>("MetaEndOfTrackGet"),
        method<&CMidiEvent::metaTempoSet>("MetaTempoSet"),
        method<&CMidiEvent::metaTempoGet>("MetaTempoGet"),
        method<&CMidiEvent::metaTimeSignatureSet>("MetaTimeSignatureSet"),
        method<&CMidiEvent::metaTimeSignatureGet>("MetaTimeSignatureGet"),
        method<&CMidiEvent::read>("Read"),
        method<&CMidiEvent::write>("Write"),
        indexedProperty<&CMidiEvent::dataByte, &CMidiEvent::setDataByte>("Data"),
    };
    return table;
}

} // namespace morvane::palvero
