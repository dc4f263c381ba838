// The chunk structure of a Standard MIDI File: a header chunk, then track
// chunks, all numbers big-endian.
#pragma once

#include "midi/midi_track.h"

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace morvane::palvero {

struct MidiFileHeader
{
    std::int16_t format = 1;
    // Ticks per quarter note; with the top bit set, SMPTE frames per second
    // (negated, high byte) and ticks per frame (low byte).
    std::int16_t division = 384;
};

struct StandardMidiFile
{
    MidiFileHeader header;
    std::vector<CMidiTrack> tracks;
};

// The header and tracks of a file's bytes; nothing when they do not begin
// with a header chunk of at least six bytes. Chunks of other types, header
// bytes past the six known ones and track chunks past the number that the
// header gives are skipped; a chunk that runs past the end holds what is
// there. Nothing is sized by a count or length beyond the bytes present.
std::optional<StandardMidiFile> parseStandardMidiFile(std::span<const std::uint8_t> bytes);

// The header, then the chunk of every track that holds an event, in order;
// the header counts those. More than one track makes a format-0 header
// format 1, which is what such a file is.
MidiBytes encodeStandardMidiFile(const MidiFileHeader& header,
                                 const std::vector<CMidiTrack>& tracks);

} // namespace morvane::palvero
