/*
 * Turns the framework's verdict on whether Csound's adsyn can play a render into a message that
 * names the limit and the change to make. The render is described by the partial and point counts,
 * data lasting timeStepCount · 5 ms, the piece's duration and the orchestra's rates. Each limit
 * gets its own text, and the too-slow case offers two remedies.
 */
#include "ifs_composer/model/additive_limits.h"

#include "framework/adsyn_limits.h"
#include "framework/number_text.h"
#include "ifs_composer/model/additive_synthesis.h"
#include "ifs_composer/model/runtime_numbers.h"

namespace morvane::vesk {

namespace {

std::string tooSlowText(std::int32_t timeStepCount, double durationSeconds)
{
    // The longest duration at which the data still moves; for example, 1000 time steps give 5000
    // ms of data to stretch.
    const double longest = framework::adsynLongestMovingDuration(
        static_cast<double>(timeStepCount) * kMillisecondsPerTimeStep, kOrchestraRates.controlRate);
    // The fewest time steps at which the requested duration would move.
    const std::int64_t fewest = framework::adsynFewestMovingPoints(
        kMillisecondsPerTimeStep, durationSeconds, kOrchestraRates.controlRate);
    std::string text = "At " + plainNumberText(durationSeconds) + " seconds the " +
                       std::to_string(timeStepCount) +
                       " time steps play too slowly for Csound's additive synthesis to move: use "
                       "at most " +
                       plainNumberText(longest) + " seconds";
    // The second remedy is offered only when that many time steps still fit kMaximumTimeStepCount
    // (6553), since more could not be rendered.
    if (fewest <= kMaximumTimeStepCount)
        text += ", or at least " + std::to_string(fewest) + " time steps";
    return text + ".";
}

} // namespace

std::optional<std::string> additiveRenderRefusal(std::int32_t timeStepCount,
                                                 std::int32_t pitchStepCount,
                                                 double durationSeconds)
{
    // The data length uses the same 5 ms per step that the orchestra's speed factor assumes.
    const framework::AdsynRender render{.partialCount = pitchStepCount,
                                        .pointCount = timeStepCount,
                                        .dataMilliseconds = static_cast<double>(timeStepCount) *
                                                            kMillisecondsPerTimeStep,
                                        .durationSeconds = durationSeconds,
                                        .rates = kOrchestraRates};
    // Each listed limit returns from inside the switch; the return after it handles any value
    // outside these cases.
    switch (framework::adsynLimitMet(render)) {
    case framework::AdsynLimit::None:
        return std::nullopt;
    case framework::AdsynLimit::TooManyPartials:
        return "Csound's additive synthesis reads at most " +
               std::to_string(framework::AdsynMostPartials) + " partials, and this model has " +
               std::to_string(pitchStepCount) + " pitch steps. Set the pitch steps to " +
               std::to_string(framework::AdsynMostPartials) + " or fewer.";
    case framework::AdsynLimit::TooFewPoints:
        return "Csound's additive synthesis needs at least " +
               std::to_string(framework::AdsynFewestPoints) +
               " time steps to play, and this model has " + std::to_string(timeStepCount) +
               ". Set the time steps to " + std::to_string(framework::AdsynFewestPoints) +
               " or more.";
    case framework::AdsynLimit::TooShort:
        // The shortest sounding duration depends only on the orchestra's rates and is shown to six
        // decimals.
        return "At " + plainNumberText(durationSeconds) +
               " seconds the piece is too short for Csound to write any sound: use at least " +
               framework::formatFixed(framework::adsynShortestSoundingDuration(kOrchestraRates),
                                      6) +
               " seconds.";
    case framework::AdsynLimit::TooSlow:
        return tooSlowText(timeStepCount, durationSeconds);
    }
    return std::nullopt;
}

} // namespace morvane::vesk
