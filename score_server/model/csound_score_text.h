// Csound score text: the score's function statements, one "i" line per note
// and its special notes, and the reading of such text back into a score.
#pragma once

#include "model/note_list.h"
#include "model/score_data.h"

#include <string>
#include <string_view>
#include <vector>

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

// What a score text adds to a score: notes to append to its note list, lines
// to append to its function statements.
struct ScoreTextAdditions
{
    NoteList notes;
    std::string functions;
};

// A line that begins with "i" becomes a note parsed from the whole line; one
// that begins with "f" is added to the function statements with CR LF; every
// other line (comments, blank or indented lines, other statements) is passed
// over.
void readScoreLine(std::string_view line, ScoreStatements which, ScoreTextAdditions& into);

// Reads every line of a file, read whole first: a file failure adds nothing.
void readScoreFile(const std::string& path, ScoreStatements which, ScoreTextAdditions& into);

// Makes room for the most notes a text of `bytes` bytes can hold, one to
// each line that begins with "i", when that much can be had: pages that no
// note takes are never touched, and addToScore() gives them back.
void reserveForText(NoteList& notes, std::int64_t bytes);

// Appends the notes and function statements to the score.
void addToScore(ScoreData& score, ScoreTextAdditions&& additions);

} // namespace morvane::palvero
