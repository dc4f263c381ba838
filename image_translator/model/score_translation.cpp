#include "score_translation.h"

#include "hsv.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <utility>
#include <vector>

namespace morvane::glimvarn {

namespace {

// A pitch a millionth of a step below a grid line counts as on it, as the
// score server rounds its tempered pitches.
constexpr double StepTolerance = 1e-6;
constexpr double TopOctave = 12.0;
constexpr double OctaveSpan = -6.0;
constexpr double LoudestDecibels = 78.0;

double truncateToInt32Range(double value)
{
    constexpr double lowest = std::numeric_limits<std::int32_t>::min();
    constexpr double highest = std::numeric_limits<std::int32_t>::max();
    return std::clamp(std::trunc(value), lowest, highest);
}

bool sameVoice(const CNoteRecord& a, const CNoteRecord& b)
{
    return a.octave == b.octave && a.instrument == b.instrument;
}

// The two columns' voices: slot 0 takes each new pixel, slots 1 to voices
// keep the loudest in ascending loudness.
class VoiceColumns
{
public:
    explicit VoiceColumns(std::int32_t voices)
        : m_current(static_cast<std::size_t>(voices) + 1),
          m_previous(static_cast<std::size_t>(voices) + 1)
    {
    }

    void startColumn()
    {
        std::swap(m_previous, m_current);
        std::fill(m_current.begin(), m_current.end(), CNoteRecord());
    }

    // A pixel as loud as a kept voice does not pass it, so among equally
    // loud pixels the upper ones stay, and black never enters.
    void insert(const CNoteRecord& pixel)
    {
        m_current[0] = pixel;
        for (std::size_t j = 1; j < m_current.size(); ++j) {
            if (!(m_current[j - 1].decibels > m_current[j].decibels))
                break;
            std::swap(m_current[j - 1], m_current[j]);
        }
    }

    // A voice that sounded in the previous column keeps its start.
    void holdContinuingVoices(double time)
    {
        for (std::size_t j = 1; j < m_current.size(); ++j) {
            m_current[j].start = time;
            for (std::size_t i = 1; i < m_previous.size(); ++i) {
                if (sameVoice(m_previous[i], m_current[j])) {
                    m_current[j].start = m_previous[i].start;
                    break;
                }
            }
        }
    }

    // The previous column's voices that do not go on, as notes ending at `time`.
    template <class Emit> void endStoppedVoices(double time, Emit emit) const
    {
        for (std::size_t j = 1; j < m_previous.size(); ++j) {
            const CNoteRecord& voice = m_previous[j];
            const bool goesOn =
                std::any_of(m_current.begin() + 1, m_current.end(),
                            [&voice](const CNoteRecord& now) { return sameVoice(voice, now); });
            if (goesOn || !(voice.decibels > 0.0))
                continue;
            CNoteRecord note = voice;
            note.length = time - voice.start;
            note.pan = 0.0;
            emit(note);
        }
    }

private:
    std::vector<CNoteRecord> m_current;
    std::vector<CNoteRecord> m_previous;
};

} // namespace

double instrumentOfHue(double hue, std::int32_t instruments)
{
    return truncateToInt32Range(hue * (1.0 / 360.0) * instruments + 1.0);
}

double octaveOfRow(std::int32_t row, std::int32_t height, double divisions)
{
    const double share = height > 1 ? static_cast<double>(row) / (height - 1) : 0.0;
    const double octave = share * OctaveSpan + TopOctave;
    if (divisions == 0.0)
        return octave;
    // A grid too fine for 32-bit step numbers, or no number at all, leaves
    // the pitch as it is.
    const double steps = divisions * octave;
    if (!std::isfinite(steps))
        return octave;
    const double truncated = std::trunc(steps + std::copysign(StepTolerance, steps));
    if (truncated < std::numeric_limits<std::int32_t>::min() ||
        truncated > std::numeric_limits<std::int32_t>::max())
        return octave;
    return truncated / divisions;
}

double decibelsOf(int red, int green, int blue)
{
    return (red + green + blue) * (1.0 / 765.0) * LoudestDecibels;
}

std::int32_t usableVoices(std::int32_t voices, std::int32_t height)
{
    return std::clamp(voices, 0, std::max(height, 0));
}

std::int32_t translateToNotes(const ImagePixels& image, const ScoreTranslationSettings& settings,
                              const NoteSink& sink, const ColumnDone& columnDone)
{
    const std::int32_t width = image.width();
    const std::int32_t height = image.height();
    const double secondsPerColumn = settings.duration / width;

    std::vector<double> rowOctaves(static_cast<std::size_t>(height));
    for (std::int32_t y = 0; y < height; ++y)
        rowOctaves[static_cast<std::size_t>(y)] =
            octaveOfRow(y, height, settings.divisionsPerOctave);

    VoiceColumns voices(usableVoices(settings.voices, height));
    std::int32_t notesCreated = 0;
    for (std::int32_t x = 0; x < width; ++x) {
        const double time = x * secondsPerColumn;
        voices.startColumn();
        for (std::int32_t y = 0; y < height; ++y) {
            const std::uint32_t pixel = image.pixel(x, y);
            const int red = redOf(pixel);
            const int green = greenOf(pixel);
            const int blue = blueOf(pixel);
            CNoteRecord voice;
            voice.instrument =
                instrumentOfHue(rgbToHsv(red, green, blue).hue, settings.instruments);
            voice.octave = rowOctaves[static_cast<std::size_t>(y)];
            voice.decibels = decibelsOf(red, green, blue);
            voices.insert(voice);
        }
        voices.holdContinuingVoices(time);
        voices.endStoppedVoices(time, [&](const CNoteRecord& note) {
            sink(note);
            if (notesCreated < std::numeric_limits<std::int32_t>::max())
                ++notesCreated;
        });
        if (columnDone)
            columnDone(x + 1, notesCreated);
    }
    return notesCreated;
}

} // namespace morvane::glimvarn
