// The test render of one instrument: the instrument alone as Csound
// instrument 1, played by the score's function statements and test score,
// rendered to "CSTest.wav" in the current directory.
#pragma once

#include "model/score_data.h"

#include <string>
#include <string_view>
#include <vector>

namespace morvane::palvero {

inline constexpr const char* TestOrchestraFile = "CSTest.orc";
inline constexpr const char* TestScoreFile = "CSTest.sco";
inline constexpr const char* TestSoundFile = "CSTest.wav";

// The orchestra header with the score's rates, then "instr 1", the
// definition and "endin", each line ended by CR LF.
std::string testOrchestraText(const ScoreData& score, std::string_view definition);

// The function statements and the test score, each followed by CR LF.
std::string testScoreText(const ScoreData& score);

// Csound writing a WAV file with a rewritten header and the heartbeat, at
// the sample and control rates of the orchestra header, so that the header
// is accepted whatever values the score holds.
std::vector<std::string> testRenderArguments(const ScoreData& score);

// Writes both files (created, or emptied when they exist) and starts Csound
// without waiting for it, under the wait cursor. A file that cannot be
// written is reported in a message box, and nothing after it is done.
void renderInstrumentTest(const ScoreData& score, std::string_view definition);

} // namespace morvane::palvero
