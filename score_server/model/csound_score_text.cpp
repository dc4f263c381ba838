#include "model/csound_score_text.h"

#include "model/text_files.h"

namespace morvane::palvero {

namespace {

constexpr std::string_view LineEnd = "\r\n";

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

void readScoreLine(std::string_view line, ScoreStatements which, ScoreTextAdditions& into)
{
    if (line.empty())
        return;
    if (line.front() == 'i' && which == ScoreStatements::NotesAndFunctions) {
        CNote& note = into.notes.emplace_back();
        note.setText(line);
    } else if (line.front() == 'f') {
        into.functions += line;
        into.functions += LineEnd;
    }
}

void readScoreFile(const std::string& path, ScoreStatements which, ScoreTextAdditions& into)
{
    TextLineReader reader(path);
    std::string_view line;
    while (reader.nextLine(line))
        readScoreLine(line, which, into);
}

void addToScore(ScoreData& score, ScoreTextAdditions&& additions)
{
    // Room for both first, so that a failing allocation leaves the score as it was.
    score.functions.reserve(score.functions.size() + additions.functions.size());
    score.notes.append(std::move(additions.notes));
    score.functions += additions.functions;
}

} // namespace morvane::palvero
