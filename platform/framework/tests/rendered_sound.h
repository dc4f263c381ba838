// The sound file of a real Csound render: waiting for the render to end,
// reading its 16-bit samples, measuring how loud they are and when a
// partial sounds.
#pragma once

#include "framework/render_lock.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <optional>
#include <span>
#include <string>
#include <thread>
#include <vector>

namespace morvane::framework::test_support {

// Waits, at most limit, until no render writes soundFile any more: Csound
// holds the file's render lock until it ends. False when one still does.
inline bool renderEnds(const std::string& soundFile, std::chrono::seconds limit)
{
    const auto deadline = std::chrono::steady_clock::now() + limit;
    while (RenderLock::take(soundFile).busy()) {
        if (std::chrono::steady_clock::now() >= deadline)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return true;
}

inline std::uint32_t littleEndianNumber(const std::string& bytes, std::size_t offset,
                                        std::size_t width)
{
    std::uint32_t value = 0;
    for (std::size_t i = width; i-- > 0;)
        value = value << 8 | static_cast<unsigned char>(bytes[offset + i]);
    return value;
}

// The samples of a WAV file of 16-bit samples, all channels interleaved;
// nothing when the file is missing, is no such WAV file, or its data chunk
// is not complete.
inline std::optional<std::vector<std::int16_t>> waveSamples(const std::string& path)
{
    std::ifstream stream(path, std::ios::binary);
    const std::string bytes(std::istreambuf_iterator<char>(stream), {});
    if (bytes.size() < 12 || bytes.compare(0, 4, "RIFF") != 0 || bytes.compare(8, 4, "WAVE") != 0)
        return std::nullopt;
    bool sixteenBits = false;
    for (std::size_t chunk = 12; chunk + 8 <= bytes.size();) {
        const std::size_t size = littleEndianNumber(bytes, chunk + 4, 4);
        if (chunk + 8 + size > bytes.size())
            return std::nullopt;
        if (bytes.compare(chunk, 4, "fmt ") == 0 && size >= 16)
            sixteenBits = littleEndianNumber(bytes, chunk + 8, 2) == 1 &&
                          littleEndianNumber(bytes, chunk + 22, 2) == 16;
        if (bytes.compare(chunk, 4, "data") == 0) {
            if (!sixteenBits)
                return std::nullopt;
            std::vector<std::int16_t> samples(size / 2);
            for (std::size_t i = 0; i < samples.size(); ++i)
                samples[i] =
                    static_cast<std::int16_t>(littleEndianNumber(bytes, chunk + 8 + 2 * i, 2));
            return samples;
        }
        chunk += 8 + size + size % 2;
    }
    return std::nullopt;
}

struct SoundLevel
{
    // The largest magnitude of a sample.
    std::int32_t peak = 0;
    // Samples at full scale, 32767 or -32767 and below, where a louder
    // sound was clipped.
    std::size_t clipped = 0;

    // The peak as a part of full scale (32768).
    double peakFraction() const { return peak / 32768.0; }
};

inline SoundLevel soundLevel(std::span<const std::int16_t> samples)
{
    constexpr std::int32_t FullScale = 32767;
    SoundLevel level;
    for (const std::int16_t sample : samples) {
        const std::int32_t magnitude = std::abs(static_cast<std::int32_t>(sample));
        level.peak = std::max(level.peak, magnitude);
        if (magnitude >= FullScale)
            ++level.clipped;
    }
    return level;
}

// When a partial sounds: the middle of the first and of the last stretch of
// the sound in which it is at least half as loud as at its loudest.
struct Sounding
{
    double start = 0.0;
    double stop = 0.0;
};

// When the partial of frequency hertz sounds in samples played at
// sampleRate, its loudness measured over stretches of `window` seconds a
// quarter window apart (Hann-weighted, so that partials some bins away do
// not count); nothing when it never passes quietest in amplitude. Csound
// plays a frequency a hertz or so off the one its data names: a window of
// a tenth of a second or less measures a few hertz around it.
inline std::optional<Sounding> whenSounding(std::span<const std::int16_t> samples,
                                            double sampleRate, double frequency, double window,
                                            double quietest = 10.0)
{
    const auto length = static_cast<std::size_t>(std::lround(window * sampleRate));
    const std::size_t hop = std::max<std::size_t>(length / 4, 1);
    if (length == 0 || samples.size() < length)
        return std::nullopt;
    std::vector<double> weights(length);
    double weightSum = 0.0;
    for (std::size_t i = 0; i < length; ++i) {
        weights[i] =
            0.5 - 0.5 * std::cos(2.0 * M_PI * static_cast<double>(i) / static_cast<double>(length));
        weightSum += weights[i];
    }
    // Goertzel's filter gives the amplitude of one frequency in a stretch.
    const double coefficient = 2.0 * std::cos(2.0 * M_PI * frequency / sampleRate);
    std::vector<double> amplitudes;
    for (std::size_t begin = 0; begin + length <= samples.size(); begin += hop) {
        double previous = 0.0;
        double beforePrevious = 0.0;
        for (std::size_t i = 0; i < length; ++i) {
            const double current =
                weights[i] * samples[begin + i] + coefficient * previous - beforePrevious;
            beforePrevious = previous;
            previous = current;
        }
        const double power = previous * previous + beforePrevious * beforePrevious -
                             coefficient * previous * beforePrevious;
        amplitudes.push_back(2.0 * std::sqrt(std::max(power, 0.0)) / weightSum);
    }
    const double loudest = *std::max_element(amplitudes.begin(), amplitudes.end());
    if (loudest < quietest)
        return std::nullopt;
    const auto loud = [&](double amplitude) { return amplitude >= loudest / 2.0; };
    const auto first = static_cast<std::size_t>(
        std::find_if(amplitudes.begin(), amplitudes.end(), loud) - amplitudes.begin());
    const auto last = static_cast<std::size_t>(
        std::find_if(amplitudes.rbegin(), amplitudes.rend(), loud) - amplitudes.rbegin());
    const auto middle = [&](std::size_t stretch) {
        return (static_cast<double>(stretch * hop) + static_cast<double>(length) / 2.0) /
               sampleRate;
    };
    return Sounding{.start = middle(first), .stop = middle(amplitudes.size() - 1 - last)};
}

} // namespace morvane::framework::test_support
