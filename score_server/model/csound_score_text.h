// Csound score text: the score's function statements, one "i" line per note
// and its special notes, and the reading of such text back into a score.
#pragma once

#include "model/score_data.h"
#include "model/score_text_pieces.h"

#include <string>

namespace morvane::palvero {

// Writes the score text: the function statements and a line end, then each
// note's text form (its pitch tempered when the score uses equal temperament)
// and a line end, then the special notes unchanged. Lines end in CR LF; no
// end statement follows. A file failure leaves the file as it was.
void writeScoreFile(const std::string& path, const ScoreData& score);

// The function statements and a line end.
std::string functionsText(const ScoreData& score);

// Which statements a score reader takes from the text.
enum class ScoreStatements
{
    NotesAndFunctions,
    FunctionsOnly,
};

// Adds the statements of a score text to the score, line by line: a line
// that begins with "i" appends a note parsed from the whole line; one that
// begins with "f" is appended to the function statements with CR LF; every
// other line (comments, blank or indented lines, other statements) is passed
// over. The notes go straight into the score's note list, which first makes
// room for as many notes as the text has note lines, so that the notes are
// never copied and no room is taken that they do not fill; a text without
// statements is read only once. The notes of a regular file are read in
// pieces on several threads (readScoreTextInPieces), with the same result;
// a stream, and the function statements alone, on the calling thread. A
// failure (a file failure, a line longer than TextLineLimit, memory,
// cancellation) leaves the score as it was.
void readScoreFile(const std::string& path, ScoreStatements which, ScoreData& score,
                   const ScoreTextPieces& pieces = {});

} // namespace morvane::palvero
