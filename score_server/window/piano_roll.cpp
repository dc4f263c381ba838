#include "window/piano_roll.h"

#include "model/scaling.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <optional>

namespace morvane::palvero {

namespace {

constexpr double SpreadThreshold = 1.1920928955078125e-07;
constexpr double GridSeconds = 10.0;

constexpr QRgb BackgroundColour = qRgb(0, 0, 0);
constexpr QRgb GridColour = qRgb(0, 128, 128);
constexpr QRgb OctaveEightColour = qRgb(255, 0, 0);
constexpr int NoteRed = 128;

// Converts toward zero as a cast does, saturating beyond ±2^30 so that the
// conversion is always defined and pixel arithmetic cannot overflow. The
// value must not be NaN.
int truncatedPixel(double value)
{
    constexpr double Limit = 1073741824.0;
    return static_cast<int>(std::clamp(value, -Limit, Limit));
}

// A colour channel from a position within a range: 0 at the bottom, 255 at
// the top; a range of 0 gives 0.
int channel(double position)
{
    if (std::isnan(position))
        return 0;
    return static_cast<int>(std::clamp(position, 0.0, 255.0));
}

// The first five p-fields of a note, 0.0 for those it lacks.
struct NoteFields
{
    double instrument;
    double start;
    double length;
    double octave;
    double decibels;

    explicit NoteFields(const CNote& note)
    {
        const std::vector<double>& fields = note.pFields();
        if (fields.size() >= 5) {
            const double* values = fields.data();
            instrument = values[CNote::InstrumentField];
            start = values[CNote::StartField];
            length = values[CNote::LengthField];
            octave = values[CNote::OctaveField];
            decibels = values[CNote::DecibelsField];
        } else {
            instrument = note.instrument();
            start = note.start();
            length = note.length();
            octave = note.octave();
            decibels = note.decibels();
        }
    }

    bool finite() const
    {
        // x - x is 0 for a finite x and NaN otherwise; one test covers all five.
        return (instrument - instrument) + (start - start) + (length - length) + (octave - octave) +
                   (decibels - decibels) ==
               0.0;
    }
};

class Canvas
{
public:
    // The image must not be null.
    explicit Canvas(QImage& image)
        : m_width(image.width()), m_height(image.height()),
          m_pixels(reinterpret_cast<QRgb*>(image.bits())),
          m_stride(static_cast<std::size_t>(image.bytesPerLine()) / sizeof(QRgb))
    {
        image.fill(BackgroundColour);
    }

    int width() const { return m_width; }
    int height() const { return m_height; }

    void fillRowSpan(int row, int from, int to, QRgb colour)
    {
        QRgb* line = m_pixels + static_cast<std::size_t>(row) * m_stride;
        std::fill(line + from, line + to, colour);
    }

    void fillRow(int row, QRgb colour) { fillRowSpan(row, 0, m_width, colour); }

    void fillColumn(int column, QRgb colour)
    {
        for (int row = 0; row < m_height; ++row)
            m_pixels[static_cast<std::size_t>(row) * m_stride + static_cast<std::size_t>(column)] =
                colour;
    }

    // The row of a point `offset` pixels above the bottom edge; the bottom
    // edge itself, which would fall just outside, is drawn on the last row.
    std::optional<int> rowAt(double offset) const
    {
        if (!(offset >= 0.0))
            return std::nullopt;
        const int row = m_height - truncatedPixel(offset);
        if (row < 0)
            return std::nullopt;
        return std::min(row, m_height - 1);
    }

private:
    int m_width;
    int m_height;
    QRgb* m_pixels;
    std::size_t m_stride;
};

// A teal column every ten seconds from the start of the time span. When the
// columns come closer than half a pixel every column of the bitmap gets one.
void drawTimeGrid(Canvas& canvas, double timeSpan)
{
    const double columnCount = std::ceil(timeSpan / GridSeconds);
    if (columnCount > 2.0 * canvas.width() + 2.0) {
        for (int x = 0; x < canvas.width(); ++x)
            canvas.fillColumn(x, GridColour);
        return;
    }
    const int count = static_cast<int>(columnCount);
    for (int k = 0; k < count; ++k) {
        const int x = truncatedPixel(k * GridSeconds * canvas.width() / timeSpan);
        if (x >= 0 && x < canvas.width())
            canvas.fillColumn(x, GridColour);
    }
}

bool isOctaveEight(double octave)
{
    return 7.5 < octave && octave < 8.5;
}

// A row at each whole octave from the one at or below the lowest pitch up to
// one above the highest; octave 8 in red. Later lines overwrite earlier ones
// that land on the same row.
void drawOctaveLines(Canvas& canvas, double lowest, double range)
{
    const double first = std::trunc(lowest);
    const double lineCount = std::ceil(range + 1.0);
    const auto offsetOf = [&](double octave) {
        return (octave - lowest) / range * canvas.height();
    };
    if (lineCount <= 4.0 * canvas.height() + 4.0) {
        const int count = static_cast<int>(lineCount);
        for (int k = 0; k < count; ++k) {
            const double octave = first + k;
            if (const std::optional<int> row = canvas.rowAt(offsetOf(octave)))
                canvas.fillRow(*row, isOctaveEight(octave) ? OctaveEightColour : GridColour);
        }
        return;
    }
    // Lines closer than a quarter pixel: every row between the first and the
    // last line has one, and octave 8 stays red only when octave 9 lands on
    // another row.
    const double last = first + (lineCount - 1.0);
    const std::optional<int> bottom = canvas.rowAt(std::max(offsetOf(first), 0.0));
    const std::optional<int> top = canvas.rowAt(std::min(offsetOf(last), double(canvas.height())));
    if (!bottom || !top)
        return;
    for (int row = *top; row <= *bottom; ++row)
        canvas.fillRow(row, GridColour);
    if (first <= 8.0 && 8.0 <= last) {
        const std::optional<int> eight = canvas.rowAt(offsetOf(8.0));
        if (eight && (9.0 > last || canvas.rowAt(offsetOf(9.0)) != eight))
            canvas.fillRow(*eight, OctaveEightColour);
    }
}

// The pixels of one note: a span of one row.
struct NoteSpan
{
    int row;
    int from;
    int to; // one past the last column
    QRgb colour;
};

// Maps notes to their spans on the canvas, with the scales taken once so
// that a note costs multiplications only. A range of 0 makes its scale
// infinite and every note's position on it 0 × infinity, NaN, which gives
// the channel 0.
class NoteMapping
{
public:
    NoteMapping(const Canvas& canvas, const ScoreData& score, double timeSpan)
        : m_canvas(canvas), m_startMinimum(score.actualMinimum.start()),
          m_octaveMinimum(score.actualMinimum.octave()),
          m_instrumentMinimum(score.actualMinimum.instrument()),
          m_decibelsMinimum(score.actualMinimum.decibels()),
          m_tempered(score.useEqualTemperament != 0), m_divisions(score.divisionsPerOctave),
          m_pixelsPerSecond(canvas.width() / timeSpan),
          m_pixelsPerOctave(canvas.height() / score.actualRange.octave()),
          m_greenPerInstrument(255.0 / score.actualRange.instrument()),
          m_bluePerDecibel(255.0 / score.actualRange.decibels())
    {
    }

    // Writes the note's span; false for a note that is not finite or covers
    // no whole pixel. (Filled in place: a span built and then copied would
    // be read back before its parts are stored, which stalls the loop.)
    bool spanOf(const CNote& note, NoteSpan& span) const
    {
        const NoteFields fields(note);
        if (!fields.finite())
            return false;

        const double left = (fields.start - m_startMinimum) * m_pixelsPerSecond;
        const double right = (fields.start + fields.length - m_startMinimum) * m_pixelsPerSecond;
        if (std::isnan(left) || std::isnan(right))
            return false;
        int from = truncatedPixel(left);
        int to = truncatedPixel(right);
        if (to <= from)
            return false;
        // A note that starts at the right edge of the time span is drawn on
        // the last column instead of just outside the bitmap.
        from = std::clamp(from, 0, m_canvas.width() - 1);
        to = std::min(to, m_canvas.width());
        if (to <= from)
            return false;

        const double pitch = m_tempered ? temperedPitch(fields.octave, m_divisions) : fields.octave;
        // Tempering may move the lowest or highest note just outside the
        // range; it is drawn on the edge row.
        const double offset = std::clamp((pitch - m_octaveMinimum) * m_pixelsPerOctave, 0.0,
                                         double(m_canvas.height()));
        const std::optional<int> row = m_canvas.rowAt(offset);
        if (!row)
            return false;

        const int green = channel((fields.instrument - m_instrumentMinimum) * m_greenPerInstrument);
        const int blue = channel((fields.decibels - m_decibelsMinimum) * m_bluePerDecibel);
        span.row = *row;
        span.from = from;
        span.to = to;
        span.colour = qRgb(NoteRed, green, blue);
        return true;
    }

private:
    const Canvas& m_canvas;
    double m_startMinimum;
    double m_octaveMinimum;
    double m_instrumentMinimum;
    double m_decibelsMinimum;
    bool m_tempered;
    double m_divisions;
    double m_pixelsPerSecond;
    double m_pixelsPerOctave;
    double m_greenPerInstrument;
    double m_bluePerDecibel;
};

// Draws the notes in note order, a later note over an earlier one. The
// spans are worked out a batch at a time before any is filled: the
// unpredictable length of each fill would otherwise stall the reading of
// the next notes.
void drawNotes(Canvas& canvas, const ScoreData& score, double timeSpan)
{
    constexpr std::size_t BatchSize = 2048;
    const NoteMapping mapping(canvas, score, timeSpan);
    std::array<NoteSpan, BatchSize> batch;
    const std::vector<CNote>& notes = score.notes;
    for (std::size_t first = 0; first < notes.size(); first += BatchSize) {
        const std::size_t last = std::min(notes.size(), first + BatchSize);
        std::size_t count = 0;
        for (std::size_t i = first; i < last; ++i)
            if (mapping.spanOf(notes[i], batch[count]))
                ++count;
        for (std::size_t i = 0; i < count; ++i)
            canvas.fillRowSpan(batch[i].row, batch[i].from, batch[i].to, batch[i].colour);
    }
}

} // namespace

QImage renderPianoRoll(ScoreData& score, int width, int height)
{
    if (score.notes.empty() || width <= 0 || height <= 0)
        return {};
    scaleFindActual(score);
    const CNote& minimum = score.actualMinimum;
    const CNote& range = score.actualRange;
    const double timeSpan = range.start() + range.length();
    const double octaveRange = range.octave();
    if (!(timeSpan >= SpreadThreshold) || !(octaveRange >= SpreadThreshold) ||
        !std::isfinite(timeSpan) || !std::isfinite(octaveRange) ||
        !std::isfinite(minimum.start()) || !std::isfinite(minimum.octave()))
        return {};

    QImage image(width, height, QImage::Format_RGB32);
    if (image.isNull())
        return {};
    Canvas canvas(image);
    drawTimeGrid(canvas, timeSpan);
    drawOctaveLines(canvas, minimum.octave(), octaveRange);
    drawNotes(canvas, score, timeSpan);
    return image;
}

} // namespace morvane::palvero
