/*
 * Writes and reads the binary score archive: a version byte, the score's strings and numbers in a
 * fixed order, the four extent notes as note records, then counted lists of instruments,
 * arrangement names and notes, and last the special notes. storeScore and loadScore must keep the
 * same field order. loadScore fills a fresh ScoreData and takes fields that older versions lack
 * from the caller's current score. Each counted list is checked against the bytes left and the
 * free memory before room is reserved, and cancellation is checked before each list item.
 */
#include "model/score_archive.h"

#include "framework/cancellation.h"
#include "framework/memory_budget.h"

namespace morvane::palvero {

namespace {

using framework::ArchiveReader;
using framework::ArchiveWriter;

// Written at the head of every note and instrument record; loading reads this byte and ignores it.
constexpr std::uint8_t RecordVersion = 1;
// An archive whose version byte is below 2 holds no test score, and one below 3 holds no special
// notes.
constexpr std::uint8_t FirstVersionWithTestScore = 2;
constexpr std::uint8_t FirstVersionWithSpecialNotes = 3;

// The fewest bytes a counted item can take in the archive, so that a count
// is refused before anything is allocated for it when the bytes left could
// not hold that many items.
constexpr std::uint64_t SmallestNoteRecord = 4;       // version, opcode, count 0
constexpr std::uint64_t SmallestInstrumentRecord = 5; // version, two empty strings, program
constexpr std::uint64_t SmallestString = 1;           // an empty string's length byte

// Reads a count and makes room for that many items, refusing a count that
// the archive's bytes or the free memory cannot hold before allocating.
template <class List>
std::size_t readListCount(ArchiveReader& archive, List& list, std::uint64_t smallestItem)
{
    // The smallest item size lets readCount refuse a count that the remaining bytes cannot hold.
    // With 12 bytes left and instruments of at least 5 bytes, a count of 3 needs 15 bytes and is
    // refused.
    const std::uint64_t count = archive.readCount(smallestItem);
    framework::reserveMemoryFor(count, sizeof(typename List::value_type));
    // Only reserves: callers append each item as it is read, so after a failure the list holds
    // just the items read so far.
    list.reserve(static_cast<std::size_t>(count));
    return static_cast<std::size_t>(count);
}

} // namespace

// Record layout: version byte, opcode byte, p-field count, then the doubles as raw memory bytes,
// so they follow the machine's byte order.
void storeNote(ArchiveWriter& archive, const CNote& note)
{
    const std::span<const double> fields = note.pFields();
    archive.writeByte(RecordVersion);
    archive.writeByte(static_cast<std::uint8_t>(note.opcode()));
    archive.writeCount(fields.size());
    archive.writeBytes(fields.data(), fields.size_bytes());
}

void loadNote(ArchiveReader& archive, CNote& note)
{
    archive.readByte(); // the record version tells nothing
    note.setOpcode(static_cast<char>(archive.readByte()));
    // The count is checked against sizeof(double) bytes per field before the resize allocates
    // anything.
    note.resizePFields(static_cast<std::size_t>(archive.readCount(sizeof(double))));
    // The span is taken after the resize, since resizing may move the fields' storage.
    const std::span<double> fields = note.pFields();
    archive.readBytes(fields.data(), fields.size_bytes());
}

void storeInstrument(ArchiveWriter& archive, const CInstrument& instrument)
{
    archive.writeByte(RecordVersion);
    archive.writeString(instrument.name);
    archive.writeString(instrument.definition);
    archive.writeInt16(instrument.midiProgram);
}

void loadInstrument(ArchiveReader& archive, CInstrument& instrument)
{
    archive.readByte(); // the record version tells nothing
    instrument.name = archive.readString();
    instrument.definition = archive.readString();
    instrument.midiProgram = archive.readInt16();
}

// Writes in exactly the order that loadScore reads; a field moved in one must move in the other.
void storeScore(ArchiveWriter& archive, const ScoreData& score)
{
    // Always the newest version, so an archive written here carries every field loadScore knows.
    archive.writeByte(ScoreArchiveVersion);
    archive.writeString(score.filename);
    archive.writeString(score.inputMidiFilename);
    archive.writeString(score.inputSoundFilename);
    archive.writeString(score.outputMidiFilename);
    archive.writeString(score.outputSoundFilename);
    archive.writeString(score.soundfileFormat);
    archive.writeString(score.sampleFormat);
    archive.writeInt32(score.nchnls);
    archive.writeInt32(score.sr);
    archive.writeInt32(score.ksmps);
    archive.writeString(score.flagG);
    archive.writeString(score.flagR);
    archive.writeString(score.flagH);
    archive.writeString(score.flagN);
    archive.writeString(score.flagV);
    archive.writeString(score.otherOptions);
    archive.writeInt32(score.useEqualTemperament);
    archive.writeDouble(score.divisionsPerOctave);
    archive.writeString(score.functions);
    archive.writeString(score.testScore);
    storeNote(archive, score.actualMinimum);
    storeNote(archive, score.actualRange);
    storeNote(archive, score.targetMinimum);
    storeNote(archive, score.targetRange);

    // Each list is its count followed by that many records, as loadScore's readListCount expects.
    archive.writeCount(score.instruments.size());
    for (const CInstrument& instrument : score.instruments)
        storeInstrument(archive, instrument);
    archive.writeCount(score.arrangement.size());
    for (const std::string& name : score.arrangement)
        archive.writeString(name);
    archive.writeCount(score.notes.size());
    for (const CNote& note : score.notes)
        storeNote(archive, note);

    // Last in the archive, so a version 2 archive ends right after the notes.
    archive.writeString(score.specialNotes);
}

ScoreData loadScore(ArchiveReader& archive, const ScoreData& current)
{
    ScoreData score;
    // Any version from 3 on reads like 3, and 0 like 1.
    const std::uint8_t version = archive.readByte();
    score.filename = archive.readString();
    score.inputMidiFilename = archive.readString();
    score.inputSoundFilename = archive.readString();
    score.outputMidiFilename = archive.readString();
    score.outputSoundFilename = archive.readString();
    score.soundfileFormat = archive.readString();
    score.sampleFormat = archive.readString();
    score.nchnls = archive.readInt32();
    score.sr = archive.readInt32();
    score.ksmps = archive.readInt32();
    score.flagG = archive.readString();
    score.flagR = archive.readString();
    score.flagH = archive.readString();
    score.flagN = archive.readString();
    score.flagV = archive.readString();
    score.otherOptions = archive.readString();
    score.useEqualTemperament = archive.readInt32();
    score.divisionsPerOctave = archive.readDouble();
    score.functions = archive.readString();
    // A version 1 archive has no string here, so the next bytes are the first extent note, and the
    // current test score is kept.
    score.testScore =
        version >= FirstVersionWithTestScore ? archive.readString() : current.testScore;
    loadNote(archive, score.actualMinimum);
    loadNote(archive, score.actualRange);
    loadNote(archive, score.targetMinimum);
    loadNote(archive, score.targetRange);

    // A long list gives way to a cancellation request between two records.
    for (std::size_t i = readListCount(archive, score.instruments, SmallestInstrumentRecord); i > 0;
         --i) {
        // Throws framework::WorkCancelled when cancellation has been requested, leaving the
        // half-filled local score behind.
        framework::throwIfCancelled();
        // Built in place in the reserved room, so the list does not reallocate while it is filled.
        loadInstrument(archive, score.instruments.emplace_back());
    }
    for (std::size_t i = readListCount(archive, score.arrangement, SmallestString); i > 0; --i) {
        framework::throwIfCancelled();
        score.arrangement.push_back(archive.readString());
    }
    for (std::size_t i = readListCount(archive, score.notes, SmallestNoteRecord); i > 0; --i) {
        framework::throwIfCancelled();
        loadNote(archive, score.notes.emplace_back());
    }

    // For a version 2 archive, the current special notes are kept.
    score.specialNotes =
        version >= FirstVersionWithSpecialNotes ? archive.readString() : current.specialNotes;
    return score;
}

} // namespace morvane::palvero
