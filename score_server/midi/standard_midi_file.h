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

// A file's header and the data of its track chunks, as views of its bytes.
struct MidiFileChunks
{
    MidiFileHeader header;
    std::vector<std::span<const std::uint8_t>> tracks;
};

// The tracks whose tempo events count for each other: all of them, but in a
// format-2 file, whose tracks are separate pieces, each track on its own.
template <class Track>
std::vector<std::span<Track>> tempoScopes(std::int16_t format, std::span<Track> tracks)
{
    if (format != 2)
        return {tracks};
    std::vector<std::span<Track>> scopes;
    for (Track& track : tracks)
        scopes.emplace_back(&track, 1);
    return scopes;
}

// The header and track chunks of a file's bytes; nothing when they do not
// begin with a header chunk of at least six bytes. Chunks of other types,
// header bytes past the six known ones and track chunks past the number
// that the header gives are skipped; a chunk that runs past the end holds
// what is there. Nothing is sized by a count or length beyond the bytes
// present.
std::optional<MidiFileChunks> findMidiFileChunks(std::span<const std::uint8_t> bytes);

// The header and the tracks of the chunks findMidiFileChunks() finds.
std::optional<StandardMidiFile> parseStandardMidiFile(std::span<const std::uint8_t> bytes);

// Appends the header chunk of a file of `trackCount` tracks.
void appendHeaderChunk(MidiBytes& out, const MidiFileHeader& header, std::uint16_t trackCount);

// The header, then the chunk of every track that holds an event, in order;
// the header counts those. More than one track makes a format-0 header
// format 1, which is what such a file is.
MidiBytes encodeStandardMidiFile(const MidiFileHeader& header,
                                 const std::vector<CMidiTrack>& tracks);

} // namespace morvane::palvero
