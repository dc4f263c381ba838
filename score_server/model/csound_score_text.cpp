#include "model/csound_score_text.h"

#include "model/text_files.h"

namespace morvane::palvero {

namespace {

constexpr std::string_view LineEnd = "\r\n";

bool isNoteLine(std::string_view line)
{
    return !line.empty() && line.front() == 'i';
}

bool isFunctionLine(std::string_view line)
{
    return !line.empty() && line.front() == 'f';
}

struct StatementCounts
{
    std::size_t notes = 0;
    std::size_t functions = 0;
};

StatementCounts countStatements(framework::FileLines& lines)
{
    StatementCounts counts;
    std::string_view line;
    while (lines.nextLine(line)) {
        counts.notes += isNoteLine(line) ? 1 : 0;
        counts.functions += isFunctionLine(line) ? 1 : 0;
    }
    return counts;
}

void readScoreLine(std::string_view line, ScoreStatements which, NoteList& notes,
                   std::string& functions)
{
    if (isNoteLine(line)) {
        if (which == ScoreStatements::NotesAndFunctions)
            notes.emplace_back().setText(line);
    } else if (isFunctionLine(line)) {
        functions += line;
        functions += LineEnd;
    }
}

} // namespace

void writeScoreFile(const std::string& path, const ScoreData& score)
{
    TextFileWriter file(path);
    std::string& text = file.text();
    text += score.functions;
    text += LineEnd;
    for (const CNote& note : score.notes) {
        score.appendOutputText(text, note);
        text += LineEnd;
        file.flushWhenFull();
    }
    text += score.specialNotes;
    file.close();
}

std::string functionsText(const ScoreData& score)
{
    std::string text = score.functions;
    text += LineEnd;
    return text;
}

void readScoreFile(const std::string& path, ScoreStatements which, ScoreData& score)
{
    framework::FileLines lines(path, CsoundTextStreamLimit, TextLineLimit);
    NoteList& notes = score.notes;
    std::string& functions = score.functions;
    const std::size_t notesBefore = notes.size();
    const std::size_t functionsBefore = functions.size();
    try {
        // A stream cannot be read twice; its notes get their room as they come.
        if (which == ScoreStatements::NotesAndFunctions && lines.size()) {
            const StatementCounts counts = countStatements(lines);
            if (counts.notes == 0 && counts.functions == 0)
                return;
            notes.reserve(notesBefore + counts.notes);
            lines.restart();
        }
        std::string_view line;
        while (lines.nextLine(line))
            readScoreLine(line, which, notes, functions);
    } catch (...) {
        notes.resize(notesBefore);
        notes.shrinkToFit();
        functions.resize(functionsBefore);
        throw;
    }
}

} // namespace morvane::palvero
