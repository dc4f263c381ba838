/*
 * Tests CScore's MIDI export and import together with CMidiFile, the object that holds a header
 * and tracks of events and reads, writes and iterates them. Export maps each note's instrument to
 * a track and channel, its pitch and loudness to a key and velocity, and its times to ticks at 768
 * ticks per second. Import turns note-on and note-off pairs back into notes, following the
 * division, running status and tempo events. Two tests require the direct export and import in
 * CScore to match what CMidiFile's noteAdd, write, read and eventIterator produce, byte for byte
 * and note for note. Files are built from chunk, header and big-endian helpers, some of them
 * deliberately damaged.
 */
#include "framework/tests/file_size_limit.h"
#include "framework/tests/temporary_directory.h"
#include "framework/tests/unprivileged_run.h"
#include "framework/ui_services.h"
#include "midi/midi_file.h"
#include "midi_test_support.h"
#include "score.h"
#include "tests/note_fields.h"

#include <cerrno>
#include <cmath>
#include <filesystem>
#include <gtest/gtest.h>
#include <limits>
#include <string_view>

using namespace morvane;
using namespace morvane::automation;
using namespace morvane::palvero;
using namespace morvane::palvero::test_support;
using framework::test_support::TemporaryDirectory;
using morvane::palvero::test_support::fieldsOf;

namespace {

using Note = std::vector<double>;

Ref<CScore> newScore()
{
    return Ref<CScore>::share(new CScore);
}

Ref<CMidiFile> newFile()
{
    return Ref<CMidiFile>::share(new CMidiFile);
}

// Each note becomes its fields as a vector, in noteAdd's argument order with the final field last,
// so the tests compare notes as plain vectors of doubles.
std::vector<Note> notesOf(CScore& score)
{
    std::vector<Note> notes;
    for (const CNote& note : score.data().notes)
        notes.push_back(fieldsOf(note));
    return notes;
}

// The size is asserted first so that the loop never indexes past actual; the 1e-9 tolerance allows
// for the rounding of times to ticks.
void expectNotesNear(const std::vector<Note>& actual, const std::vector<Note>& expected)
{
    ASSERT_EQ(actual.size(), expected.size());
    for (std::size_t i = 0; i < actual.size(); ++i)
        for (std::size_t field = 0; field < expected[i].size(); ++field)
            EXPECT_NEAR(actual[i][field], expected[i][field], 1e-9)
                << "note " << i << " field " << field;
}

ByteList textBytes(std::string_view text)
{
    return ByteList(text.begin(), text.end());
}

// The most significant byte comes first: bigEndian(384, 2) gives {0x01, 0x80}. Bits above
// byteCount bytes are dropped.
ByteList bigEndian(std::uint32_t value, int byteCount)
{
    ByteList bytes;
    for (int shift = 8 * (byteCount - 1); shift >= 0; shift -= 8)
        bytes.push_back(static_cast<std::uint8_t>(value >> shift));
    return bytes;
}

// A chunk is a four-letter type, a 32-bit length and the data. claimedLength lets a case state a
// length that differs from the bytes actually present.
ByteList chunk(std::string_view type, const ByteList& data,
               std::optional<std::uint32_t> claimedLength = std::nullopt)
{
    return textBytes(type) +
           bigEndian(claimedLength.value_or(static_cast<std::uint32_t>(data.size())), 4) + data;
}

// A header chunk holds six bytes of data: format, track count and division, each 16 bits.
ByteList header(std::uint16_t format, std::uint16_t trackCount, std::uint16_t division)
{
    return chunk("MThd", bigEndian(format, 2) + bigEndian(trackCount, 2) + bigEndian(division, 2));
}

// A note on key 60 from tick 0 to tick 96, then the end of the track.
const ByteList NoteTrack = {0x00, 0x90, 0x3C, 0x40, 0x60, 0x80, 0x3C, 0x40, 0x00, 0xFF, 0x2F, 0x00};

std::string dataFile(std::string_view name)
{
    return std::string(MIDI_TEST_DATA_DIR) + "/" + std::string(name);
}

// The notes in the order the iterator gives them.
std::vector<Note> iterate(CMidiFile& file, std::int32_t track = 0, std::int32_t event = 0)
{
    std::vector<Note> notes;
    Note note(5);
    // eventIterator returns 1 for each note it produces and advances the track and event cursor,
    // which lives here in the caller; the five slots are overwritten each time and copied into the
    // list.
    while (file.eventIterator(track, event, note[0], note[1], note[2], note[3], note[4]) == 1)
        notes.push_back(note);
    return notes;
}

} // namespace

TEST(MidiExport, WritesTheWorkedExampleByteForByteAndReadsItBack)
{
    TemporaryDirectory directory;
    const std::string path = directory.file("worked.mid");
    Ref<CScore> score = newScore();
    score->noteAdd(1, 0.0, 1.0, 8.0, 80, 0);
    score->noteAdd(2, 0.5, 0.25, 8.25, 96, 0);
    // The notes are instrument 1 at 0 s for 1 s at octave 8, and instrument 2 at 0.5 s for 0.25 s
    // at octave 8.25.
    ASSERT_EQ(score->exportMidi(path), 0);

    // Header: format 1, three tracks, 0x0180 = 384 ticks per quarter. Track 0 holds time signature
    // 4/2/24/8, tempo 0x07A120 = 500000 µs per quarter and end of track, 19 bytes. Track 1 is a
    // note-on on channel 0, key 60, velocity 105, then after 0x86 0x00 = 768 ticks = 1 s its
    // note-off. Track 2 starts after 0x83 0x00 = 384 ticks = 0.5 s on channel 1, key 63, velocity
    // 126, and ends after 0x81 0x40 = 192 ticks = 0.25 s.
    const ByteList expected =
        ByteList{0x4D, 0x54, 0x68, 0x64, 0x00, 0x00, 0x00,
                 0x06, 0x00, 0x01, 0x00, 0x03, 0x01, 0x80} +
        ByteList{0x4D, 0x54, 0x72, 0x6B, 0x00, 0x00, 0x00, 0x13, 0x00, 0xFF, 0x58, 0x04, 0x04, 0x02,
                 0x18, 0x08, 0x00, 0xFF, 0x51, 0x03, 0x07, 0xA1, 0x20, 0x00, 0xFF, 0x2F, 0x00} +
        ByteList{0x4D, 0x54, 0x72, 0x6B, 0x00, 0x00, 0x00, 0x0D, 0x00, 0x90, 0x3C,
                 0x69, 0x86, 0x00, 0x80, 0x3C, 0x69, 0x00, 0xFF, 0x2F, 0x00} +
        ByteList{0x4D, 0x54, 0x72, 0x6B, 0x00, 0x00, 0x00, 0x0E, 0x83, 0x00, 0x91,
                 0x3F, 0x7E, 0x81, 0x40, 0x81, 0x3F, 0x7E, 0x00, 0xFF, 0x2F, 0x00};
    EXPECT_EQ(readFileBytes(path), expected);

    Ref<CScore> imported = newScore();
    ASSERT_EQ(imported->importMidi(path), 0);
    // The export reads back to the same notes, because every time in this example falls on a whole
    // tick.
    expectNotesNear(notesOf(*imported),
                    {{1, 0.0, 1.0, 8.0, 80.0, 0.0}, {2, 0.5, 0.25, 8.25, 96.0, 0.0}});
}

TEST(MidiExport, AnEmptyScoreWritesTrackZeroAloneOverWhateverWasThere)
{
    TemporaryDirectory directory;
    const std::string path = directory.file("empty.mid");
    // The file is first filled with 5000 bytes, so the size check proves that export truncates it.
    writeFileBytes(path, ByteList(5000, 0xAA));
    ASSERT_EQ(newScore()->exportMidi(path), 0);
    const ByteList bytes = readFileBytes(path);
    // 14 header bytes, 8 bytes of track chunk header and 19 bytes of track 0 data.
    ASSERT_EQ(bytes.size(), 14u + 8u + 19u);
    // Bytes 10 and 11 are the track count, 1. Bytes 18 to 21 are the length of track 0, 19.
    EXPECT_EQ(ByteList(bytes.begin() + 10, bytes.begin() + 12), (ByteList{0x00, 0x01}));
    EXPECT_EQ(ByteList(bytes.begin() + 18, bytes.begin() + 22), (ByteList{0x00, 0x00, 0x00, 0x13}));
}

TEST(MidiExport, InstrumentsChooseTrackAndChannel)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double infinity = std::numeric_limits<double>::infinity();
    // The instrument is truncated and folded onto 1 to 16 as (n − 1) mod 16 + 1; that number is
    // the track, and the channel is one less. So 20 goes to track 4 on channel 3, and 1e12, a
    // multiple of 16, goes to track 16. Instruments below 1, NaN or infinite instruments, and NaN
    // or infinite starts are refused.
    const struct
    {
        double instrument;
        double start;
        std::int32_t result;
        std::size_t track;
        std::uint8_t noteOnStatus;
    } cases[] = {
        {1.0, 0.0, 2, 1, 0x90},   {1.9, 0.0, 2, 1, 0x90},   {3.0, 0.0, 2, 3, 0x92},
        {16.0, 0.0, 2, 16, 0x9F}, {17.0, 0.0, 2, 1, 0x90},  {20.0, 0.0, 2, 4, 0x93},
        {1e12, 0.0, 2, 16, 0x9F}, {0.5, 0.0, 0, 0, 0},      {-2.0, 0.0, 0, 0, 0},
        {nan, 0.0, 0, 0, 0},      {infinity, 0.0, 0, 0, 0}, {1.0, nan, 0, 0, 0},
        {1.0, infinity, 0, 0, 0},
    };
    for (const auto& c : cases) {
        Ref<CMidiFile> file = newFile();
        // An accepted note returns 2 and a refused one returns 0.
        EXPECT_EQ(file->noteAdd(c.instrument, c.start, 1.0, 8.0, 80.0), c.result) << c.instrument;
        if (c.result == 0) {
            // A refused note leaves only track 0.
            EXPECT_EQ(file->tracks().size(), 1u) << c.instrument;
            continue;
        }
        // The track list grows to reach the note's track, so it holds c.track + 1 entries.
        ASSERT_EQ(file->tracks().size(), c.track + 1) << c.instrument;
        const std::vector<MidiEvent>& events = file->tracks()[c.track].events();
        EXPECT_EQ(events[0].status, c.noteOnStatus) << c.instrument;
        // The note-off follows the note-on in the same track, with the status 0x10 lower on the
        // same channel.
        EXPECT_EQ(events[1].status, c.noteOnStatus - 0x10) << c.instrument;
    }

    // Tracks without notes are not written, but the header counts what is.
    TemporaryDirectory directory;
    Ref<CScore> score = newScore();
    score->noteAdd(1, 0, 1, 8, 80, 0);
    score->noteAdd(3, 0, 1, 8, 80, 0);
    ASSERT_EQ(score->exportMidi(directory.file("two.mid")), 0);
    const ByteList bytes = readFileBytes(directory.file("two.mid"));
    // Instruments 1 and 3 give a count of 3: track 0, track 1 and track 3. Track 2, which has no
    // notes, is neither written nor counted.
    EXPECT_EQ(ByteList(bytes.begin() + 10, bytes.begin() + 12), (ByteList{0x00, 0x03}));
    Ref<CScore> imported = newScore();
    ASSERT_EQ(imported->importMidi(directory.file("two.mid")), 0);
    expectNotesNear(notesOf(*imported), {{1, 0, 1, 8, 80, 0}, {3, 0, 1, 8, 80, 0}});
}

TEST(MidiExport, PitchAndLoudnessBecomeKeyAndVelocity)
{
    // The key is (octave − 3) × 12, truncated with a small tolerance, so 8.25 gives 63, 7.99 gives
    // 59 and 8 − 1e-9 still gives 60; it is clamped to 0..127. The velocity is the loudness ×
    // 126/96, rounded and clamped to 1..127: 80 gives 105 and 60 gives 79 (78.75).
    const struct
    {
        double octave;
        double decibels;
        std::uint8_t key;
        std::uint8_t velocity;
    } cases[] = {
        {8.0, 96.0, 60, 126},       {8.25, 80.0, 63, 105},
        {7.99, 0.5, 59, 1}, // a velocity of 0 would read back as a note-off
        {2.5, -10.0, 0, 1}, // below the lowest key
        {20.0, 200.0, 127, 127},    {61 * 0.08333333333333333 + 3.0, 0.0, 61, 1},
        {8.0 - 1e-9, 60.0, 60, 79}, // a hair below a semitone still is that semitone
    };
    for (const auto& c : cases) {
        Ref<CMidiFile> file = newFile();
        file->noteAdd(1, 0, 1, c.octave, c.decibels);
        // The note-on comes first, and the note-off repeats its key and velocity.
        const MidiEvent& noteOn = file->tracks()[1].events()[0];
        EXPECT_EQ(noteOn.data, (ByteList{c.key, c.velocity})) << c.octave << " " << c.decibels;
        EXPECT_EQ(file->tracks()[1].events()[1].data, noteOn.data);
    }
}

TEST(MidiExport, TicksComeFromEachEventsOwnTimeSoErrorsDoNotAddUp)
{
    Ref<CMidiFile> file = newFile();
    // 384 ticks per quarter at 0.5 s per quarter gives 768 ticks per second, so one tick lasts
    // 1/768 s.
    EXPECT_DOUBLE_EQ(file->secondsPerTick(), 0.0013020833333333333);
    file->noteAdd(1, 0.1, 1.0, 8.0, 80.0);
    file->sort();
    // The events are sorted before their deltas are read; 0.1 s × 768 = 76.8 ticks, truncated to
    // 76.
    EXPECT_EQ(file->tracks()[1].events()[0].deltaTicks, 76); // 76.8 truncated

    TemporaryDirectory directory;
    Ref<CScore> score = newScore();
    for (int n = 0; n < 10; ++n)
        score->noteAdd(1, n * 0.1, 0.1, 8.0 + n / 12.0, 80, 0);
    ASSERT_EQ(score->exportMidi(directory.file("steps.mid")), 0);
    Ref<CScore> imported = newScore();
    ASSERT_EQ(imported->importMidi(directory.file("steps.mid")), 0);
    const std::vector<Note> notes = notesOf(*imported);
    ASSERT_EQ(notes.size(), 10u);
    for (int n = 0; n < 10; ++n) {
        // Each start and end is truncated from its own absolute tick time, so lengths come out as
        // 76 or 77 ticks and errors do not accumulate. The 1e-6 keeps products that are whole in
        // exact arithmetic, such as 5 × 76.8 = 384, from losing a tick.
        EXPECT_DOUBLE_EQ(notes[n][1], std::trunc(n * 76.8 + 1e-6) / 768.0) << n;
        EXPECT_DOUBLE_EQ(notes[n][1] + notes[n][2], std::trunc((n + 1) * 76.8 + 1e-6) / 768.0) << n;
    }
    // Note 1 starts at tick 76, which is 76/768 = 0.098958333 s.
    EXPECT_NEAR(notes[1][1], 0.098958333, 1e-9);
}

TEST(MidiExport, NotesOfNoOrNegativeLengthAndOverlappingNotesComeBack)
{
    TemporaryDirectory directory;
    Ref<CScore> score = newScore();
    score->noteAdd(1, 1.0, 0.0, 8.0, 80, 0);
    // A zero length and a negative length both come back as length 0 at the note's start.
    score->noteAdd(2, 1.0, -3.0, 8.0, 80, 0);
    // Two notes overlap on one key; on import the first note-on pairs with the first note-off, so
    // both keep their lengths and loudnesses.
    score->noteAdd(3, 0.0, 1.0, 8.0, 80, 0); // two notes on one key
    score->noteAdd(3, 0.5, 1.0, 8.0, 96, 0);
    ASSERT_EQ(score->exportMidi(directory.file("short.mid")), 0);
    Ref<CScore> imported = newScore();
    ASSERT_EQ(imported->importMidi(directory.file("short.mid")), 0);
    expectNotesNear(notesOf(*imported), {{1, 1.0, 0.0, 8.0, 80, 0},
                                         {2, 1.0, 0.0, 8.0, 80, 0},
                                         {3, 0.0, 1.0, 8.0, 80, 0},
                                         {3, 0.5, 1.0, 8.0, 96, 0}});
}

// Every key, loudness and tick position read from a file is written again as it was.
TEST(MidiExport, ARoundTripKeepsEveryKeyVelocityAndTick)
{
    TemporaryDirectory directory;
    Ref<CScore> score = newScore();
    // The keys run 0..127 over instruments 1..16. The factor 0.7619... is 96/126, so (key % 127 +
    // 1) gives whole velocities 1..127.
    for (int key = 0; key < 128; ++key)
        score->noteAdd(key % 16 + 1, key * 0.1, 0.05 + 0.01 * (key % 5), key / 12.0 + 3.0,
                       (key % 127 + 1) * 0.7619047619047619, 0);
    ASSERT_EQ(score->exportMidi(directory.file("first.mid")), 0);
    Ref<CScore> imported = newScore();
    ASSERT_EQ(imported->importMidi(directory.file("first.mid")), 0);
    EXPECT_EQ(imported->noteCount(), 128);
    // Exporting the imported score must reproduce the first file byte for byte, so import loses no
    // key, velocity or tick.
    ASSERT_EQ(imported->exportMidi(directory.file("second.mid")), 0);
    EXPECT_EQ(readFileBytes(directory.file("second.mid")),
              readFileBytes(directory.file("first.mid")));
}

// ExportMidi encodes the notes straight into the file's bytes; they are the
// bytes, to the last one, that the file object writes after a NoteAdd of
// each note.
TEST(MidiExport, WritesWhatTheFileObjectWrites)
{
    const double infinity = std::numeric_limits<double>::infinity();
    std::vector<std::vector<Note>> scores = {
        {},
        {{1, 0, 1, 8, 80, 0}, {2, 0.5, 0.25, 8.25, 96, 0}},
        // equal times, zero and negative lengths, overlaps on one key
        {{1, 1, 0, 8, 60, 0}, {1, 1, 1, 8, 60, 0}, {1, 0.5, -2, 7, 50, 0}, {1, 1, 0.5, 8, 70, 0}},
        // instruments past 16 fold onto the channels; notes a file cannot hold
        {{17, 2, 1, 9, 40, 0},
         {1, 2, 1, 9, 40, 0},
         {0.5, 1, 1, 8, 60, 0},
         {3, infinity, 1, 8, 60, 0}},
        // times beyond the largest tick
        {{4, 1e9, 1, 8, 60, 0}, {4, 0, 1e12, 8, 60, 0}},
    };
    // A linear congruential generator with a fixed seed makes the 2000-note score the same on
    // every run; next scales the top 24 bits of the state by 2^24 into [low, high).
    std::uint32_t state = 99;
    const auto next = [&state](double low, double high) {
        state = state * 1664525u + 1013904223u;
        return low + (high - low) * (state >> 8) / double(1u << 24);
    };
    // Instruments 1 to 19 include values that fold onto channels; starts fall on eighths of a
    // second.
    std::vector<Note>& many = scores.emplace_back();
    for (int i = 0; i < 2000; ++i)
        many.push_back({std::trunc(next(1, 20)), std::trunc(next(0, 400)) / 8, next(0, 2),
                        next(4, 10), next(0, 100), 0});

    TemporaryDirectory directory;
    for (std::size_t s = 0; s < scores.size(); ++s) {
        Ref<CScore> score = newScore();
        Ref<CMidiFile> file = newFile();
        for (const Note& note : scores[s]) {
            score->noteAdd(note[0], note[1], note[2], note[3], note[4], note[5]);
            // CMidiFile's noteAdd takes no last field, so both objects receive the same five
            // values.
            file->noteAdd(note[0], note[1], note[2], note[3], note[4]);
        }
        ASSERT_EQ(score->exportMidi(directory.file("score.mid")), 0);
        ASSERT_EQ(file->open(directory.file("file.mid")), 0);
        ASSERT_EQ(file->write(), 0);
        EXPECT_EQ(readFileBytes(directory.file("score.mid")),
                  readFileBytes(directory.file("file.mid")))
            << "score " << s;
    }
}

TEST(MidiExport, FailuresGiveTheSystemErrorNumber)
{
    TemporaryDirectory directory;
    Ref<CScore> score = newScore();
    score->noteAdd(1, 0, 1, 8, 80, 0);
    // A missing directory gives ENOENT, a directory path gives EISDIR and an empty path gives
    // ENOENT.
    EXPECT_EQ(score->exportMidi(directory.file("missing/x.mid")), ENOENT);
    EXPECT_EQ(score->exportMidi(directory.path().string()), EISDIR);
    EXPECT_EQ(score->exportMidi(""), ENOENT);
    if (std::filesystem::exists("/dev/full")) {
        // /dev/full accepts the open but fails the write with ENOSPC; this case runs only where
        // that device exists.
        EXPECT_EQ(score->exportMidi("/dev/full"), ENOSPC);
    }
    {
        // A 16-byte file-size limit fails the write with EFBIG while the guard is in scope.
        const framework::test_support::FileSizeLimit fullDisk(16);
        EXPECT_EQ(score->exportMidi(directory.file("limited.mid")), EFBIG);
    }
    // After the failed write no partial file is left behind.
    EXPECT_FALSE(std::filesystem::exists(directory.file("limited.mid")));

    Ref<CMidiFile> file = newFile();
    // Before open there is no descriptor, so write and read give EBADF; after close, write gives
    // EBADF again.
    EXPECT_EQ(file->write(), EBADF);
    EXPECT_EQ(file->read(), EBADF);
    EXPECT_EQ(file->open(directory.file("x.mid")), 0);
    EXPECT_EQ(file->close(), 0);
    EXPECT_EQ(file->write(), EBADF);
}

TEST(MidiFileObject, OpenOpensTheFileForReadingAndWritingOrGivesTheErrorNumber)
{
    TemporaryDirectory directory;
    const std::string created = directory.file("new.mid");
    const std::string existing = directory.file("old.mid");
    writeFileBytes(existing, {1, 2, 3});
    const std::string folder = directory.file("folder.mid");
    std::filesystem::create_directory(folder);
    const struct
    {
        std::string path;
        std::int32_t error;
    } cases[] = {
        {created, 0},
        {existing, 0},
        {folder, EISDIR},
        {directory.file("none/x.mid"), ENOENT},
    };
    // open returns 0 or the system error number.
    for (const auto& c : cases)
        EXPECT_EQ(newFile()->open(c.path), c.error) << c.path;
    // Opening creates a missing file and leaves an existing one as it was.
    EXPECT_EQ(readFileBytes(created), ByteList{});
    // An existing file keeps its contents when opened.
    EXPECT_EQ(readFileBytes(existing), (ByteList{1, 2, 3}));

    // Denied to a user whom permissions bind.
    const std::string readOnly = directory.file("ro.mid");
    writeFileBytes(readOnly, {4});
    std::filesystem::permissions(readOnly, std::filesystem::perms(0444));
    // The file is 0444, so opening it for writing is denied; the directory is 0755 so that the
    // other user can reach the file at all. The open runs as an unprivileged user, because the
    // permission bits must apply to that user.
    std::filesystem::permissions(directory.path(), std::filesystem::perms(0755));
    const std::optional<int> refused =
        framework::test_support::runUnprivileged([&] { return newFile()->open(readOnly); });
    // The test fails rather than passes when no unprivileged user is available.
    ASSERT_TRUE(refused) << "no unprivileged user to open as";
    EXPECT_EQ(*refused, EACCES);
}

TEST(MidiImport, AMissingFileIsReportedAndNotCreated)
{
    TemporaryDirectory directory;
    framework::RecordingUiServices services;
    framework::ScopedUiServices installed(services);
    Ref<CScore> score = newScore();
    const std::string path = directory.file("missing.mid");
    // Import reports ENOENT, creates no file and adds no notes.
    EXPECT_EQ(score->importMidi(path), ENOENT);
    EXPECT_FALSE(std::filesystem::exists(path));
    EXPECT_EQ(score->noteCount(), 0);
    // The wait cursor is begun and ended once each, even on failure.
    EXPECT_EQ(services.callsOf(framework::UiCallKind::BeginWaitCursor).size(), 1u);
    EXPECT_EQ(services.callsOf(framework::UiCallKind::EndWaitCursor).size(), 1u);
}

// Files made by another program's writer, which uses running status.
TEST(MidiImport, ReadsAForeignFormat1FileWithATempoChange)
{
    Ref<CScore> score = newScore();
    ASSERT_EQ(score->importMidi(dataFile("foreign_format1.mid")), 0);
    // 0.7619... = 96/126 turns a velocity back into loudness, so velocity 126 becomes 96.
    const double perVelocity = 0.7619047619047619;
    expectNotesNear(notesOf(*score), {
                                         {1, 0.0, 0.5, 8.0, 100 * perVelocity, 0},
                                         {1, 0.0, 1.0, 8.0 + 4 / 12.0, 90 * perVelocity, 0},
                                         // after the tempo halves at 2 s
                                         {1, 2.0, 1.0, 8.0 + 7 / 12.0, 80 * perVelocity, 0},
                                         // overlapping notes pair first with first
                                         {10, 0.0, 0.5, 6.0, 127 * perVelocity, 0},
                                         {10, 0.25, 0.75, 6.0, 64 * perVelocity, 0},
                                     });
}

TEST(MidiImport, ReadsAForeignFormat0FileOfSeveralChannels)
{
    Ref<CScore> score = newScore();
    ASSERT_EQ(score->importMidi(dataFile("foreign_format0.mid")), 0);
    expectNotesNear(notesOf(*score), {
                                         {1, 0.0, 0.5, 8.0, 80.0, 0},
                                         {2, 0.0, 1.0, 8.0 + 2 / 12.0, 48.0, 0},
                                         {3, 1.0, 0.25, 8.0 + 4 / 12.0, 96.0, 0},
                                     });
}

TEST(MidiImport, TimeFollowsTheDivisionAndTheTempoEvents)
{
    // 0x0F4240 = 1,000,000 µs per quarter, a tempo of 60.
    const ByteList tempoOf60 = {0x00, 0xFF, 0x51, 0x03, 0x0F, 0x42, 0x40};
    // NoteTrack's note lasts 96 ticks. At 96 ticks per quarter and the default 500000 µs per
    // quarter that is 0.5 s. 0xE728 is 25 frames of 40 ticks, 1000 ticks per second, so 0.096 s.
    // At tempo 60 it is 1.0 s. In the last case 96 ticks at 0.5 s per quarter are followed by 96
    // ticks at 1 s per quarter, giving 1.5 s.
    const struct
    {
        const char* name;
        ByteList file;
        std::vector<double> lengths;
    } cases[] = {
        {"96 ticks per quarter", header(0, 1, 96) + chunk("MTrk", NoteTrack), {0.5}},
        {"25 frames of 40 ticks", header(0, 1, 0xE728) + chunk("MTrk", NoteTrack), {0.096}},
        {"division 0 taken as 96", header(0, 1, 0) + chunk("MTrk", NoteTrack), {0.5}},
        {"a tempo in the first track holds for all",
         header(1, 2, 96) + chunk("MTrk", tempoOf60 + NoteTrack) + chunk("MTrk", NoteTrack),
         {1.0, 1.0}},
        {"format 2 keeps each track's tempo to itself",
         header(2, 2, 96) + chunk("MTrk", tempoOf60 + NoteTrack) + chunk("MTrk", NoteTrack),
         {1.0, 0.5}},
        {"a tempo change applies from its own time on",
         header(0, 1, 96) + chunk("MTrk", {0x00, 0x90, 0x3C, 0x40, 0x60, 0xFF, 0x51, 0x03, 0x0F,
                                           0x42, 0x40, 0x60, 0x80, 0x3C, 0x40}),
         {1.5}},
    };
    TemporaryDirectory directory;
    for (const auto& c : cases) {
        writeFileBytes(directory.file("timed.mid"), c.file);
        Ref<CScore> score = newScore();
        ASSERT_EQ(score->importMidi(directory.file("timed.mid")), 0) << c.name;
        const std::vector<Note> notes = notesOf(*score);
        ASSERT_EQ(notes.size(), c.lengths.size()) << c.name;
        for (std::size_t i = 0; i < notes.size(); ++i)
            EXPECT_NEAR(notes[i][2], c.lengths[i], 1e-12) << c.name;
    }
}

// ImportMidi reads the notes straight from the file's bytes; they are the
// notes, in order and to the last bit, that the file object's Read and
// EventIterator give.
TEST(MidiImport, GivesTheNotesOfTheFileObjectsIterator)
{
    const ByteList tempoOf60 = {0x00, 0xFF, 0x51, 0x03, 0x0F, 0x42, 0x40};
    // Tempo changes in the first track and in a note track, running status,
    // a note-on of velocity 0 as note-off, a note left waiting at the end.
    const ByteList tempoTrack = {0x00, 0xFF, 0x51, 0x03, 0x07, 0xA1, 0x20, 0x81, 0x40, 0xFF,
                                 0x51, 0x03, 0x0F, 0x42, 0x40, 0x00, 0xFF, 0x2F, 0x00};
    // After 0x83 0x00 = 384 ticks the first note ends. The second note uses status 0x90 and is
    // ended by running status: 0x3E 0x00 is a note-on of velocity 0.
    const ByteList runningTrack = {0x00, 0x90, 0x3C, 0x40, 0x83, 0x00, 0x80, 0x3C, 0x40, 0x00,
                                   0x90, 0x3E, 0x50, 0x60, 0x3E, 0x00, 0x00, 0xFF, 0x2F, 0x00};
    // A tempo of 0x03D090 = 250000 µs per quarter arrives while a note is held. The track ends on
    // a note-on, with no end of track.
    const ByteList changingTrack = {0x00, 0x91, 0x40, 0x30, 0x40, 0xFF, 0x51, 0x03, 0x03, 0xD0,
                                    0x90, 0x40, 0x81, 0x40, 0x30, 0x00, 0x91, 0x41, 0x20};
    const struct
    {
        const char* name;
        ByteList file;
    } cases[] = {
        {"format 1 with tempo changes", header(1, 3, 96) + chunk("MTrk", tempoTrack) +
                                            chunk("MTrk", runningTrack) +
                                            chunk("MTrk", changingTrack)},
        {"format 2",
         header(2, 2, 96) + chunk("MTrk", tempoOf60 + NoteTrack) + chunk("MTrk", runningTrack)},
        {"frames", header(1, 2, 0xE728) + chunk("MTrk", tempoTrack) + chunk("MTrk", runningTrack)},
        {"cut short", header(1, 2, 96) + chunk("MTrk", runningTrack) +
                          chunk("MTrk", {0x00, 0x90, 0x3C, 0x40, 0x60, 0x80, 0x3C}, 100)},
        {"foreign format 0", readFileBytes(dataFile("foreign_format0.mid"))},
        {"foreign format 1", readFileBytes(dataFile("foreign_format1.mid"))},
    };
    TemporaryDirectory directory;
    for (const auto& c : cases) {
        const std::string path = directory.file("compared.mid");
        writeFileBytes(path, c.file);
        Ref<CMidiFile> file = newFile();
        ASSERT_EQ(file->open(path), 0);
        ASSERT_EQ(file->read(), 0) << c.name;
        // The iterator gives five fields, and a 0 is appended to match the score's six.
        std::vector<Note> expected = iterate(*file);
        for (Note& note : expected)
            note.push_back(0.0);
        ASSERT_FALSE(expected.empty()) << c.name;

        Ref<CScore> score = newScore();
        ASSERT_EQ(score->importMidi(path), 0) << c.name;
        // The comparison is exact, not within a tolerance.
        EXPECT_EQ(notesOf(*score), expected) << c.name;
    }
}

// Damaged and hostile files: no crash, memory bounded by the bytes present,
// the notes before the damage kept, and a file that is no MIDI file at all
// reported with nothing added.
TEST(MidiImport, DamagedFilesImportWhatTheyHold)
{
    const struct
    {
        const char* name;
        ByteList file;
        std::int32_t result;
        int notesAdded;
    } cases[] = {
        {"track count 65535", header(1, 0xFFFF, 96) + chunk("MTrk", NoteTrack), 0, 1},
        {"track count negative in 16 bits", header(1, 0x8000, 96) + chunk("MTrk", NoteTrack), 0, 1},
        {"meta length past the end",
         header(0, 1, 96) + chunk("MTrk", {0x00, 0x90, 0x3C, 0x40, 0x60, 0x80, 0x3C, 0x40, 0x00,
                                           0xFF, 0x01, 0x8F, 0xFF, 0xFF, 0x7F, 0x41}),
         0, 1},
        {"chunk length past the end", header(0, 1, 96) + chunk("MTrk", NoteTrack, 0xFFFFFFFF), 0,
         1},
        {"track cut inside an event",
         header(0, 1, 96) + chunk("MTrk", {0x00, 0x90, 0x3C, 0x40, 0x60, 0x80, 0x3C}, 100), 0, 0},
        {"unknown chunk skipped",
         header(1, 1, 96) + chunk("XFIH", {1, 2, 3}) + chunk("MTrk", NoteTrack), 0, 1},
        {"header longer than six bytes",
         chunk("MThd", {0x00, 0x00, 0x00, 0x01, 0x00, 0x60, 0xAB, 0xCD}) + chunk("MTrk", NoteTrack),
         0, 1},
        {"data byte with no status before it",
         header(0, 1, 96) + chunk("MTrk", {0x00, 0x3C, 0x40, 0x60, 0x80, 0x3C, 0x40}), 0, 0},
        {"five-byte delta",
         header(0, 1, 96) + chunk("MTrk", {0x00, 0x90, 0x3C, 0x40, 0xFF, 0xFF, 0xFF, 0xFF, 0x7F,
                                           0x80, 0x3C, 0x40}),
         0, 1},
        {"header only", header(1, 1, 96), 0, 0},
        {"header cut short", textBytes("MThd") + ByteList{0, 0, 0, 6, 0, 1}, EINVAL, 0},
        {"header length below six", chunk("MThd", {0x00, 0x00, 0x00, 0x01}), EINVAL, 0},
        {"track before the header", chunk("MTrk", NoteTrack) + header(0, 1, 96), EINVAL, 0},
        {"not a MIDI file", textBytes("RIFF$...WAVEfmt "), EINVAL, 0},
        {"empty file", {}, EINVAL, 0},
    };
    TemporaryDirectory directory;
    for (const auto& c : cases) {
        const std::string path = directory.file("damaged.mid");
        writeFileBytes(path, c.file);
        Ref<CScore> score = newScore();
        // A note already in the score must survive and stay first; import adds its notes after it.
        score->noteAdd(7, 1, 2, 8, 70, 0);
        EXPECT_EQ(score->importMidi(path), c.result) << c.name;
        const std::vector<Note> notes = notesOf(*score);
        ASSERT_EQ(notes.size(), 1u + c.notesAdded) << c.name;
        EXPECT_EQ(notes[0], (Note{7, 1, 2, 8, 70, 0})) << c.name;

        Ref<CMidiFile> file = newFile();
        file->open(path);
        file->read();
        // Whatever count the header claims, the file object never holds more than one track for
        // these files.
        EXPECT_LE(file->tracks().size(), 1u) << c.name;
    }
}

TEST(MidiFileObject, TheIteratorCursorBelongsToTheCaller)
{
    Ref<CMidiFile> file = newFile();
    ASSERT_EQ(file->open(dataFile("foreign_format1.mid")), 0);
    ASSERT_EQ(file->read(), 0);
    // Iterating twice gives the same five notes, because the cursor is held by the caller and not
    // by the file.
    const std::vector<Note> all = iterate(*file);
    ASSERT_EQ(all.size(), 5u);
    EXPECT_EQ(iterate(*file), all);

    // Abandoned part-way, then started again from the beginning.
    std::int32_t track = 0, event = 0;
    Note note(5);
    // One step, then the iteration is abandoned; a fresh cursor starts again from the first note.
    ASSERT_EQ(file->eventIterator(track, event, note[0], note[1], note[2], note[3], note[4]), 1);
    EXPECT_EQ(note, all[0]);
    EXPECT_EQ(iterate(*file), all);

    // Resumed from a cursor of its own: the second track alone.
    EXPECT_EQ(iterate(*file, 2, 0), std::vector<Note>(all.begin() + 3, all.end()));
    // Track 2 alone gives the last two notes; track 3 and negative cursors give nothing.
    EXPECT_EQ(iterate(*file, 3, 0), std::vector<Note>{});
    EXPECT_EQ(iterate(*file, -1, 0), std::vector<Note>{});
    EXPECT_EQ(iterate(*file, 0, -5), std::vector<Note>{});
}

TEST(MidiFileObject, AReadFileIsWrittenBackWithItsTiming)
{
    TemporaryDirectory directory;
    Ref<CMidiFile> file = newFile();
    file->open(dataFile("foreign_format1.mid"));
    ASSERT_EQ(file->read(), 0);
    const std::vector<Note> before = iterate(*file);
    // The same object is reopened on a new path, and write puts the contents it has read there.
    file->open(directory.file("copy.mid"));
    ASSERT_EQ(file->write(), 0);

    Ref<CMidiFile> copy = newFile();
    copy->open(directory.file("copy.mid"));
    ASSERT_EQ(copy->read(), 0);
    // The division of 480 from the read file is kept, and the timing of every note is preserved
    // with it.
    EXPECT_EQ(copy->header().division, 480);
    EXPECT_EQ(iterate(*copy), before);
}
