#include "ads_encoder.h"

#include "framework/adsyn_limits.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

namespace morvane::glimvarn {

namespace {

constexpr std::int16_t AmplitudeMarker = -1;
constexpr std::int16_t FrequencyMarker = -2;
constexpr std::int16_t EndMarker = 32767;
constexpr std::int32_t LatestTime = EndMarker - 1;
constexpr double TopFrequency = 20000.0;
constexpr double LoudestAmplitude = 32767.0;
// A frequency a millionth of a hertz below a whole number counts as that
// number: the rows' running logarithms put the second row at 20000 Hz less
// a rounding error, which must not drop it to 19999.
constexpr double FrequencyTolerance = 1e-6;

// Truncated toward zero into 0..32767; NaN gives 0.
std::int16_t saturatedWord(double value)
{
    if (!(value > 0.0))
        return 0;
    return static_cast<std::int16_t>(std::min(std::trunc(value), LoudestAmplitude));
}

std::int64_t loudestColumnSum(const ImagePixels& image)
{
    std::vector<std::int64_t> sums(static_cast<std::size_t>(image.width()), 0);
    for (std::int32_t y = 0; y < image.height(); ++y)
        for (std::int32_t x = 0; x < image.width(); ++x)
            sums[static_cast<std::size_t>(x)] += colourValueOf(image.pixel(x, y));
    return *std::max_element(sums.begin(), sums.end());
}

} // namespace

double AdsEncoder::millisecondsPerColumn(std::int32_t width)
{
    const double lastColumn = std::max(width - 1, 1);
    if (NarrowMillisecondsPerColumn * lastColumn <= LatestTime)
        return NarrowMillisecondsPerColumn;
    return LatestTime / lastColumn;
}

AdsEncoder::AdsEncoder(const ImagePixels& image)
    : m_image(image), m_millisecondsPerColumn(millisecondsPerColumn(image.width()))
{
    m_columnTimes.reserve(static_cast<std::size_t>(image.width()));
    for (std::int32_t x = 0; x < image.width(); ++x)
        m_columnTimes.push_back(saturatedWord(x * m_millisecondsPerColumn));

    // The rows divide the frequencies from just above 20 kHz down to about
    // 20 kHz / height in equal ratios, each row's from the running value,
    // not recomputed from the row number.
    const double height = image.height();
    const double step = (std::log(TopFrequency) - std::log(TopFrequency / height)) / height;
    double exponent = std::log(TopFrequency) + step;
    m_rowFrequencies.reserve(static_cast<std::size_t>(image.height()));
    for (std::int32_t y = 0; y < image.height(); ++y) {
        m_rowFrequencies.push_back(saturatedWord(std::exp(exponent) + FrequencyTolerance));
        exponent -= step;
    }

    // Scaled so that the loudest column of the whole image sums to full
    // amplitude once each partial is weighted by 20 kHz over its frequency.
    // One row has no ratio between rows: its scale is the limit of the
    // general one as the height approaches one row.
    const std::int64_t maxSum = loudestColumnSum(image);
    if (maxSum == 0)
        m_scale = 0.0;
    else if (image.height() == 1)
        m_scale = LoudestAmplitude / static_cast<double>(maxSum);
    else
        m_scale = height *
                  ((std::exp(step) - 1.0) * TopFrequency * std::exp(-step) * LoudestAmplitude) /
                  ((std::exp(step * height) - 1.0) * TopFrequency) / static_cast<double>(maxSum);

    // That sum holds for columns of one colour; where the light sits in the
    // low rows, whose weights are the largest, the scale is lowered so that
    // Csound plays the image without clipping. The words are truncated.
    framework::AdsynLoudness loudness(static_cast<std::size_t>(image.width()));
    for (std::int32_t y = 0; y < image.height(); ++y) {
        const double ratio = TopFrequency / m_rowFrequencies[static_cast<std::size_t>(y)];
        loudness.addPartial([&](std::size_t x) {
            return colourValueOf(image.pixel(static_cast<std::int32_t>(x), y)) * m_scale * ratio;
        });
    }
    m_scale *= loudness.fittingFactor(0.0);
}

void AdsEncoder::appendNextRecord(std::string& out)
{
    if (finished())
        throw std::logic_error("every row of the image is already encoded");
    const std::int32_t y = m_nextRow;
    const std::int16_t frequency = m_rowFrequencies[static_cast<std::size_t>(y)];
    const double ratio = TopFrequency / frequency;

    const std::size_t width = static_cast<std::size_t>(m_image.width());
    const std::size_t start = out.size();
    out.resize(start + 8 * width + 8);
    char* next = out.data() + start;
    const auto put = [&next](std::int16_t word) {
        const auto bits = static_cast<std::uint16_t>(word);
        *next++ = static_cast<char>(bits & 0xFF);
        *next++ = static_cast<char>(bits >> 8);
    };
    put(AmplitudeMarker);
    for (std::size_t x = 0; x < width; ++x) {
        put(m_columnTimes[x]);
        const double colour = colourValueOf(m_image.pixel(static_cast<std::int32_t>(x), y));
        put(saturatedWord(colour * m_scale * ratio));
    }
    put(EndMarker);
    put(FrequencyMarker);
    for (std::size_t x = 0; x < width; ++x) {
        put(m_columnTimes[x]);
        put(frequency);
    }
    put(EndMarker);
    ++m_nextRow;
}

} // namespace morvane::glimvarn
