// The notes of a Standard MIDI File, read straight from its bytes.
#pragma once

#include "midi/variable_length_quantity.h"
#include "model/note_list.h"

#include <cstdint>
#include <span>

namespace morvane::palvero {

// Appends the notes of a file's bytes to `notes`, with pan 0: the notes, in
// the order and with the times, that CMidiFile's Read and EventIterator
// give, without making the file's events. False, with nothing appended, for
// bytes that are not a MIDI file. Throws std::bad_alloc, with nothing
// appended.
bool appendMidiNotes(std::span<const std::uint8_t> bytes, NoteList& notes);

// The Standard MIDI File of the notes: the bytes that CMidiFile's NoteAdd of
// each note and Write give, encoded straight from the notes without making
// their events. The note-ons and note-offs of each channel are ordered by
// time, those of one time in the order NoteAdd would have added them.
MidiBytes encodeMidiFileOfNotes(const NoteList& notes);

} // namespace morvane::palvero
