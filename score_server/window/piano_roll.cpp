#include "window/piano_roll.h"

#include "model/scaling.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cwchar>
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
        const std::span<const double> fields = note.pFields();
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
        // wmemset fills 32-bit units with the C library's wide stores, far
        // faster than a loop over pixels for the short spans of notes.
        static_assert(sizeof(wchar_t) == sizeof(QRgb));
        QRgb* line = m_pixels + static_cast<std::size_t>(row) * m_stride;
        std::wmemset(reinterpret_cast<wchar_t*>(line + from), static_cast<wchar_t>(colour),
                     static_cast<std::size_t>(to - from));
    }

    void fillRow(int row, QRgb colour) { fillRowSpan(row, 0, m_width, colour); }

    void fillColumn(int column, QRgb colour)
    {
        for (int row = 0; row < m_height; ++row)
            m_pixels[static_cast<std::size_t>(row) * m_stride + static_cast<std::size_t>(column)] =
                colour;
    }

    // The row of a point `offset` pixels above the bottom edge, for
    // 0 <= offset <= height; the bottom edge itself, which would fall just
    // outside, is drawn on the last row.
    int rowWithin(double offset) const
    {
        return std::min(m_height - static_cast<int>(offset), m_height - 1);
    }

    // The same for any offset; nothing for a point outside the bitmap.
    std::optional<int> rowAt(double offset) const
    {
        if (!(offset >= 0.0) || !(offset < m_height + 1.0))
            return std::nullopt;
        return rowWithin(offset);
    }

private:
    int m_width;
    int m_height;
    QRgb* m_pixels;
    std::size_t m_stride;
};

// How the score's extent maps onto the bitmap. Grid and notes share these
// scales, so that a note at a whole octave or at a multiple of ten seconds
// lies exactly on its grid line.
struct Extent
{
    double startMinimum;
    double timeSpan;
    double pixelsPerSecond;
    double octaveMinimum;
    double octaveRange;
    double pixelsPerOctave;
};

// A teal column every ten seconds from the start of the time span. When the
// columns come closer than half a pixel every column of the bitmap gets one.
void drawTimeGrid(Canvas& canvas, const Extent& extent)
{
    const double columnCount = std::ceil(extent.timeSpan / GridSeconds);
    if (columnCount > 2.0 * canvas.width() + 2.0) {
        for (int x = 0; x < canvas.width(); ++x)
            canvas.fillColumn(x, GridColour);
        return;
    }
    const int count = static_cast<int>(columnCount);
    for (int k = 0; k < count; ++k) {
        const int x = truncatedPixel(k * GridSeconds * extent.pixelsPerSecond);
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
void drawOctaveLines(Canvas& canvas, const Extent& extent)
{
    const double first = std::trunc(extent.octaveMinimum);
    const double lineCount = std::ceil(extent.octaveRange + 1.0);
    const auto offsetOf = [&](double octave) {
        return (octave - extent.octaveMinimum) * extent.pixelsPerOctave;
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

// Maps notes to their spans on the canvas, with every scale taken once so
// that a note costs multiplications only. A colour range of 0 makes its
// scale infinite and every note's position on it 0 × infinity, NaN, which
// gives the channel 0.
class NoteMapping
{
public:
    NoteMapping(const Canvas& canvas, const ScoreData& score, const Extent& extent)
        : m_canvas(canvas), m_startMinimum(extent.startMinimum),
          m_octaveMinimum(extent.octaveMinimum),
          m_instrumentMinimum(score.actualMinimum.instrument()),
          m_decibelsMinimum(score.actualMinimum.decibels()),
          m_tempered(score.useEqualTemperament != 0), m_divisions(score.divisionsPerOctave),
          m_pixelsPerSecond(extent.pixelsPerSecond), m_pixelsPerOctave(extent.pixelsPerOctave),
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

        // Finite fields and a finite positive scale give no NaN, at most an
        // infinity, which truncatedPixel saturates.
        int from = truncatedPixel((fields.start - m_startMinimum) * m_pixelsPerSecond);
        int to =
            truncatedPixel((fields.start + fields.length - m_startMinimum) * m_pixelsPerSecond);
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

        const int green = channel((fields.instrument - m_instrumentMinimum) * m_greenPerInstrument);
        const int blue = channel((fields.decibels - m_decibelsMinimum) * m_bluePerDecibel);
        span.row = m_canvas.rowWithin(offset);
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
void drawNotes(Canvas& canvas, const ScoreData& score, const Extent& extent)
{
    constexpr std::size_t BatchSize = 2048;
    const NoteMapping mapping(canvas, score, extent);
    std::array<NoteSpan, BatchSize> batch;
    const NoteList& notes = score.notes;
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
    const Extent extent{minimum.start(),  timeSpan,    width / timeSpan,
                        minimum.octave(), octaveRange, height / octaveRange};

    QImage image(width, height, QImage::Format_RGB32);
    if (image.isNull())
        return {};
    Canvas canvas(image);
    drawTimeGrid(canvas, extent);
    drawOctaveLines(canvas, extent);
    drawNotes(canvas, score, extent);
    return image;
}

} // namespace morvane::palvero
