#pragma once

#include "automation/dispatch_object.h"
#include "framework/file_exception.h"
#include "framework/file_read.h"
#include "midi/note_pairing.h"
#include "midi/standard_midi_file.h"

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace morvane::palvero {

// A MIDI file as an automation object: notes go in as pairs of note-on and
// note-off events, one track for each instrument's channel after a track of
// time signature and tempo; the file's bytes are written and read whole; the
// event iterator gives the notes of a file read back.
// The tempo a file has until its first tempo event: 120 beats per minute.
std::uint32_t microsecondsAtStart();

// A new file's header: format 1, 384 ticks per quarter note.
MidiFileHeader startingHeader();
// The events of a new file's first track: a 4/4 time signature and the
// tempo of 120 beats per minute, both at the start.
std::vector<MidiEvent> firstTrackEvents();

// The bytes of a MIDI file, read whole and read-only; nothing, without
// reading further, for a file that does not begin with a header chunk. A
// file past MidiFileLimit is refused. Throws framework::FileException.
std::optional<framework::FileContent> readMidiFile(const std::string& path);
// Saves a MIDI file whole through the framework's save. Throws
// framework::FileException.
void writeMidiFile(const std::string& path, std::span<const std::uint8_t> bytes);
// writeMidiFile, giving 0, or the system's error number.
std::int32_t saveMidiFile(const std::string& path, std::span<const std::uint8_t> bytes);
// The system's error number of a file failure, which the MIDI members give.
std::int32_t errorNumberOf(const framework::FileException& failure);

class CMidiFile final : public automation::DispatchObject
{
public:
    static constexpr automation::Guid ClassId =
        automation::Guid::fromText("{B1987761-9F90-11CF-BB20-444553540000}");
    static constexpr automation::Guid DispatchInterfaceId =
        automation::Guid::fromText("{B1987760-9F90-11CF-BB20-444553540000}");

    CMidiFile();
    ~CMidiFile() override;

    const MidiFileHeader& header() const { return m_header; }
    const std::vector<CMidiTrack>& tracks() const { return m_tracks; }

    // 1: forgets the file that Open opened. Result 0.
    std::int32_t close();
    // 2: adds a note to the track of its instrument's channel (instrument n
    // on channel n - 1, instruments past 16 folded onto the sixteen). Gives
    // the track's number of events, or 0 for a note that is dropped: one of
    // instrument below 1 or with a field that is not a finite number. A
    // negative length counts as 0.
    std::int32_t noteAdd(double instrument, double start, double length, double octave,
                         double decibels);
    // 3: format 1, 384 ticks per quarter note, and one track holding a 4/4
    // time signature and a tempo of 120 beats per minute.
    void initialize();
    // 4: orders every track by time and gives each event its delta ticks
    // from its own tick position, following the tempo events.
    void sort();
    // 5: the seconds of one tick at the starting tempo.
    double secondsPerTick();
    // 6: the next note of the tracks, from a cursor (track and event index,
    // both 0 at the start) that the caller keeps and passes back; 1 when a
    // note was found, 0 at the end. Notes come in the order of their
    // note-offs, track by track. A cursor other than where the last call
    // stopped starts the pairing afresh from there.
    std::int32_t eventIterator(std::int32_t& track, std::int32_t& event, double& instrument,
                               double& start, double& length, double& octave, double& decibels);
    // 7: opens the file for reading and writing, creating it when it is
    // missing and leaving it as it is otherwise, for Read and Write to work
    // on. Result 0, or the system's error number (EISDIR for a directory,
    // ENOENT for a missing directory, EACCES when access is denied).
    std::int32_t open(std::string path);
    // 8: readFrom the file that Open opened; EBADF when none is.
    std::int32_t read();
    // 9: writeTo the file that Open opened; EBADF when none is.
    std::int32_t write();

    // Reads the file, opened read-only and read whole, and replaces the
    // tracks with its tracks, their events timed by its tempo events. Result
    // 0, or the system's error number (EINVAL for a file that is not a MIDI
    // file); the tracks stay as they were then.
    std::int32_t readFrom(const std::string& path);
    // Sorts, then saves the tracks that hold events as the whole file through
    // the framework's save. Result 0, or the system's error number; the file
    // is then as it was.
    std::int32_t writeTo(const std::string& path);

protected:
    const automation::MemberTable& memberTable() const override;
    const automation::Guid& dispatchInterfaceId() const override { return DispatchInterfaceId; }

private:
    void timeEventsFromTicks();
    void restartIteration();

    MidiFileHeader m_header;
    std::vector<CMidiTrack> m_tracks;
    std::optional<std::string> m_path;
    NotePairing m_pairing;
    std::int32_t m_iterationTrack = 0;
    std::int32_t m_iterationEvent = 0;
};

} // namespace morvane::palvero
