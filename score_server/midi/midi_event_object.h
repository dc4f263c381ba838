#pragma once

#include "automation/dispatch_object.h"
#include "midi/midi_event.h"

#include <cstdint>
#include <string>

namespace morvane::palvero {

// A MIDI event as an automation object of its own: its fields, a Set and a
// Get member for each kind of message, and its encoding on a caller's file
// descriptor. The members are published in a 33-row table whose order is
// the contract with clients.
class CMidiEvent final : public automation::DispatchObject
{
public:
    static constexpr automation::Guid ClassId =
        automation::Guid::fromText("{B1987764-9F90-11CF-BB20-444553540000}");
    static constexpr automation::Guid DispatchInterfaceId =
        automation::Guid::fromText("{B1987763-9F90-11CF-BB20-444553540000}");

    CMidiEvent();
    ~CMidiEvent() override;

    const MidiEvent& event() const { return m_event; }

    // 1-3: properties
    std::int32_t size();
    void setSize(std::int32_t size);
    double timeSeconds() { return m_event.timeSeconds; }
    void setTimeSeconds(double seconds) { m_event.timeSeconds = seconds; }
    std::int32_t deltaTicks() { return m_event.deltaTicks; }
    void setDeltaTicks(std::int32_t ticks) { m_event.deltaTicks = ticks; }

    // 4-18: channel messages. The Sets hold the channel to 0..15 and the data
    // bytes to 0..127; a Get fails, leaving its out-values alone, on any other
    // kind of message.
    bool midiNoteOffSet(std::int16_t channel, std::int16_t key, std::int16_t velocity);
    bool midiNoteOffGet(std::int16_t& channel, std::int16_t& key, std::int16_t& velocity);
    bool midiNoteOffOrOnGet(std::int16_t& channel, std::int16_t& key, std::int16_t& velocity);
    bool midiNoteOnSet(std::int16_t channel, std::int16_t key, std::int16_t velocity);
    bool midiNoteOnGet(std::int16_t& channel, std::int16_t& key, std::int16_t& velocity);
    bool midiPolyphonicKeyPressureSet(std::int16_t channel, std::int16_t key,
                                      std::int16_t pressure);
    bool midiPolyphonicKeyPressureGet(std::int16_t& channel, std::int16_t& key,
                                      std::int16_t& pressure);
    bool midiControlChangeSet(std::int16_t channel, std::int16_t controller, std::int16_t value);
    bool midiControlChangeGet(std::int16_t& channel, std::int16_t& controller, std::int16_t& value);
    bool midiProgramChangeSet(std::int16_t channel, std::int16_t program);
    bool midiProgramChangeGet(std::int16_t& channel, std::int16_t& program);
    bool midiChannelAfterTouchSet(std::int16_t channel, std::int16_t pressure);
    bool midiChannelAfterTouchGet(std::int16_t& channel, std::int16_t& pressure);
    bool midiChannelPitchBendSet(std::int16_t channel, std::int16_t first, std::int16_t second);
    bool midiPitchBendGet(std::int16_t& channel, std::int16_t& first, std::int16_t& second);

    // 19-20: one byte of a system-exclusive event's data, which the event
    // writes as it stands.
    std::int16_t midiSystemExclusiveByteSet(std::int32_t index, std::int16_t value);
    bool midiSystemExclusiveByteGet(std::int32_t index, std::int16_t& value);

    // 21-30: meta events
    bool metaSequenceNumberSet(std::int16_t first, std::int16_t second);
    bool metaSequenceNumberGet(std::int16_t& first, std::int16_t& second);
    bool metaTextSet(std::string text);
    bool metaTextGet(std::string& text);
    bool metaEndOfTrackSet();
    bool metaEndOfTrackGet();
    // False, with nothing changed, for a tempo that is not a positive number.
    bool metaTempoSet(double beatsPerMinute);
    bool metaTempoGet(double& beatsPerMinute);
    bool metaTimeSignatureSet(std::int16_t numerator, std::int16_t denominatorPower,
                              std::int16_t clocksPerClick, std::int16_t thirtySecondsPerQuarter);
    bool metaTimeSignatureGet(std::int16_t& numerator, std::int16_t& denominatorPower,
                              std::int16_t& clocksPerClick, std::int16_t& thirtySecondsPerQuarter);

    // 31-32: the event on a caller's descriptor. Read takes exactly the bytes
    // of one event; a data byte in place of the status repeats this event's
    // own channel status. Results as readEvent gives them, and for Write: 0
    // when all was written, 1 plus the bytes of the fixed part written, or 1
    // when the writing stopped in the variable part or there is no message.
    std::int32_t read(std::int32_t descriptor);
    std::int32_t write(std::int32_t descriptor);

    // 33: the data bytes one by one
    std::int16_t dataByte(std::int32_t index);
    void setDataByte(std::int32_t index, std::int16_t value);

protected:
    const automation::MemberTable& memberTable() const override;
    const automation::Guid& dispatchInterfaceId() const override { return DispatchInterfaceId; }

private:
    bool channelMessageSet(std::uint8_t type, std::int16_t channel,
                           std::initializer_list<int> dataBytes);
    template <class... Values>
    bool channelMessageGet(std::uint8_t type, std::int16_t& channel, Values&... values) const;
    template <class... Values> bool metaGet(std::uint8_t type, Values&... values) const;
    // Grows the data to hold `index` when it is short; new bytes are 0.
    void growDataToHold(std::int32_t index);

    MidiEvent m_event;
};

} // namespace morvane::palvero
