/*
 * Builds and resets the document, serves the indexed rule and set-type members, and turns words
 * into notes. interpretWord lets the turtle interpreter make at most one note of a word, and
 * sendNote counts that note against the run's limit before it hands the note's six fields to the
 * score.
 */
#include "brevokic.h"

#include "application_title.h"

namespace morvane::brevok {

CBrevokic::CBrevokic()
{
    m_score.bind(ApplicationTitle);
}

CBrevokic::CBrevokic(automation::Ref<automation::Dispatch> score)
{
    m_score.attach(std::move(score));
}

void CBrevokic::initialize()
{
    m_filename.clear();
    m_lsystem = LSystem();
    m_turtle.reset();
}

std::string CBrevokic::replacementRule(std::string symbol)
{
    // A symbol without a rule comes back as a view of the parameter itself, so the text is copied
    // before the parameter goes.
    return std::string(m_lsystem.replacement(symbol));
}

void CBrevokic::setReplacementRule(std::string symbol, std::string replacement)
{
    m_lsystem.setReplacement(symbol, std::move(replacement));
}

double CBrevokic::pitchClassTransformation(std::string name, double x)
{
    return m_lsystem.pitchClassFraction(name, x);
}

void CBrevokic::setPitchClassTransformation(std::string name, double x, double value)
{
    m_lsystem.setPitchClass(name, x, value);
}

void CBrevokic::interpretWord(std::string_view word)
{
    if (const auto note =
            brevok::interpretWord(word, m_turtle, m_lsystem, m_limits.maximumTurtleStackDepth))
        sendNote(*note);
}

void CBrevokic::sendNote(const NoteVector& note)
{
    // Counting happens only while Iterate has set m_notesThisRun. The note that takes the count
    // past the limit throws before it reaches the score: with a limit of 10, the eleventh note
    // throws.
    if (m_notesThisRun && ++*m_notesThisRun > m_limits.maximumNotesPerRun)
        throw WorkLimitReached::notesPerRun(m_limits.maximumNotesPerRun);
    m_score.noteAdd(note[Instrument], note[Start], note[Length], note[Octave], note[Decibels],
                    note[Pan]);
}

} // namespace morvane::brevok
