/*
 * Reads and writes Csound score text. Writing emits the function statements, a line end, one
 * output line per note and then the special notes, flushing as the buffer fills. Reading takes a
 * file stream and first tries threaded pieces when the size is known and large enough. Otherwise
 * it reads the lines in one pass, preceded by a counting pass on a sized file to reserve room for
 * the notes. A failure restores the notes and functions to their sizes before the call and
 * rethrows.
 */
#include "model/csound_score_text.h"

#include "model/score_text_statements.h"
#include "model/text_files.h"

#include <algorithm>

namespace morvane::palvero {

namespace {

struct StatementCounts
{
    std::size_t notes = 0;
    std::size_t functions = 0;
};

// Consumes all lines, so the caller must restart them before reading again.
StatementCounts countStatements(framework::FileLines& lines)
{
    StatementCounts counts;
    std::string_view line;
    while (lines.nextLine(line)) {
        // Each test is counted on its own. readScoreLine tests for a note first, so a line it
        // files as a note never also joins the functions.
        counts.notes += isNoteLine(line) ? 1 : 0;
        counts.functions += isFunctionLine(line) ? 1 : 0;
    }
    return counts;
}

// Function lines are always gathered, each ended by ScoreLineEnd. Note lines are kept only when
// notes are asked for, and all other lines are dropped.
void readScoreLine(std::string_view line, ScoreStatements which, NoteList& notes,
                   std::string& functions)
{
    if (isNoteLine(line)) {
        if (which == ScoreStatements::NotesAndFunctions)
            notes.emplace_back().setText(line);
    } else if (isFunctionLine(line)) {
        functions += line;
        functions += ScoreLineEnd;
    }
}

// The text in one pass over its lines; a regular file whose notes are read
// is counted first.
void readScoreLines(framework::FileLines& lines, ScoreStatements which, ScoreData& score)
{
    // A stream cannot be read twice; its notes get their room as they come.
    if (which == ScoreStatements::NotesAndFunctions && lines.size()) {
        const StatementCounts counts = countStatements(lines);
        // A file with neither notes nor functions skips the second pass.
        if (counts.notes == 0 && counts.functions == 0)
            return;
        score.notes.reserve(score.notes.size() + counts.notes);
        lines.restart();
    }
    std::string_view line;
    while (lines.nextLine(line))
        readScoreLine(line, which, score.notes, score.functions);
}

unsigned pieceCount(std::uint64_t size, const ScoreTextPieces& pieces)
{
    // The size over the smallest piece is bounded to 1..most, with a smallest of 0 and a most of 0
    // taken as 1. For example, 10 MB with 1 MB pieces and at most 4 gives 4.
    const std::uint64_t fitting = size / std::max<std::uint64_t>(pieces.smallest, 1);
    return static_cast<unsigned>(std::clamp<std::uint64_t>(fitting, 1, std::max(pieces.most, 1u)));
}

} // namespace

void writeScoreFile(const std::string& path, const ScoreData& score)
{
    TextFileWriter file(path);
    std::string& text = file.text();
    text += score.functions;
    // The line end follows the functions even when there are none.
    text += ScoreLineEnd;
    for (const CNote& note : score.notes) {
        score.appendOutputText(text, note);
        text += ScoreLineEnd;
        // Flushing after each note keeps the buffer bounded however many notes there are.
        file.flushWhenFull();
    }
    // The special notes get no line end appended.
    text += score.specialNotes;
    file.close();
}

std::string functionsText(const ScoreData& score)
{
    std::string text = score.functions;
    text += ScoreLineEnd;
    return text;
}

void readScoreFile(const std::string& path, ScoreStatements which, ScoreData& score,
                   const ScoreTextPieces& pieces)
{
    framework::FileStream text(path, CsoundTextStreamLimit);
    NoteList& notes = score.notes;
    std::string& functions = score.functions;
    // Only what this call adds is rolled back on failure.
    const std::size_t notesBefore = notes.size();
    const std::size_t functionsBefore = functions.size();
    try {
        // Only a stream of known size, that is a regular file, is tried in pieces.
        if (which == ScoreStatements::NotesAndFunctions && text.size()) {
            const unsigned count = pieceCount(*text.size(), pieces);
            if (count > 1) {
                if (readScoreTextInPieces(text, count, pieces, score))
                    return;
                // The file changed while it was read, or the threads could
                // not read it within the memory of one pass: its room is
                // found again.
                notes.shrinkToFit();
            }
        }
        // The same stream is read line by line, each line limited to TextLineLimit.
        framework::FileLines lines(std::move(text), TextLineLimit);
        readScoreLines(lines, which, score);
    } catch (...) {
        // The note list is shrunk so that room reserved by the failed read is given back before
        // the exception goes on.
        notes.resize(notesBefore);
        notes.shrinkToFit();
        functions.resize(functionsBefore);
        throw;
    }
}

} // namespace morvane::palvero
