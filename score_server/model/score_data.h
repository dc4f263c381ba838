#pragma once

#include "model/instrument.h"
#include "model/note.h"
#include "model/note_list.h"

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace morvane::palvero {

// Everything a score holds, as plain values: its notes, instruments and their
// arrangement, function statements, options and file names. Copyable, so
// that a reader can fill a fresh one and the score take it over only when the
// read succeeded.
struct ScoreData
{
    std::string filename;
    std::string inputMidiFilename;
    std::string inputSoundFilename;
    std::string outputMidiFilename;
    std::string outputSoundFilename;
    std::string soundfileFormat = "W";
    std::string sampleFormat = "s";
    std::int32_t nchnls = 2;
    std::int32_t sr = 44100;
    std::int32_t ksmps = 10;
    std::string flagG = "g";
    std::string flagR = "R";
    std::string flagH = "H";
    std::string flagN = "N";
    std::string flagV;
    std::string otherOptions;
    std::int32_t useEqualTemperament = 1;
    double divisionsPerOctave = 12.0;
    std::string functions;
    std::string testScore;
    std::string specialNotes;
    CNote actualMinimum;
    CNote actualRange;
    CNote targetMinimum;
    CNote targetRange;
    std::vector<CInstrument> instruments;
    std::vector<std::string> arrangement;
    NoteList notes;

    // Takes name as the score's file name. An output MIDI or sound file name
    // that the old file name derived is emptied, so that it is derived anew
    // from the new one; a name the user chose stays.
    void rename(std::string name);

    // Resets everything to the defaults but the other options, the special
    // notes and the actual extent; the file name is numbered by `counter`.
    void initialize(std::int32_t counter);

    // The pitch that writers put out for a note: tempered when the score uses
    // equal temperament.
    double outputPitch(const CNote& note) const;
    void appendOutputText(std::string& out, const CNote& note) const;
};

// The extension of the output MIDI file name that a score's file name
// derives, and those of its output sound file name, one for each soundfile
// format.
inline constexpr std::array<std::string_view, 1> MidiFileExtensions = {"mid"};
inline constexpr std::array<std::string_view, 3> SoundFileExtensions = {"wav", "aiff", "raw"};

// "Score%2.2d.osc" numbered by the counter modulo 100.
std::string defaultScoreFilename(std::int32_t counter);
// Whether name is one that defaultScoreFilename gives.
bool isDefaultScoreFilename(std::string_view name);

} // namespace morvane::palvero
