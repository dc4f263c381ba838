#include "model/csound_score_text.h"

#include "model/text_files.h"

#include <new>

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

void reserveForText(NoteList& notes, std::int64_t bytes)
{
    // A note line is the letter i and a line end at the least.
    constexpr std::int64_t SmallestNoteLine = 2;
    if (bytes <= 0)
        return;
    try {
        notes.reserve(notes.size() + static_cast<std::size_t>(bytes / SmallestNoteLine + 1));
    } catch (const std::bad_alloc&) {
        // The notes get their room as they come.
    }
}

void readScoreFile(const std::string& path, ScoreStatements which, ScoreTextAdditions& into)
{
    framework::FileLines lines(path, CsoundTextStreamLimit);
    if (which == ScoreStatements::NotesAndFunctions && lines.size())
        reserveForText(into.notes, static_cast<std::int64_t>(*lines.size()));
    std::string_view line;
    while (lines.nextLine(line))
        readScoreLine(line, which, into);
}

void addToScore(ScoreData& score, ScoreTextAdditions&& additions)
{
    // Room for both first, so that a failing allocation leaves the score as it was.
    additions.notes.shrinkToFit();
    score.functions.reserve(score.functions.size() + additions.functions.size());
    score.notes.append(std::move(additions.notes));
    score.functions += additions.functions;
}

} // namespace morvane::palvero
