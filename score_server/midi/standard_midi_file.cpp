/*
 * Splits a Standard MIDI File's bytes into its header fields and track-chunk views, and writes a
 * header chunk followed by encoded tracks. Reading goes through takeChunk, which consumes one
 * chunk from the front of a span. findMidiFileChunks reads the header chunk, then takes chunks
 * until it holds as many track chunks as the header counts or the bytes end. parseStandardMidiFile
 * turns each view into a CMidiTrack. The views point into the caller's bytes, so those bytes must
 * outlive the MidiFileChunks.
 */
#include "midi/standard_midi_file.h"

#include <algorithm>
#include <string_view>

namespace morvane::palvero {

namespace {

constexpr std::string_view HeaderChunkType = "MThd";
constexpr std::string_view TrackChunkType = "MTrk";
// The length written into a header chunk and the least accepted when reading: format, track count
// and division, two bytes each.
constexpr std::uint32_t HeaderLength = 6;
// Four type bytes, then a four-byte big-endian data length.
constexpr std::size_t ChunkPrefixLength = 8;

// Shifts in each byte, most significant first; for example 0x01 0x80 gives 384. It is called only
// with two or four bytes, so nothing is shifted out.
std::uint32_t bigEndian(std::span<const std::uint8_t> bytes)
{
    std::uint32_t value = 0;
    for (const std::uint8_t byte : bytes)
        value = (value << 8) | byte;
    return value;
}

// Writes the low byteCount bytes, highest first; for example 384 with two bytes gives 0x01 0x80.
void appendBigEndian(MidiBytes& out, std::uint32_t value, int byteCount)
{
    for (int shift = 8 * (byteCount - 1); shift >= 0; shift -= 8)
        out.push_back(static_cast<std::uint8_t>(value >> shift));
}

// The chunk must hold at least type.size() bytes. The types takeChunk gives are always four bytes.
bool hasType(std::span<const std::uint8_t> chunk, std::string_view type)
{
    return std::equal(type.begin(), type.end(), chunk.begin());
}

// One chunk at the front of `bytes`: its type and as much of its data as is there.
struct Chunk
{
    std::span<const std::uint8_t> type;
    std::span<const std::uint8_t> data;
};

// On success, advances `bytes` past the chunk. A length past the end is cut to what remains, which
// leaves `bytes` empty. Fewer than eight bytes give nothing and leave `bytes` as it was.
std::optional<Chunk> takeChunk(std::span<const std::uint8_t>& bytes)
{
    if (bytes.size() < ChunkPrefixLength)
        return std::nullopt;
    const std::uint32_t length = bigEndian(bytes.subspan(4, 4));
    const std::span<const std::uint8_t> rest = bytes.subspan(ChunkPrefixLength);
    const std::size_t present = std::min<std::size_t>(length, rest.size());
    Chunk chunk{bytes.first(4), rest.first(present)};
    bytes = rest.subspan(present);
    return chunk;
}

} // namespace

std::optional<MidiFileChunks> findMidiFileChunks(std::span<const std::uint8_t> bytes)
{
    const std::optional<Chunk> header = takeChunk(bytes);
    if (!header || !hasType(header->type, HeaderChunkType) || header->data.size() < HeaderLength)
        return std::nullopt;

    MidiFileChunks file;
    file.header.format = static_cast<std::int16_t>(bigEndian(header->data.subspan(0, 2)));
    // The loop below adds at most one view per chunk actually present, so a huge count allocates
    // nothing extra.
    const std::uint32_t trackCount = bigEndian(header->data.subspan(2, 2));
    file.header.division = static_cast<std::int16_t>(bigEndian(header->data.subspan(4, 2)));
    // Chunks of other types are consumed but do not count toward trackCount; the loop also stops
    // when takeChunk finds fewer than eight bytes.
    while (file.tracks.size() < trackCount) {
        const std::optional<Chunk> chunk = takeChunk(bytes);
        if (!chunk)
            break;
        if (hasType(chunk->type, TrackChunkType))
            file.tracks.push_back(chunk->data);
    }
    return file;
}

std::optional<StandardMidiFile> parseStandardMidiFile(std::span<const std::uint8_t> bytes)
{
    const std::optional<MidiFileChunks> chunks = findMidiFileChunks(bytes);
    if (!chunks)
        return std::nullopt;
    StandardMidiFile file{chunks->header, {}};
    file.tracks.reserve(chunks->tracks.size());
    for (const std::span<const std::uint8_t> track : chunks->tracks)
        file.tracks.push_back(CMidiTrack::read(track));
    return file;
}

void appendHeaderChunk(MidiBytes& out, const MidiFileHeader& header, std::uint16_t trackCount)
{
    out.insert(out.end(), HeaderChunkType.begin(), HeaderChunkType.end());
    appendBigEndian(out, HeaderLength, 4);
    appendBigEndian(out, static_cast<std::uint16_t>(header.format), 2);
    appendBigEndian(out, trackCount, 2);
    appendBigEndian(out, static_cast<std::uint16_t>(header.division), 2);
}

MidiBytes encodeStandardMidiFile(const MidiFileHeader& header,
                                 const std::vector<CMidiTrack>& tracks)
{
    // Counts the same non-empty tracks that the last loop writes, so the header's count matches
    // the chunks that follow.
    const auto written = static_cast<std::uint32_t>(std::count_if(
        tracks.begin(), tracks.end(), [](const CMidiTrack& track) { return !track.isEmpty(); }));
    const std::int16_t format = header.format == 0 && written > 1 ? 1 : header.format;

    // Room for the whole file first, so that every event is encoded straight
    // into its place.
    std::size_t largestSize = HeaderChunkType.size() + 4 + HeaderLength;
    for (const CMidiTrack& track : tracks) {
        if (track.isEmpty())
            continue;
        // Each written track adds its eight-byte prefix plus largestEncodedSize(0), and each of
        // its events adds the bound for its data size, so the reserve is a sum of upper bounds.
        largestSize += ChunkPrefixLength + largestEncodedSize(0);
        for (const MidiEvent& event : track.events())
            largestSize += largestEncodedSize(event.data.size());
    }
    MidiBytes out;
    out.reserve(largestSize);
    // The count is narrowed to 16 bits, the width of the header field.
    appendHeaderChunk(out, {format, header.division}, static_cast<std::uint16_t>(written));
    for (const CMidiTrack& track : tracks)
        if (!track.isEmpty())
            track.write(out);
    return out;
}

} // namespace morvane::palvero
