// One event of a Standard MIDI File track as a plain value: its time, its
// delta ticks and its message, with the encoding of both in the file.
#pragma once

#include "midi/byte_sources.h"
#include "midi/midi_data.h"
#include "midi/variable_length_quantity.h"

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <optional>
#include <span>

namespace morvane::palvero {

namespace midi_status {
inline constexpr std::uint8_t NoteOff = 0x80;
inline constexpr std::uint8_t NoteOn = 0x90;
inline constexpr std::uint8_t PolyphonicKeyPressure = 0xA0;
inline constexpr std::uint8_t ControlChange = 0xB0;
inline constexpr std::uint8_t ProgramChange = 0xC0;
inline constexpr std::uint8_t ChannelPressure = 0xD0;
inline constexpr std::uint8_t PitchBend = 0xE0;
inline constexpr std::uint8_t SystemExclusive = 0xF0;
inline constexpr std::uint8_t Escape = 0xF7;
inline constexpr std::uint8_t Meta = 0xFF;
} // namespace midi_status

namespace meta_type {
inline constexpr std::uint8_t SequenceNumber = 0x00;
inline constexpr std::uint8_t Text = 0x01;
inline constexpr std::uint8_t EndOfTrack = 0x2F;
inline constexpr std::uint8_t Tempo = 0x51;
inline constexpr std::uint8_t TimeSignature = 0x58;
} // namespace meta_type

// A status byte of a channel message (0x80 to 0xEF).
inline bool isChannelStatus(std::uint8_t status)
{
    return status >= 0x80 && status < 0xF0;
}

// The data bytes that follow a channel message's status: one for program
// change and channel pressure, two for the others.
std::size_t channelDataCount(std::uint8_t status);

// Where the parts of an encoded event lie in the bytes it was appended to:
// the delta ticks end where the fixed part (status, fixed data bytes, meta
// type) begins; the variable part (lengths and data of meta and
// system-exclusive events) follows the fixed part.
struct EncodedEventLayout
{
    std::size_t fixedBegin = 0;
    std::size_t fixedEnd = 0;
    std::size_t end = 0;
};

// A message as it lies in some bytes: its status, meta type and a view of
// its data bytes.
struct MidiMessage
{
    std::uint8_t status = 0;
    std::uint8_t metaType = 0;
    std::span<const std::uint8_t> data;

    std::uint8_t messageType() const { return status & 0xF0; }
    std::uint8_t channel() const { return status & 0x0F; }

    // Whether this is a channel message of `type` (a high nibble such as
    // midi_status::NoteOn) with all its data bytes.
    bool isChannelMessage(std::uint8_t type) const;
    bool isMeta(std::uint8_t type) const { return status == midi_status::Meta && metaType == type; }

    // The microseconds per quarter note of a tempo event; nothing for any
    // other event or a tempo of zero.
    std::optional<std::uint32_t> microsecondsPerQuarter() const;
};

// The largest number of bytes an event with `dataSize` data bytes can take
// encoded, its delta ticks included.
std::size_t largestEncodedSize(std::size_t dataSize);

// Appends the delta ticks and the message, every event with its own status
// byte. Gives nothing, and appends nothing, for an event without a message
// or a meta event too long for its length field.
std::optional<EncodedEventLayout> encodeEvent(std::int32_t deltaTicks, const MidiMessage& message,
                                              MidiBytes& out);

struct MidiEvent
{
    double timeSeconds = 0.0;
    std::int32_t deltaTicks = 0;
    // Zero until a message is set or read: an event without a message.
    std::uint8_t status = 0;
    std::uint8_t metaType = 0;
    MidiData data = MidiData(2, 0);

    MidiMessage message() const { return {status, metaType, data}; }
    std::uint8_t messageType() const { return status & 0xF0; }
    std::uint8_t channel() const { return status & 0x0F; }
    bool isChannelMessage(std::uint8_t type) const { return message().isChannelMessage(type); }
    bool isMeta(std::uint8_t type) const { return message().isMeta(type); }

    // Makes this a channel message of `type`. The channel is held to 0..15
    // and each data byte to 0..127, so that the message stays one that every
    // reader understands.
    void setChannelMessage(std::uint8_t type, int channel, std::initializer_list<int> dataBytes);
    void setMeta(std::uint8_t type, MidiData bytes);
    // Takes the status, meta type and a copy of the data of a message.
    void setMessage(const MidiMessage& message);

    // A tempo event of the given beats per minute: the microseconds per
    // quarter note, truncated and held to the three bytes of the event.
    // False, with nothing changed, for a tempo that is not a positive number.
    bool setTempo(double beatsPerMinute);
    std::optional<std::uint32_t> microsecondsPerQuarter() const
    {
        return message().microsecondsPerQuarter();
    }

    std::optional<EncodedEventLayout> encode(MidiBytes& out) const
    {
        return encodeEvent(deltaTicks, message(), out);
    }
};

// Reads one event: the delta ticks and the message, whose data is a view of
// the source's bytes that lasts until the source reads on. A data byte where
// the status is expected repeats `runningStatus` (the last channel status, 0
// for none), which a channel message read updates. System-exclusive and
// escape events are read by their length; their data then holds the
// length's bytes and the bytes it counts, so that writing the event gives
// back what was read. The delta ticks are stored as soon as they are read;
// the message only when all of it was. Returns 0 when the event was read
// whole; otherwise 1 plus the bytes of the fixed part that were read, or 1
// when the variable part could not be read.
std::int32_t readMessage(BufferByteSource& source, std::int32_t& deltaTicks, MidiMessage& message,
                         std::uint8_t& runningStatus);
std::int32_t readMessage(DescriptorByteSource& source, std::int32_t& deltaTicks,
                         MidiMessage& message, std::uint8_t& runningStatus);

// The messages of a track chunk's data with their delta ticks, up to and
// including its first end-of-track event; a chunk that is cut short or
// garbled ends before the damage. `visit` takes the delta ticks and the
// message.
template <class Visit> void forEachTrackMessage(std::span<const std::uint8_t> chunk, Visit visit)
{
    BufferByteSource source(chunk);
    std::uint8_t runningStatus = 0;
    while (!source.atEnd()) {
        std::int32_t deltaTicks = 0;
        MidiMessage message;
        if (readMessage(source, deltaTicks, message, runningStatus) != 0)
            return;
        visit(deltaTicks, message);
        if (message.isMeta(meta_type::EndOfTrack))
            return;
    }
}

} // namespace morvane::palvero
