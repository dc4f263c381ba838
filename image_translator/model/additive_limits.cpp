/*
 * Explains why Csound's additive synthesis cannot play an image. The image is described as
 * partials (rows), points (columns), data length and score duration, and the framework's check
 * reports which limit is met. Each limit then gets a message naming the bound and what to change.
 * In the too-slow case the message also works out the longest duration that still moves and, where
 * one plays, the fewest columns that would move at the requested duration.
 */
#include "additive_limits.h"

#include "ads_encoder.h"
#include "adsyn_texts.h"
#include "framework/adsyn_limits.h"
#include "framework/number_text.h"

#include <limits>

namespace morvane::glimvarn {

namespace {

std::string count(std::int64_t value)
{
    return framework::formatInteger(value);
}

// The milliseconds per column depend on the width itself, so the data's length is not simply
// proportional to the width.
double dataMilliseconds(std::int64_t width)
{
    return static_cast<double>(width) *
           AdsEncoder::millisecondsPerColumn(static_cast<std::int32_t>(width));
}

std::string tooSlowText(std::int32_t width, double duration)
{
    // The limits are checked against the score's duration derived from the requested one, while
    // the message quotes the duration as the user gave it.
    const double scoreDuration = adsynScoreDuration(duration);
    const double controlRate = OrchestraRates.controlRate;
    const double longest =
        framework::adsynLongestMovingDuration(dataMilliseconds(width), controlRate);
    std::string text = "At a Duration of " + framework::formatShortest(duration) +
                       " seconds the image's " + count(width) +
                       " columns play too slowly for Csound's additive synthesis to move: set the "
                       "Duration to at most " +
                       framework::formatShortest(longest) + " seconds";
    // Images wider than the data's times allow are squeezed into them, so a
    // width is only offered where it really plays.
    const std::int64_t fewest = framework::adsynFewestMovingPoints(
        AdsEncoder::NarrowMillisecondsPerColumn, scoreDuration, controlRate);
    // The count is 64-bit but widths are 32-bit, so it is offered only if it fits. It must also
    // move at the columns' own time, because it was found with the narrow per-column time and the
    // encoder may choose a different time for that width.
    if (fewest <= std::numeric_limits<std::int32_t>::max() &&
        framework::adsynDataMoves(dataMilliseconds(fewest), scoreDuration, controlRate))
        text += ", or copy an image of at least " + count(fewest) + " columns";
    return text + ".";
}

} // namespace

std::optional<std::string> additiveRenderRefusal(std::int32_t width, std::int32_t height,
                                                 double duration)
{
    // The same values the data, orchestra and score get, so the check agrees with what Csound
    // would be given.
    const framework::AdsynRender render{.partialCount = height,
                                        .pointCount = width,
                                        .dataMilliseconds = dataMilliseconds(width),
                                        .durationSeconds = adsynScoreDuration(duration),
                                        .rates = OrchestraRates};
    switch (framework::adsynLimitMet(render)) {
    case framework::AdsynLimit::None:
        return std::nullopt;
    case framework::AdsynLimit::TooManyPartials:
        return "Csound's additive synthesis reads at most " + count(framework::AdsynMostPartials) +
               " partials, one for each row of the image, and the image on the clipboard has " +
               count(height) + " rows. Crop or shrink the image to " +
               count(framework::AdsynMostPartials) + " rows or fewer and copy it again.";
    case framework::AdsynLimit::TooFewPoints:
        return "Csound's additive synthesis needs at least " + count(framework::AdsynFewestPoints) +
               " columns of the image to play, and the image on the clipboard has " + count(width) +
               ". Copy an image of " + count(framework::AdsynFewestPoints) + " columns or more.";
    case framework::AdsynLimit::TooShort:
        return "A Duration of " + framework::formatShortest(duration) +
               " seconds is too short for Csound to write any sound: set the Duration to at "
               "least " +
               framework::formatFixed(framework::adsynShortestSoundingDuration(OrchestraRates), 6) +
               " seconds.";
    case framework::AdsynLimit::TooSlow:
        return tooSlowText(width, duration);
    }
    // Reached only for a value outside the enumerators, since every case above returns.
    return std::nullopt;
}

} // namespace morvane::glimvarn
