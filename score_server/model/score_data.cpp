/*
 * Gives scores their default numbered file names and the ScoreData methods for renaming,
 * resetting, and putting out pitch and text in equal or plain temperament.
 */
#include "model/score_data.h"

#include "model/derived_file_names.h"

#include <cstdio>

namespace morvane::palvero {

std::string defaultScoreFilename(std::int32_t counter)
{
    char name[32];
    // Two digits with zero padding: counter 7 gives "Score07.osc" and 123 gives "Score23.osc".
    std::snprintf(name, sizeof name, "Score%2.2d.osc", counter % 100);
    return name;
}

bool isDefaultScoreFilename(std::string_view name)
{
    const auto isDigit = [](char c) { return c >= '0' && c <= '9'; };
    // Eleven is 5 bytes of "Score", two digits and 4 bytes of ".osc".
    return name.size() == 11 && name.starts_with("Score") && isDigit(name[5]) && isDigit(name[6]) &&
           name.ends_with(".osc");
}

void ScoreData::rename(std::string name)
{
    // The test compares against the old file name, so it must run before filename is replaced.
    if (isDerivedFileName(outputMidiFilename, filename, MidiFileExtensions))
        outputMidiFilename.clear();
    if (isDerivedFileName(outputSoundFilename, filename, SoundFileExtensions))
        outputSoundFilename.clear();
    filename = std::move(name);
}

void ScoreData::initialize(std::int32_t counter)
{
    filename = defaultScoreFilename(counter);
    inputMidiFilename.clear();
    inputSoundFilename.clear();
    outputMidiFilename.clear();
    outputSoundFilename.clear();
    soundfileFormat = "W";
    sampleFormat = "s";
    nchnls = 2;
    sr = 44100;
    ksmps = 10;
    flagG = "g";
    flagR = "R";
    flagH = "H";
    flagN = "N";
    flagV.clear();
    functions.clear();
    testScore.clear();
    instruments.clear();
    arrangement.clear();
    notes.clear();
    useEqualTemperament = 1;
    divisionsPerOctave = 12.0;
    targetMinimum = CNote(1, 0, 0.125, 6, 36, -0.25);
    targetRange = CNote(4, 240, 4, 6, 48, 1.5);
}

double ScoreData::outputPitch(const CNote& note) const
{
    // A nonzero useEqualTemperament tempers the note's octave value by divisionsPerOctave; zero
    // passes the octave through unchanged.
    return useEqualTemperament ? temperedPitch(note.octave(), divisionsPerOctave) : note.octave();
}

void ScoreData::appendOutputText(std::string& out, const CNote& note) const
{
    if (useEqualTemperament)
        note.appendTextTempered(out, divisionsPerOctave);
    else
        note.appendText(out);
}

} // namespace morvane::palvero
