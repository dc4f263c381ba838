/*
 * Builds what a Csound adsyn render of the grid needs. The partials' frequencies are spaced
 * logarithmically from 20 Hz. Their amplitude factors fall as 1/f and are then lowered together
 * until the summed loudness fits. The words of each partial's two tracks are encoded as
 * little-endian bytes. The orchestra and score texts then play the data, stretched to the piece's
 * duration.
 */
#include "ifs_composer/model/additive_synthesis.h"

#include "framework/adsyn_speed.h"
#include "ifs_composer/model/runtime_error.h"
#include "ifs_composer/model/runtime_numbers.h"

#include <algorithm>
#include <cmath>
#include <string>

namespace morvane::vesk {

namespace {

// The two track markers and the end marker are the values the analysis format reserves, so an
// amplitude word of 32767 cannot be told from an end marker.
constexpr std::int16_t kAmplitudeTrack = -1;
constexpr std::int16_t kFrequencyTrack = -2;
constexpr std::int16_t kEndOfTrack = 32767;
constexpr double kLowestFrequency = 20.0;
constexpr double kHighestFrequency = 20000.0;
constexpr double kFullScale = 32767.0;

// The time of time step j (1-based); every step up to the limit fits.
std::int16_t timeWord(std::size_t step)
{
    // The largest allowed step, 6553, gives 32765 ms, which fits; 6554 would give 32770, and
    // requireRenderableTimeStepCount rejects it first.
    return static_cast<std::int16_t>(kMillisecondsPerTimeStep * static_cast<std::int32_t>(step));
}

// The partials' factors keep every amplitude within a word; one that is
// not a number plays as 0.
std::int16_t amplitudeWord(double value)
{
    // Rounding comes before the clamp, so 32767.4 becomes 32767 and 32767.6 is held to 32767.
    const double rounded = roundHalfEven(value);
    if (std::isnan(rounded)) {
        return 0;
    }
    return static_cast<std::int16_t>(std::clamp(rounded, -32768.0, 32767.0));
}

} // namespace

std::vector<std::int16_t> partialFrequencies(std::int32_t pitchStepCount)
{
    std::vector<std::int16_t> frequencies;
    frequencies.reserve(static_cast<std::size_t>(pitchStepCount));
    // For example, three pitch steps give steps of ln(1000)/3, a factor of 10 each, which yields
    // 20, 200 and 2000 Hz; the last exponent, at 20000, is never reached.
    const double step = (std::log(kHighestFrequency) - std::log(kLowestFrequency)) / pitchStepCount;
    double exponent = std::log(kLowestFrequency);
    for (std::int32_t p = 1; p <= pitchStepCount; ++p) {
        // Every frequency is below 20000, so the cast to a 16-bit word does not wrap.
        frequencies.push_back(static_cast<std::int16_t>(roundHalfEven(std::exp(exponent))));
        exponent += step;
    }
    return frequencies;
}

double amplitudeFactor(std::int16_t frequency)
{
    // For example, 20 Hz gives 20000 / 20 / 32.767 ≈ 30.52, and 20000 Hz gives ≈ 0.0305, so a cell
    // of 32767 at 20000 Hz plays as 1000.
    return kHighestFrequency / frequency / (kFullScale / 1000.0);
}

std::vector<double> partialAmplitudeFactors(std::span<const std::int16_t> frequencies,
                                            std::span<const float> cells,
                                            std::int32_t timeStepCount)
{
    const auto steps = static_cast<std::size_t>(timeStepCount);
    std::vector<double> factors;
    factors.reserve(frequencies.size());
    framework::AdsynLoudness loudness(steps);
    for (std::size_t p = 0; p < frequencies.size(); ++p) {
        const double factor = amplitudeFactor(frequencies[p]);
        // The cells run pitch step by pitch step, so partial p's amplitudes begin p · steps cells
        // in.
        const float* amplitudes = cells.data() + p * steps;
        loudness.addPartial([&](std::size_t step) { return amplitudes[step] * factor; });
        factors.push_back(factor);
    }
    // Words are rounded to the nearest.
    const double fitting = loudness.fittingFactor(0.5);
    // One shared factor multiplies every partial, so the 1/f ratios between them remain.
    for (double& factor : factors) {
        factor *= fitting;
    }
    return factors;
}

void requireRenderableTimeStepCount(std::int64_t timeStepCount)
{
    // The comparison is strict, so exactly 6553 steps pass.
    if (timeStepCount > kMaximumTimeStepCount) {
        throw RuntimeError(ErrorNumber::Overflow,
                           "The number of time steps, " + std::to_string(timeStepCount) +
                               ", is too large to render: at most " +
                               std::to_string(kMaximumTimeStepCount) + " fit the analysis data.");
    }
}

void appendPartial(std::vector<std::int16_t>& words, std::span<const float> amplitudes,
                   double factor, std::int16_t frequency)
{
    // The check runs before the first push, so words is left unchanged when it throws.
    requireRenderableTimeStepCount(static_cast<std::int64_t>(amplitudes.size()));
    // Each partial adds 4n + 4 words for n amplitudes; for example, n = 2 gives 12 words.
    words.push_back(kAmplitudeTrack);
    for (std::size_t j = 0; j < amplitudes.size(); ++j) {
        words.push_back(timeWord(j + 1));
        words.push_back(amplitudeWord(static_cast<double>(amplitudes[j]) * factor));
    }
    words.push_back(kEndOfTrack);
    words.push_back(kFrequencyTrack);
    for (std::size_t j = 0; j < amplitudes.size(); ++j) {
        words.push_back(timeWord(j + 1));
        words.push_back(frequency);
    }
    words.push_back(kEndOfTrack);
}

std::string littleEndianBytes(std::span<const std::int16_t> words)
{
    std::string bytes;
    bytes.reserve(words.size() * 2);
    for (const std::int16_t word : words) {
        const auto bits = static_cast<std::uint16_t>(word);
        // The low byte comes first, as the analysis file expects.
        bytes += static_cast<char>(bits & 0xFF);
        bytes += static_cast<char>(bits >> 8);
    }
    return bytes;
}

std::string additiveOrchestraText(std::int32_t timeStepCount, const std::string& hetroFilename)
{
    // The rates written here match kOrchestraRates, which additive_limits uses to judge whether a
    // render can play.
    std::string text = "sr = 44100\n"
                       "kr = 44100\n"
                       "ksmps = 1\n"
                       "nchnls = 1\n"
                       "\n"
                       "; adsyn phase vocoder for time stretching\n"
                       "; of hetro files derived from gif images.\n"
                       "; p1 = Instrument.\n"
                       "; p2 = Starting time in seconds.\n"
                       "; p3 = Duration in seconds.\n"
                       "; p4 = Pitch in linear octaves.\n"
                       "; p5 = Loudness in decibels.\n"
                       "\n"
                       "instr 1\n"
                       "   print p2, p3, p4, p5\n"
                       "   ; INITIALIZATION\n"
                       "   ; Assume that the picture has a root pitch of middle C.\n"
                       "   ifrequencyfactor = octcps(p4) / octcps(8)\n"
                       "   ; Assume that the picture has an amplitude of 80 decibels.\n"
                       "   iamplitudefactor = ampdb(p5) / ampdb(80)\n"
                       "   ; Derive the speed multiplier from the duration.\n"
                       "   icolumns = ";
    text += numberText(timeStepCount);
    text += "\n   imspercolumn = ";
    text += numberText(kMillisecondsPerTimeStep);
    // The speed factor is the data length divided by the note length; for example, 1000 columns
    // make 5 s, so a 240 s note plays at 5/240 speed.
    text += "\n"
            "   ispeedfactor = ((icolumns * imspercolumn) / 1000) / p3\n"
            "   print iamplitudefactor\n"
            "   print ifrequencyfactor\n"
            "   print ispeedfactor\n";
    text += framework::adsynSteppedSpeedLines("   ");
    text += "   ; AUDIO\n"
            "   asignal adsyn iamplitudefactor, ifrequencyfactor, kspeed, \"";
    // The filename goes between the quotes as it is, with no escaping.
    text += hetroFilename;
    text += "\"\n"
            "   out asignal\n"
            "endin\n";
    return text;
}

std::string additiveScoreText(double durationSeconds)
{
    // Pitch 8.0 and 80 dB match the reference values in the orchestra, so both of its factors come
    // out as 1.
    return "i 1. 0. " + numberText(durationSeconds) + " 8.0 80.0\n";
}

} // namespace morvane::vesk
