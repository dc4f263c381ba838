// The names of the Csound texts rendered from a score and the Csound command
// line that renders them.
#pragma once

#include "model/score_data.h"

#include <string>
#include <string_view>
#include <vector>

namespace morvane::palvero {

// The score's file name with ".sco" or ".orc" in place of its own extension;
// a name without one gets the extension appended.
std::string csoundScoreFilename(std::string_view filename);
std::string csoundOrchestraFilename(std::string_view filename);

// "-" with the soundfile and sample format letters and the flags that are on,
// then " -F ", " -i " and " -o " with the MIDI input, sound input and sound
// output file names that are set. The output name is taken as stored.
std::string csoundFlagsText(const ScoreData& score);

// "Csound -r SR -k KR FLAGS OPTIONS ORCHESTRA SCORE", the command line as
// the user sees it.
std::string csoundCommandText(const ScoreData& score, std::string_view orchestraFile,
                              std::string_view scoreFile);

// The same command as an argument vector, so that no shell takes the text
// apart: the flag letters and the other options split at blanks (double
// quotes in the other options keep blanks inside one argument), each file
// name one argument whatever it holds, and a file name that begins with "-"
// written as "./name" so that Csound does not take it for an option.
std::vector<std::string> csoundArguments(const ScoreData& score, std::string_view orchestraFile,
                                         std::string_view scoreFile);

} // namespace morvane::palvero
