/*
 * Checks the variable-length quantity helpers and CMidiEvent, an object that holds one MIDI event:
 * its delta time, status byte, meta type and data bytes. Each typed Set builds the status and data
 * for its kind of message, and each Get reads them back only when the stored status is its own
 * kind. Read takes exactly one event from a file descriptor and honours running status, and write
 * emits the delta and a full status byte every time. Two helpers make a default event behind a Ref
 * and capture, through a Pipe, the bytes that write produces.
 */
#include "automation/ref.h"
#include "midi/byte_sources.h"
#include "midi/midi_event_object.h"
#include "midi/variable_length_quantity.h"
#include "midi_test_support.h"

#include <cmath>
#include <fcntl.h>
#include <functional>
#include <gtest/gtest.h>
#include <limits>

using namespace morvane::automation;
using namespace morvane::palvero;
using namespace morvane::palvero::test_support;

namespace {

// Each test starts from a default event: it has two data bytes but no message, so write on it
// fails until a Set runs.
Ref<CMidiEvent> newEvent()
{
    return Ref<CMidiEvent>::share(new CMidiEvent);
}

// Write must return 0 here; draining the pipe then gives exactly the bytes write produced, leading
// delta included.
ByteList writtenBytes(CMidiEvent& event)
{
    Pipe pipe;
    EXPECT_EQ(event.write(pipe.writeEnd()), 0);
    return pipe.drain();
}

} // namespace

TEST(MidiVariableLength, WritesTheShortestFormAndHoldsValuesToWhatFourBytesCarry)
{
    // Each byte carries seven bits, most significant group first, and a set high bit means more
    // bytes follow: 0x2000 = 64 × 128 becomes 0xC0 0x00. Four bytes carry 28 bits, so 0x10000000
    // is held at 0x0FFFFFFF, and -1 is written as a single 0x00.
    const struct
    {
        std::int64_t value;
        ByteList bytes;
    } cases[] = {
        {0, {0x00}},
        {0x40, {0x40}},
        {0x7F, {0x7F}},
        {0x80, {0x81, 0x00}},
        {0x2000, {0xC0, 0x00}},
        {0x3FFF, {0xFF, 0x7F}},
        {0x4000, {0x81, 0x80, 0x00}},
        {0x1FFFFF, {0xFF, 0xFF, 0x7F}},
        {0x200000, {0x81, 0x80, 0x80, 0x00}},
        {0x0FFFFFFF, {0xFF, 0xFF, 0xFF, 0x7F}},
        {0x10000000, {0xFF, 0xFF, 0xFF, 0x7F}},
        {-1, {0x00}},
    };
    for (const auto& c : cases) {
        MidiBytes out;
        appendVariableLength(out, c.value);
        EXPECT_EQ(ByteList(out.begin(), out.end()), c.bytes) << c.value;
    }
}

TEST(MidiVariableLength, ReadsAtMostFiveBytes)
{
    // 768 = 6 × 128 reads from 0x86 0x00 and leaves the trailing 0x55. The reader stops after a
    // fifth byte even if its high bit is set, so the six-byte case yields 1 << 28 with one byte
    // left. Five bytes can carry more than 31 bits, and 0xFF 0xFF 0xFF 0xFF 0x7F is held at the
    // int32 maximum.
    const struct
    {
        ByteList bytes;
        std::optional<std::int32_t> value;
        std::size_t bytesLeft;
    } cases[] = {
        {{0x00}, 0, 0},
        {{0x86, 0x00, 0x55}, 768, 1},
        {{0x81, 0x80, 0x80, 0x80, 0x00}, 0x10000000, 0},
        {{0x81, 0x80, 0x80, 0x80, 0x80, 0x55}, 0x10000000, 1},
        {{0xFF, 0xFF, 0xFF, 0xFF, 0x7F}, std::numeric_limits<std::int32_t>::max(), 0},
        {{0x81, 0x80}, std::nullopt, 0},
        {{}, std::nullopt, 0},
    };
    for (const auto& c : cases) {
        BufferByteSource source(c.bytes);
        EXPECT_EQ(readVariableLength(source), c.value);
        // Size minus position is how far the reader advanced; a cut-off value such as {0x81, 0x80}
        // consumes both bytes and still yields nullopt.
        EXPECT_EQ(c.bytes.size() - source.position(), c.bytesLeft);
    }
}

// Each Set makes its kind of message; only the Get of that kind accepts it.
TEST(MidiEventObject, EachSetMakesItsMessageAndOnlyItsGetReadsIt)
{
    // metaType is compared only when status is 0xFF. data is every byte after the status. get
    // returns true only when its Get accepts and every output matches what set stored.
    struct Kind
    {
        const char* name;
        std::function<void(CMidiEvent&)> set;
        std::uint8_t status;
        std::uint8_t metaType;
        ByteList data;
        std::function<bool(CMidiEvent&)> get;
    };
    // These outputs are shared by every get; a Get that refuses must leave them untouched, which
    // the inner loop checks against these sentinel values.
    std::int16_t a = -1, b = -1, c = -1, d = -1;
    double tempo = -1.0;
    std::string text;
    // A channel status is the kind in the high nibble plus the channel, so note-off on channel 3
    // is 0x83. System exclusive byte 5 pads indices 0 to 4 with zeros. A tempo of 120 is
    // 60,000,000 / 120 = 500000 µs per quarter, 0x07A120.
    const Kind kinds[] = {
        {"note off",
         [](CMidiEvent& e) { e.midiNoteOffSet(3, 60, 100); },
         0x83,
         0,
         {60, 100},
         [&](CMidiEvent& e) { return e.midiNoteOffGet(a, b, c) && a == 3 && b == 60 && c == 100; }},
        {"note on",
         [](CMidiEvent& e) { e.midiNoteOnSet(3, 60, 100); },
         0x93,
         0,
         {60, 100},
         [&](CMidiEvent& e) { return e.midiNoteOnGet(a, b, c) && a == 3 && b == 60 && c == 100; }},
        {"key pressure",
         [](CMidiEvent& e) { e.midiPolyphonicKeyPressureSet(4, 61, 20); },
         0xA4,
         0,
         {61, 20},
         [&](CMidiEvent& e) {
             return e.midiPolyphonicKeyPressureGet(a, b, c) && a == 4 && b == 61 && c == 20;
         }},
        {"control change",
         [](CMidiEvent& e) { e.midiControlChangeSet(5, 7, 90); },
         0xB5,
         0,
         {7, 90},
         [&](CMidiEvent& e) {
             return e.midiControlChangeGet(a, b, c) && a == 5 && b == 7 && c == 90;
         }},
        {"program change",
         [](CMidiEvent& e) { e.midiProgramChangeSet(6, 12); },
         0xC6,
         0,
         {12},
         [&](CMidiEvent& e) { return e.midiProgramChangeGet(a, b) && a == 6 && b == 12; }},
        {"after touch",
         [](CMidiEvent& e) { e.midiChannelAfterTouchSet(7, 33); },
         0xD7,
         0,
         {33},
         [&](CMidiEvent& e) { return e.midiChannelAfterTouchGet(a, b) && a == 7 && b == 33; }},
        {"pitch bend",
         [](CMidiEvent& e) { e.midiChannelPitchBendSet(2, 0, 64); },
         0xE2,
         0,
         {0, 64},
         [&](CMidiEvent& e) { return e.midiPitchBendGet(a, b, c) && a == 2 && b == 0 && c == 64; }},
        {"system exclusive",
         [](CMidiEvent& e) { e.midiSystemExclusiveByteSet(5, 0x41); },
         0xF0,
         0,
         {0, 0, 0, 0, 0, 0x41},
         [&](CMidiEvent& e) { return e.midiSystemExclusiveByteGet(5, a) && a == 0x41; }},
        {"sequence number",
         [](CMidiEvent& e) { e.metaSequenceNumberSet(1, 2); },
         0xFF,
         0x00,
         {1, 2},
         [&](CMidiEvent& e) { return e.metaSequenceNumberGet(a, b) && a == 1 && b == 2; }},
        {"text",
         [](CMidiEvent& e) { e.metaTextSet("abc"); },
         0xFF,
         0x01,
         {0x61, 0x62, 0x63},
         [&](CMidiEvent& e) { return e.metaTextGet(text) && text == "abc"; }},
        {"end of track",
         [](CMidiEvent& e) { e.metaEndOfTrackSet(); },
         0xFF,
         0x2F,
         {},
         [](CMidiEvent& e) { return e.metaEndOfTrackGet(); }},
        {"tempo",
         [](CMidiEvent& e) { e.metaTempoSet(120.0); },
         0xFF,
         0x51,
         {0x07, 0xA1, 0x20},
         [&](CMidiEvent& e) { return e.metaTempoGet(tempo) && tempo == 120.0; }},
        {"time signature",
         [](CMidiEvent& e) { e.metaTimeSignatureSet(4, 2, 24, 8); },
         0xFF,
         0x58,
         {4, 2, 24, 8},
         [&](CMidiEvent& e) {
             return e.metaTimeSignatureGet(a, b, c, d) && a == 4 && b == 2 && c == 24 && d == 8;
         }},
    };
    // Every kind is made once, then every Get is tried on it, so each pairing of message and
    // reader is covered.
    for (const Kind& made : kinds) {
        Ref<CMidiEvent> event = newEvent();
        made.set(*event);
        EXPECT_EQ(event->event().status, made.status) << made.name;
        if (made.status == 0xFF) {
            EXPECT_EQ(event->event().metaType, made.metaType) << made.name;
        }
        EXPECT_EQ(event->event().data, made.data) << made.name;
        for (const Kind& asked : kinds) {
            // The sentinels are reset before each Get, so outputs left by an earlier accepting Get
            // cannot hide a Get that writes while refusing.
            a = b = c = d = -1;
            tempo = -1.0;
            text = "untouched";
            const bool accepted = asked.get(*event);
            // Comparing the addresses of the Kind objects accepts only the Get from the same row
            // as the Set.
            EXPECT_EQ(accepted, &asked == &made) << made.name << " read as " << asked.name;
            if (&asked != &made) {
                EXPECT_TRUE(a == -1 && b == -1 && c == -1 && d == -1 && tempo == -1.0 &&
                            text == "untouched")
                    << made.name << " read as " << asked.name;
            }
        }
    }
}

TEST(MidiEventObject, NoteOffOrOnReadsBothAndAZeroVelocityNoteOnStaysANoteOn)
{
    Ref<CMidiEvent> event = newEvent();
    std::int16_t channel = -1, key = -1, velocity = -1;
    // A note-on of velocity 0 is kept as a note-on: its own Get accepts it and reports velocity 0,
    // the note-off Get refuses it, and the combined Get takes it.
    event->midiNoteOnSet(3, 60, 0);
    EXPECT_TRUE(event->midiNoteOnGet(channel, key, velocity));
    EXPECT_EQ(velocity, 0);
    EXPECT_TRUE(event->midiNoteOffOrOnGet(channel, key, velocity));
    EXPECT_FALSE(event->midiNoteOffGet(channel, key, velocity));
    event->midiNoteOffSet(9, 36, 64);
    // The combined Get fills its outputs from a true note-off as well.
    EXPECT_TRUE(event->midiNoteOffOrOnGet(channel, key, velocity));
    EXPECT_EQ(channel, 9);
    EXPECT_EQ(key, 36);
    EXPECT_EQ(velocity, 64);
    event->midiControlChangeSet(1, 2, 3);
    // Any status other than note-on or note-off is refused by the combined Get.
    EXPECT_FALSE(event->midiNoteOffOrOnGet(channel, key, velocity));
}

// Out-of-range channels would change the message type and data bytes above
// 127 would read as status bytes, so the Sets keep every message valid.
TEST(MidiEventObject, ChannelMessagesKeepChannelAndDataInRange)
{
    Ref<CMidiEvent> event = newEvent();
    // Channel 20 is clamped to 15, giving 0x9F; key 300 and velocity 200 are clamped to 127.
    event->midiNoteOnSet(20, 300, 200);
    EXPECT_EQ(event->event().status, 0x9F);
    EXPECT_EQ(event->event().data, (ByteList{127, 127}));
    // Negative channel and controller are clamped to 0, and 128 to 127, giving status 0xB0 and
    // data {0, 127}.
    event->midiControlChangeSet(-1, -5, 128);
    EXPECT_EQ(event->event().status, 0xB0);
    EXPECT_EQ(event->event().data, (ByteList{0, 127}));

    // A byte stored raw is still written as a data byte.
    event->midiNoteOnSet(0, 60, 100);
    // setDataByte stores 200 as it is and dataByte returns it, but write clamps every data byte to
    // 127 (0x7F).
    event->setDataByte(1, 200);
    EXPECT_EQ(event->dataByte(1), 200);
    EXPECT_EQ(writtenBytes(*event), (ByteList{0x00, 0x90, 0x3C, 0x7F}));
}

TEST(MidiEventObject, GettersNeverReadPastTheData)
{
    Ref<CMidiEvent> event = newEvent();
    std::int16_t channel = -1, key = -1, velocity = -1;
    event->midiNoteOnSet(1, 60, 100);
    // Cutting the data to one byte leaves a note-on without its velocity; the Get needs both data
    // bytes, so it refuses and leaves key unchanged.
    event->setSize(1);
    EXPECT_FALSE(event->midiNoteOnGet(channel, key, velocity));
    EXPECT_EQ(key, -1);
    // Written whole all the same, the missing byte as 0.
    EXPECT_EQ(writtenBytes(*event), (ByteList{0x00, 0x91, 0x3C, 0x00}));

    double tempo = -1.0;
    event->metaTempoSet(120.0);
    // A tempo needs three data bytes, so two are refused.
    event->setSize(2);
    EXPECT_FALSE(event->metaTempoGet(tempo));
    event->setSize(3);
    // Three zero bytes mean zero microseconds per quarter, which the Get refuses, leaving tempo at
    // -1.
    event->setDataByte(0, 0);
    event->setDataByte(1, 0);
    event->setDataByte(2, 0);
    EXPECT_FALSE(event->metaTempoGet(tempo)); // no tempo of zero microseconds
    EXPECT_EQ(tempo, -1.0);
}

TEST(MidiEventObject, DataAndSizeStayWithinTheData)
{
    Ref<CMidiEvent> event = newEvent();
    // A default event has two data bytes.
    EXPECT_EQ(event->size(), 2);
    // Indices outside the data read as 0 instead of failing.
    EXPECT_EQ(event->dataByte(-1), 0);
    EXPECT_EQ(event->dataByte(2), 0);
    // Writing at index 10 grows the data to 11 bytes and fills the gap with zeros; only the low 8
    // bits of 0x1FF are kept, so the stored byte is 0xFF.
    event->setDataByte(10, 0x1FF);
    EXPECT_EQ(event->size(), 11);
    EXPECT_EQ(event->dataByte(10), 0xFF);
    EXPECT_EQ(event->dataByte(5), 0);
    // A negative index is ignored, and so is a negative size, leaving 11 bytes; size 0 then
    // empties the data.
    event->setDataByte(-1, 5);
    event->setSize(-1);
    EXPECT_EQ(event->size(), 11);
    event->setSize(0);
    EXPECT_EQ(event->size(), 0);

    // A system-exclusive byte at a negative index only sets the status.
    event->midiSystemExclusiveByteSet(-3, 7);
    // With a negative index only the status becomes 0xF0; the size stays 0, so reading byte 0
    // fails.
    EXPECT_EQ(event->event().status, 0xF0);
    EXPECT_EQ(event->size(), 0);
    std::int16_t value = -1;
    EXPECT_FALSE(event->midiSystemExclusiveByteGet(0, value));
}

TEST(MidiEventObject, TempoIsStoredAsTruncatedMicrosecondsPerQuarter)
{
    Ref<CMidiEvent> event = newEvent();
    double tempo = 0.0;
    // 60,000,000 / 90 = 666666.67, truncated to 666666 = 0x0A2C2A; reading it back gives 60e6 /
    // 666666, a little above 90.
    EXPECT_TRUE(event->metaTempoSet(90.0));
    EXPECT_EQ(event->event().data, (ByteList{0x0A, 0x2C, 0x2A})); // 666666
    EXPECT_TRUE(event->metaTempoGet(tempo));
    EXPECT_DOUBLE_EQ(tempo, 60000000.0 / 666666);

    // 0.001 beats per minute needs 6e10 µs, more than 24 bits hold, so the value is clamped to
    // 0xFFFFFF and the Set still succeeds.
    EXPECT_TRUE(event->metaTempoSet(0.001)); // slower than three bytes hold
    EXPECT_EQ(event->event().data, (ByteList{0xFF, 0xFF, 0xFF}));
    // Zero, negative and NaN tempos return false and keep the clamped data from before.
    for (const double bad : {0.0, -60.0, std::nan("")}) {
        EXPECT_FALSE(event->metaTempoSet(bad));
        EXPECT_EQ(event->event().data, (ByteList{0xFF, 0xFF, 0xFF}));
    }
}

TEST(MidiEventObject, WritesEveryEventWithItsStatusByte)
{
    Ref<CMidiEvent> event = newEvent();
    event->midiNoteOnSet(3, 60, 100);
    // Delta 0 is the single byte 0x00, followed by status 0x93, key 0x3C and velocity 0x64.
    EXPECT_EQ(writtenBytes(*event), (ByteList{0x00, 0x93, 0x3C, 0x64}));
    event->midiProgramChangeSet(1, 5);
    // 768 ticks = 6 × 128, written as 0x86 0x00.
    event->setDeltaTicks(768);
    EXPECT_EQ(writtenBytes(*event), (ByteList{0x86, 0x00, 0xC1, 0x05}));
    event->setDeltaTicks(0);
    event->metaTextSet("abc");
    // A meta event is written as 0xFF, its type, a variable-length length and then the bytes, here
    // 0x03 followed by "abc".
    EXPECT_EQ(writtenBytes(*event), (ByteList{0x00, 0xFF, 0x01, 0x03, 0x61, 0x62, 0x63}));
    event->metaEndOfTrackSet();
    EXPECT_EQ(writtenBytes(*event), (ByteList{0x00, 0xFF, 0x2F, 0x00}));
    // A negative delta is written as 0.
    event->setDeltaTicks(-5);
    EXPECT_EQ(writtenBytes(*event), (ByteList{0x00, 0xFF, 0x2F, 0x00}));
}

TEST(MidiEventObject, WriteReportsWhatCouldNotBeWritten)
{
    Ref<CMidiEvent> event = newEvent();
    Pipe pipe;
    // With no message, write returns 1 and puts nothing into the pipe.
    EXPECT_EQ(event->write(pipe.writeEnd()), 1); // a fresh event has no message
    EXPECT_EQ(pipe.drain(), ByteList{});

    event->midiNoteOnSet(0, 60, 100);
    const int readOnly = ::open("/dev/null", O_RDONLY);
    // A descriptor opened read-only and the descriptor -1 both make write return 1.
    EXPECT_EQ(event->write(readOnly), 1);
    ::close(readOnly);
    EXPECT_EQ(event->write(-1), 1);
}

TEST(MidiEventObject, ReadTakesExactlyOneEventFromTheDescriptor)
{
    Pipe pipe;
    // All four events sit in one pipe, so each read must stop at the end of its own event.
    pipe.feed({0x00, 0xE0, 0x00, 0x40});                         // pitch bend
    pipe.feed({0x10, 0x3E, 0x50});                               // running status
    pipe.feed({0x00, 0xF0, 0x05, 0x43, 0x12, 0x00, 0x07, 0xF7}); // system exclusive
    pipe.feed({0x05, 0x90, 0x3C, 0x64});
    Ref<CMidiEvent> event = newEvent();

    EXPECT_EQ(event->read(pipe.readEnd()), 0);
    EXPECT_EQ(event->event().status, 0xE0);
    EXPECT_EQ(event->event().data, (ByteList{0x00, 0x40}));

    // The second event has no status byte: 0x3E is a data byte, so the previous status 0xE0 is
    // reused, and the delta 0x10 is taken first.
    EXPECT_EQ(event->read(pipe.readEnd()), 0);
    EXPECT_EQ(event->deltaTicks(), 0x10);
    EXPECT_EQ(event->event().status, 0xE0);
    EXPECT_EQ(event->event().data, (ByteList{0x3E, 0x50}));

    // For system exclusive, the length byte 0x05 and the closing 0xF7 are kept as data, so writing
    // the event back reproduces its input after the delta.
    EXPECT_EQ(event->read(pipe.readEnd()), 0);
    EXPECT_EQ(event->event().status, 0xF0);
    EXPECT_EQ(event->event().data, (ByteList{0x05, 0x43, 0x12, 0x00, 0x07, 0xF7}));
    EXPECT_EQ(writtenBytes(*event), (ByteList{0x00, 0xF0, 0x05, 0x43, 0x12, 0x00, 0x07, 0xF7}));

    // The fourth event is still in the pipe, which shows that the three reads took no more than
    // their own bytes.
    EXPECT_EQ(pipe.drain(), (ByteList{0x05, 0x90, 0x3C, 0x64}));
}

// 0 for a whole event; 1 plus the bytes of the fixed part (status, fixed data,
// meta type) that were there; 1 when the variable part is short.
TEST(MidiEventObject, ReadResultTellsHowFarAShortEventGot)
{
    // {0x00, 0x90} gives 2: one plus the status byte. {0x00, 0xFF, 0x51} gives 3: status and meta
    // type. A tempo that declares length 3 but holds one byte gives 1, because its variable part
    // is short. A text length of 0x8F 0xFF 0xFF 0x7F far exceeds the two bytes present, and also
    // gives 1. The stray data byte 0x3C counts as one byte of the fixed part.
    const struct
    {
        ByteList bytes;
        std::int32_t result;
    } cases[] = {
        {{}, 1},
        {{0x20}, 1},
        {{0x00, 0x90}, 2},
        {{0x00, 0x90, 0x3C}, 3},
        {{0x00, 0xC0}, 2},
        {{0x00, 0xFF}, 2},
        {{0x00, 0xFF, 0x51}, 3},
        {{0x00, 0xFF, 0x51, 0x03, 0x07}, 1},
        {{0x00, 0xFF, 0x01, 0x8F, 0xFF, 0xFF, 0x7F, 0x61, 0x62}, 1},
        {{0x00, 0xF0, 0x05, 0x43}, 1},
        {{0x00, 0x3C, 0x64}, 2}, // a data byte with no status before it
    };
    for (const auto& c : cases) {
        Pipe pipe;
        pipe.feed(c.bytes);
        // Closing the write end lets read see end of file instead of waiting for bytes that never
        // come.
        pipe.closeWriteEnd();
        Ref<CMidiEvent> event = newEvent();
        // The "kept" text shows that a failed read leaves the previous message in place.
        event->metaTextSet("kept");
        EXPECT_EQ(event->read(pipe.readEnd()), c.result) << c.bytes.size();
        std::string text;
        EXPECT_TRUE(event->metaTextGet(text) && text == "kept") << c.bytes.size();
    }

    Pipe pipe;
    pipe.feed({0x20});
    pipe.closeWriteEnd();
    Ref<CMidiEvent> event = newEvent();
    // Only a delta is present, so read reports 1, yet the delta 0x20 is stored all the same.
    EXPECT_EQ(event->read(pipe.readEnd()), 1);
    EXPECT_EQ(event->deltaTicks(), 0x20);
}
