/*
 * Loads, builds and saves Standard MIDI Files for an automation object that holds one header and
 * its tracks. Notes come in through noteAdd with times in seconds. Sort turns those times into
 * delta ticks through a tempo map for each tempo scope, and reading does the opposite, from ticks
 * to seconds. The event iterator walks the tracks and pairs their events into notes, and every
 * change to the tracks restarts it. Open only checks the path and keeps it; Read and Write use
 * that path later.
 */
#include "midi/midi_file.h"

#include "framework/file_exception.h"
#include "framework/file_read.h"
#include "framework/file_save.h"
#include "midi/note_conversion.h"
#include "midi/tempo_map.h"
#include "server_module_instance.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <fcntl.h>
#include <limits>
#include <string_view>
#include <unistd.h>

namespace morvane::palvero {

using namespace automation;

namespace {

// 120 beats per minute, format 1 and 384 ticks per quarter are the values of a new file and of the
// first track's tempo.
constexpr double StartingTempo = 120.0;
constexpr std::int16_t StartingFormat = 1;
constexpr std::int16_t StartingDivision = 384;

std::uint32_t microsecondsPerQuarterOf(double beatsPerMinute)
{
    // For example, 120 beats per minute gives 60000000 / 120 = 500000 microseconds per quarter,
    // truncated.
    return static_cast<std::uint32_t>(60000000.0 / beatsPerMinute);
}

std::int32_t countOf(std::size_t size)
{
    // Sizes beyond the int32 range are reported as the largest int32.
    constexpr auto Largest = static_cast<std::size_t>(std::numeric_limits<std::int32_t>::max());
    return static_cast<std::int32_t>(size < Largest ? size : Largest);
}

// The most that a MIDI file may hold. ExportMidi writes at most 14 bytes a
// note (a note-on and a note-off of a 4-byte delta and three bytes each), so
// this holds the file of more than 16 million notes, four times the most
// that one Brevok run makes.
constexpr std::uint64_t MidiFileLimit = 256 * framework::kMebibyte;

// Every MIDI file begins with the type of its header chunk.
constexpr std::string_view HeaderChunkType = "MThd";

} // namespace

std::uint32_t microsecondsAtStart()
{
    // 500000, the tempo that holds until a track's first tempo event.
    return microsecondsPerQuarterOf(StartingTempo);
}

MidiFileHeader startingHeader()
{
    return {StartingFormat, StartingDivision};
}

std::vector<MidiEvent> firstTrackEvents()
{
    MidiEvent timeSignature;
    // 4/4 time: numerator 4, denominator 2 to the power 2, 24 clocks per click and 8
    // thirty-seconds per quarter.
    timeSignature.setMeta(meta_type::TimeSignature, {4, 2, 24, 8});
    MidiEvent tempo;
    // Both events keep time 0 and delta 0.
    tempo.setTempo(StartingTempo);
    return {std::move(timeSignature), std::move(tempo)};
}

std::optional<framework::FileContent> readMidiFile(const std::string& path)
{
    // Reading is capped at MidiFileLimit and the content must begin with the header chunk type.
    return framework::readWholeFileBeginningWith(path, MidiFileLimit, HeaderChunkType);
}

void writeMidiFile(const std::string& path, std::span<const std::uint8_t> bytes)
{
    framework::saveWholeFile(
        path, std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
}

std::int32_t saveMidiFile(const std::string& path, std::span<const std::uint8_t> bytes)
{
    // A FileException becomes an error number; 0 means the file was saved.
    try {
        writeMidiFile(path, bytes);
    } catch (const framework::FileException& failure) {
        return errorNumberOf(failure);
    }
    return 0;
}

std::int32_t errorNumberOf(const framework::FileException& failure)
{
    // An exception without an OS error gives EIO, so a failure never reads as 0.
    return failure.osError() != 0 ? failure.osError() : EIO;
}

namespace {

// Calls `visit(event, tick)` for the events of the tracks with each one's
// tick position, the sum of the delta ticks up to it.
template <class Tracks, class Visit> void forEachTickPosition(Tracks& tracks, Visit visit)
{
    for (auto& track : tracks) {
        std::int64_t tick = 0;
        for (auto& event : track.events()) {
            // A negative delta counts as 0, and the tick position restarts at 0 for each track.
            tick += std::max(event.deltaTicks, 0);
            visit(event, tick);
        }
    }
}

} // namespace

CMidiFile::CMidiFile()
{
    palveroModule().objectCreated();
    // A new object starts with the starting header and first track, not with an empty file.
    initialize();
}

CMidiFile::~CMidiFile()
{
    palveroModule().objectDestroyed();
}

std::int32_t CMidiFile::close()
{
    // No descriptor is held, so closing only forgets the path.
    m_path.reset();
    return 0;
}

std::int32_t CMidiFile::noteAdd(double instrument, double start, double length, double octave,
                                double decibels)
{
    const std::optional<MidiNote> note = midiNoteOf(instrument, start, length, octave, decibels);
    // A note that midiNoteOf rejects adds nothing and returns 0.
    if (!note)
        return 0;
    // Channel c goes to track c + 1, which leaves track 0 for the tempo and time signature.
    // Channel 3, for example, grows the tracks to 5, with empty tracks in between.
    const std::size_t trackIndex = note->channel + std::size_t{1};
    if (m_tracks.size() <= trackIndex)
        m_tracks.resize(trackIndex + 1);

    std::vector<MidiEvent>& events = m_tracks[trackIndex].events();
    MidiEvent noteOn;
    noteOn.timeSeconds = note->onSeconds;
    noteOn.setChannelMessage(midi_status::NoteOn, note->channel, {note->key, note->velocity});
    MidiEvent noteOff;
    noteOff.timeSeconds = note->offSeconds;
    // The note-off carries the note-on's velocity. Both events keep delta 0 until sort computes
    // the deltas.
    noteOff.setChannelMessage(midi_status::NoteOff, note->channel, {note->key, note->velocity});
    events.push_back(std::move(noteOn));
    events.push_back(std::move(noteOff));
    // The tracks have changed, so any pairing that is in progress no longer fits them.
    restartIteration();
    return countOf(events.size());
}

void CMidiFile::initialize()
{
    m_header = startingHeader();
    // All tracks are dropped and replaced by one track holding the time signature and tempo.
    m_tracks.assign(1, CMidiTrack());
    m_tracks.front().events() = firstTrackEvents();
    restartIteration();
}

void CMidiFile::sort()
{
    for (CMidiTrack& track : m_tracks)
        track.sort();
    for (const std::span<CMidiTrack> scope :
         tempoScopes(m_header.format, std::span<CMidiTrack>(m_tracks))) {
        std::vector<const MidiEvent*> tempoEvents;
        for (const CMidiTrack& track : scope)
            for (const MidiEvent& event : track.events())
                if (event.microsecondsPerQuarter())
                    tempoEvents.push_back(&event);
        // The sort is stable, so tempo events at the same second keep their track and event order.
        std::stable_sort(
            tempoEvents.begin(), tempoEvents.end(),
            [](const MidiEvent* a, const MidiEvent* b) { return a->timeSeconds < b->timeSeconds; });
        TempoMap tempoMap(m_header.division, microsecondsAtStart());
        for (const MidiEvent* event : tempoEvents)
            tempoMap.changeAtSeconds(event->timeSeconds, *event->microsecondsPerQuarter());

        for (CMidiTrack& track : scope) {
            std::int64_t previous = 0;
            for (MidiEvent& event : track.events()) {
                // Clamped to the previous tick, so a delta is never negative even if an event's
                // seconds come before the one before it.
                const std::int64_t tick = std::max(tempoMap.tickAt(event.timeSeconds), previous);
                event.deltaTicks = static_cast<std::int32_t>(tick - previous);
                previous = tick;
            }
        }
    }
    restartIteration();
}

void CMidiFile::timeEventsFromTicks()
{
    // The inverse of sort: a first pass gathers the tempo changes at their tick positions, and a
    // second sets each event's seconds from them.
    for (const std::span<CMidiTrack> scope :
         tempoScopes(m_header.format, std::span<CMidiTrack>(m_tracks))) {
        std::vector<TempoChange> changes;
        forEachTickPosition(scope, [&](const MidiEvent& event, std::int64_t tick) {
            if (const std::optional<std::uint32_t> microseconds = event.microsecondsPerQuarter())
                changes.push_back({tick, *microseconds});
        });
        const TempoMap tempoMap =
            TempoMap::withChanges(m_header.division, microsecondsAtStart(), std::move(changes));
        forEachTickPosition(scope, [&](MidiEvent& event, std::int64_t tick) {
            event.timeSeconds = tempoMap.secondsAt(tick);
        });
    }
}

double CMidiFile::secondsPerTick()
{
    // Uses the starting tempo only, not any tempo event of the file.
    return palvero::secondsPerTick(m_header.division, microsecondsAtStart());
}

void CMidiFile::restartIteration()
{
    m_pairing.clear();
    m_iterationTrack = 0;
    m_iterationEvent = 0;
}

std::int32_t CMidiFile::eventIterator(std::int32_t& track, std::int32_t& event, double& instrument,
                                      double& start, double& length, double& octave,
                                      double& decibels)
{
    // A position other than the one this call last stopped at drops the pairing, so note-ons from
    // elsewhere are not matched.
    if (track != m_iterationTrack || event != m_iterationEvent)
        m_pairing.clear();
    while (track >= 0 && event >= 0 && static_cast<std::size_t>(track) < m_tracks.size()) {
        const std::vector<MidiEvent>& events = m_tracks[static_cast<std::size_t>(track)].events();
        if (static_cast<std::size_t>(event) >= events.size()) {
            ++track;
            event = 0;
            // Pairing never spans two tracks.
            m_pairing.clear();
            continue;
        }
        const MidiEvent& taken = events[static_cast<std::size_t>(event)];
        const std::optional<PairedNote> note = m_pairing.take(taken.message(), taken.timeSeconds);
        ++event;
        if (note) {
            instrument = note->instrument;
            start = note->start;
            length = note->length;
            octave = note->octave;
            decibels = note->decibels;
            m_iterationTrack = track;
            m_iterationEvent = event;
            // Track and event are left just past the event that completed the note, ready for the
            // next call.
            return 1;
        }
    }
    // Reached at the end of the tracks or on a negative or out-of-range position; the next walk
    // starts fresh.
    restartIteration();
    return 0;
}

std::int32_t CMidiFile::open(std::string path)
{
    // Without waiting for a device that would make an open wait.
    int descriptor = -1;
    do {
        // O_CREAT makes the file when it is missing; the descriptor only tests the path and is
        // closed at once.
        descriptor =
            ::open(path.c_str(), O_RDWR | O_CREAT | O_NONBLOCK | O_NOCTTY | O_CLOEXEC, 0666);
    } while (descriptor < 0 && errno == EINTR);
    if (descriptor < 0) {
        m_path.reset();
        // On failure the previous path is forgotten and errno is returned.
        return errno;
    }
    ::close(descriptor);
    m_path = std::move(path);
    return 0;
}

std::int32_t CMidiFile::read()
{
    // EBADF when no path has been opened.
    return m_path ? readFrom(*m_path) : EBADF;
}

std::int32_t CMidiFile::write()
{
    return m_path ? writeTo(*m_path) : EBADF;
}

std::int32_t CMidiFile::readFrom(const std::string& path)
{
    std::optional<StandardMidiFile> file;
    try {
        if (const std::optional<framework::FileContent> content = readMidiFile(path))
            file = parseStandardMidiFile(content->bytes());
    } catch (const framework::FileException& failure) {
        return errorNumberOf(failure);
    }
    // EINVAL when there is no content or it fails to parse.
    if (!file)
        return EINVAL;
    // The file's division goes through usableDivision before it is used for timing.
    m_header = {file->header.format, usableDivision(file->header.division)};
    m_tracks = std::move(file->tracks);
    timeEventsFromTicks();
    restartIteration();
    return 0;
}

std::int32_t CMidiFile::writeTo(const std::string& path)
{
    // Sorting first makes the delta ticks match the events' seconds before encoding.
    sort();
    return saveMidiFile(path, encodeStandardMidiFile(m_header, m_tracks));
}

// The order of the rows is the contract with the clients, which call by position.
const MemberTable& CMidiFile::memberTable() const
{
    // Built once, on the first call, and shared by every instance.
    static const MemberTable table{
        method<&CMidiFile::close>("Close"),
        method<&CMidiFile::noteAdd>("NoteAdd"),
        method<&CMidiFile::initialize>("Initialize"),
        method<&CMidiFile::sort>("Sort"),
        method<&CMidiFile::secondsPerTick>("SecondsPerTick"),
        method<&CMidiFile::eventIterator>("EventIterator"),
        method<&CMidiFile::open>("Open"),
        method<&CMidiFile::read>("Read"),
        method<&CMidiFile::write>("Write"),
    };
    return table;
}

} // namespace morvane::palvero
