/*
 * Reads and writes single MIDI events in the standard MIDI file layout. readMessageFrom takes a
 * variable-length delta time, a status byte, or the running status, and then that status's data,
 * from either byte source, leaving the message's data as a view of the source's bytes. encodeEvent
 * writes the same layout back and reports where the fixed part lies. The MidiEvent setters build
 * owned events, clamping channels and data bytes into their valid ranges.
 */
#include "midi/midi_event.h"

#include <algorithm>
#include <cmath>

namespace morvane::palvero {

namespace {

constexpr std::uint8_t MaxDataByte = 0x7F;
constexpr std::uint32_t MaxMicrosecondsPerQuarter = 0xFFFFFF;

// The data bytes of the system common messages 0xF1 to 0xF6; none for the
// real-time bytes 0xF8 to 0xFE.
std::size_t systemCommonDataCount(std::uint8_t status)
{
    switch (status) {
    case 0xF1:
    case 0xF3:
        return 1;
    case 0xF2:
        return 2;
    default:
        return 0;
    }
}

std::uint8_t dataByteAt(std::span<const std::uint8_t> data, std::size_t index)
{
    // A missing byte becomes 0 and one above 0x7F is clamped to it, so {200} for a note-on writes
    // 0x7F then 0x00.
    return index < data.size() ? std::min(data[index], MaxDataByte) : 0;
}

template <class Source>
std::int32_t readMessageFrom(Source& source, std::int32_t& deltaTicks, MidiMessage& message,
                             std::uint8_t& runningStatus)
{
    // The result is 0 on success; a failure in the status or its fixed bytes returns one plus the
    // fixed bytes read, and a failure in a delta, a length or a skip returns 1.
    const std::optional<std::int32_t> delta = readVariableLength(source);
    if (!delta)
        return 1;
    deltaTicks = *delta;

    const std::size_t statusAt = source.position();
    std::uint8_t status = 0;
    if (!source.readByte(status))
        return 1;
    std::int32_t fixedBytesRead = 1;
    std::uint8_t metaType = 0;
    std::size_t dataBegin = source.position();
    // Reads on until the data holds `count` bytes.
    const auto readFixedBytes = [&](std::size_t count) {
        while (source.position() - dataBegin < count) {
            std::uint8_t byte = 0;
            if (!source.readByte(byte))
                return false;
            ++fixedBytesRead;
        }
        return true;
    };

    if (status < 0x80) {
        if (!isChannelStatus(runningStatus))
            return 1 + fixedBytesRead;
        // The byte read is the first data byte of a message of the last status.
        dataBegin = statusAt;
        status = runningStatus;
    }
    if (isChannelStatus(status)) {
        if (!readFixedBytes(channelDataCount(status)))
            return 1 + fixedBytesRead;
        // Only channel messages set the running status; system and meta messages leave it as it
        // was.
        runningStatus = status;
    } else if (status == midi_status::SystemExclusive || status == midi_status::Escape) {
        const std::optional<std::int32_t> length = readVariableLength(source);
        // A system exclusive or escape message's data runs from just after its status, so it
        // includes the length bytes; encodeEvent writes such data straight after the status to
        // match.
        if (!length || !source.skip(static_cast<std::size_t>(*length)))
            return 1;
    } else if (status == midi_status::Meta) {
        if (!source.readByte(metaType))
            return 1 + fixedBytesRead;
        ++fixedBytesRead;
        const std::optional<std::int32_t> length = readVariableLength(source);
        if (!length)
            return 1 + fixedBytesRead;
        // Meta data starts after its length, which encodeEvent writes out again on its own.
        dataBegin = source.position();
        if (!source.skip(static_cast<std::size_t>(*length)))
            return 1;
    } else if (!readFixedBytes(systemCommonDataCount(status))) {
        return 1 + fixedBytesRead;
    }

    message.status = status;
    message.metaType = metaType;
    // The view lasts only as long as the source's bytes; setMessage copies them into an event.
    message.data = source.bytes(dataBegin, source.position());
    return 0;
}

} // namespace

std::size_t channelDataCount(std::uint8_t status)
{
    const std::uint8_t type = status & 0xF0;
    // Only the high nibble counts, so any channel of a program change or channel pressure takes
    // one data byte, and all other channel messages take two.
    return type == midi_status::ProgramChange || type == midi_status::ChannelPressure ? 1 : 2;
}

bool MidiMessage::isChannelMessage(std::uint8_t type) const
{
    return isChannelStatus(status) && messageType() == type &&
           data.size() >= channelDataCount(status);
}

std::optional<std::uint32_t> MidiMessage::microsecondsPerQuarter() const
{
    if (!isMeta(meta_type::Tempo) || data.size() < 3)
        return std::nullopt;
    const std::uint32_t value =
        (std::uint32_t{data[0]} << 16) | (std::uint32_t{data[1]} << 8) | std::uint32_t{data[2]};
    // Tempo is three big-endian bytes; a zero value is refused, so callers never divide by it.
    if (value == 0)
        return std::nullopt;
    return value;
}

void MidiEvent::setChannelMessage(std::uint8_t type, int channel,
                                  std::initializer_list<int> dataBytes)
{
    // Channels outside 0 to 15 are clamped, so channel 20 becomes 15.
    status = static_cast<std::uint8_t>(type | std::clamp(channel, 0, 15));
    metaType = 0;
    data.clear();
    for (const int byte : dataBytes)
        data.push_back(static_cast<std::uint8_t>(std::clamp<int>(byte, 0, MaxDataByte)));
}

void MidiEvent::setMeta(std::uint8_t type, MidiData bytes)
{
    status = midi_status::Meta;
    metaType = type;
    data = std::move(bytes);
}

void MidiEvent::setMessage(const MidiMessage& message)
{
    status = message.status;
    metaType = message.metaType;
    // Copying the bytes makes the event independent of the source the message viewed.
    data.assign(message.data);
}

bool MidiEvent::setTempo(double beatsPerMinute)
{
    // The negated test also refuses NaN, as well as zero and negative tempos.
    if (!(beatsPerMinute > 0.0))
        return false;
    // At 120 beats per minute this gives 500000, stored as 0x07 0xA1 0x20; tempos below about 3.6
    // beats per minute clamp to 0xFFFFFF.
    const double microseconds = std::clamp(std::trunc(60000000.0 / beatsPerMinute), 1.0,
                                           static_cast<double>(MaxMicrosecondsPerQuarter));
    const auto value = static_cast<std::uint32_t>(microseconds);
    setMeta(meta_type::Tempo,
            {static_cast<std::uint8_t>(value >> 16), static_cast<std::uint8_t>(value >> 8),
             static_cast<std::uint8_t>(value)});
    return true;
}

std::size_t largestEncodedSize(std::size_t dataSize)
{
    // Delta ticks, status, meta type, length, data.
    return 4 + 1 + 1 + 4 + dataSize;
}

std::optional<EncodedEventLayout> encodeEvent(std::int32_t deltaTicks, const MidiMessage& message,
                                              MidiBytes& out)
{
    const std::uint8_t status = message.status;
    const std::span<const std::uint8_t> data = message.data;
    // Every event is written with its own status byte, so a bare data byte as status cannot be
    // encoded.
    if (status < 0x80)
        return std::nullopt;
    // Meta data longer than a variable-length quantity can count is refused before anything is
    // appended.
    if (status == midi_status::Meta && data.size() > static_cast<std::size_t>(MaxVariableLength))
        return std::nullopt;

    const std::size_t begin = out.size();
    appendVariableLength(out, deltaTicks);
    EncodedEventLayout layout;
    // The layout's offsets count from this event's first byte, so after a one-byte delta,
    // fixedBegin is 1; a note-on then gives fixedEnd and end of 4.
    layout.fixedBegin = out.size() - begin;
    out.push_back(status);
    if (isChannelStatus(status)) {
        for (std::size_t i = 0; i < channelDataCount(status); ++i)
            out.push_back(dataByteAt(data, i));
        layout.fixedEnd = out.size() - begin;
    } else if (status == midi_status::SystemExclusive || status == midi_status::Escape) {
        layout.fixedEnd = out.size() - begin;
        out.insert(out.end(), data.begin(), data.end());
    } else if (status == midi_status::Meta) {
        out.push_back(message.metaType);
        layout.fixedEnd = out.size() - begin;
        appendVariableLength(out, static_cast<std::int64_t>(data.size()));
        out.insert(out.end(), data.begin(), data.end());
    } else {
        for (std::size_t i = 0; i < systemCommonDataCount(status); ++i)
            out.push_back(dataByteAt(data, i));
        layout.fixedEnd = out.size() - begin;
    }
    layout.end = out.size() - begin;
    return layout;
}

std::int32_t readMessage(BufferByteSource& source, std::int32_t& deltaTicks, MidiMessage& message,
                         std::uint8_t& runningStatus)
{
    return readMessageFrom(source, deltaTicks, message, runningStatus);
}

std::int32_t readMessage(DescriptorByteSource& source, std::int32_t& deltaTicks,
                         MidiMessage& message, std::uint8_t& runningStatus)
{
    return readMessageFrom(source, deltaTicks, message, runningStatus);
}

} // namespace morvane::palvero
