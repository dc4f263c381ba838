/*
 * Links CScore's scaling members to the free palvero functions that work on m_data. Those
 * functions find the actual extents of the notes and map the notes from actual to target extents,
 * or the reverse. The Set and Get members pass twelve doubles: six minimums and then six ranges,
 * each in the order instrument, start, length, octave, decibels, pan. They go in through
 * setScaleValues and come out through scaleValues and writeScaleValues. Most failures become a
 * message box rather than reaching the client, but scaleTargetSet catches nothing.
 */
#include "framework/ui_services.h"
#include "model/scaling.h"
#include "score.h"
#include "score_messages.h"

namespace morvane::palvero {

namespace {

// The same text is shown whichever scale member fails.
constexpr const char* ScaleFailureText = "Unidentified exception in CScore::ScaleActualGet().";

void reportScaleFailure()
{
    showScoreMessage(ScaleFailureText);
}

// Copies the values in order, value i into the out-parameter at targets[i]. The callers' brace
// lists fix that order, minimums first, so the lists must stay in step with ScaleValues.
void writeScaleValues(const ScaleValues& values, const std::array<double*, 12>& targets)
{
    for (std::size_t i = 0; i < values.size(); ++i)
        *targets[i] = values[i];
}

} // namespace

void CScore::scaleFindActual()
{
    // The WaitCursor lives until the member returns, so the busy cursor covers the whole scan.
    framework::WaitCursor wait;
    // The palvero:: qualifier picks the free function over this member of the same name; without
    // it the member would call itself.
    palvero::scaleFindActual(m_data);
}

void CScore::scaleActualToTarget()
{
    framework::WaitCursor wait;
    palvero::scaleActualToTarget(m_data);
}

void CScore::scaleTargetToActual()
{
    palvero::scaleTargetToActual(m_data);
}

std::int32_t CScore::scaleActualSet(double instrumentMinimum, double startMinimum,
                                    double lengthMinimum, double octaveMinimum,
                                    double decibelsMinimum, double panMinimum,
                                    double instrumentRange, double startRange, double lengthRange,
                                    double octaveRange, double decibelsRange, double panRange)
{
    try {
        // The twelve values are stored as the target extents, and the notes are then mapped from
        // their actual extents onto them.
        setScaleValues(m_data.targetMinimum, m_data.targetRange,
                       {instrumentMinimum, startMinimum, lengthMinimum, octaveMinimum,
                        decibelsMinimum, panMinimum, instrumentRange, startRange, lengthRange,
                        octaveRange, decibelsRange, panRange});
        scaleActualToTarget();
    } catch (...) {
        reportScaleFailure();
    }
    // The result is 0 whether or not a failure was shown, so the client learns of a failure only
    // from the box.
    return 0;
}

std::int32_t CScore::scaleActualGet(double& instrumentMinimum, double& startMinimum,
                                    double& lengthMinimum, double& octaveMinimum,
                                    double& decibelsMinimum, double& panMinimum,
                                    double& instrumentRange, double& startRange,
                                    double& lengthRange, double& octaveRange, double& decibelsRange,
                                    double& panRange)
{
    // A score with no notes gives -1 without scanning and leaves every out-parameter as the caller
    // passed it.
    if (m_data.notes.empty())
        return -1;
    try {
        // The actual extents are found again on each call, so the values always match the current
        // notes.
        scaleFindActual();
        const ScaleValues values = scaleValues(m_data.actualMinimum, m_data.actualRange);
        writeScaleValues(values, {&instrumentMinimum, &startMinimum, &lengthMinimum, &octaveMinimum,
                                  &decibelsMinimum, &panMinimum, &instrumentRange, &startRange,
                                  &lengthRange, &octaveRange, &decibelsRange, &panRange});
    } catch (...) {
        reportScaleFailure();
    }
    return 0;
}

void CScore::scaleTargetSet(double instrumentMinimum, double startMinimum, double lengthMinimum,
                            double octaveMinimum, double decibelsMinimum, double panMinimum,
                            double instrumentRange, double startRange, double lengthRange,
                            double octaveRange, double decibelsRange, double panRange)
{
    // Only stores the values; no note moves until scaleActualToTarget runs. Nothing is caught
    // here, so a throw reaches the caller.
    setScaleValues(m_data.targetMinimum, m_data.targetRange,
                   {instrumentMinimum, startMinimum, lengthMinimum, octaveMinimum, decibelsMinimum,
                    panMinimum, instrumentRange, startRange, lengthRange, octaveRange,
                    decibelsRange, panRange});
}

void CScore::scaleTargetGet(double& instrumentMinimum, double& startMinimum, double& lengthMinimum,
                            double& octaveMinimum, double& decibelsMinimum, double& panMinimum,
                            double& instrumentRange, double& startRange, double& lengthRange,
                            double& octaveRange, double& decibelsRange, double& panRange)
{
    try {
        // There is no check for an empty score here: the stored targets are returned even when
        // there are no notes.
        const ScaleValues values = scaleValues(m_data.targetMinimum, m_data.targetRange);
        writeScaleValues(values, {&instrumentMinimum, &startMinimum, &lengthMinimum, &octaveMinimum,
                                  &decibelsMinimum, &panMinimum, &instrumentRange, &startRange,
                                  &lengthRange, &octaveRange, &decibelsRange, &panRange});
    } catch (...) {
        reportScaleFailure();
    }
}

} // namespace morvane::palvero
