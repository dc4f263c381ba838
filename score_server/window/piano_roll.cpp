#include "window/piano_roll.h"

#include "framework/large_blocks.h"
#include "model/scaling.h"
#include "window/piano_roll_mapping.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <cstring>
#include <limits>
#include <memory>
#include <new>
#include <optional>

namespace morvane::palvero {

namespace {

constexpr double GridSeconds = 10.0;

constexpr QRgb BackgroundColour = qRgb(0, 0, 0);
constexpr QRgb GridColour = qRgb(0, 128, 128);
constexpr QRgb OctaveEightColour = qRgb(255, 0, 0);
constexpr int NoteRed = 128;

// A colour channel from a position within a range: 0 at the bottom, 255 at
// the top; a range of 0 gives 0.
int channel(double position)
{
    if (std::isnan(position))
        return 0;
    return static_cast<int>(std::clamp(position, 0.0, 255.0));
}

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

    QRgb* line(int row) { return m_pixels + static_cast<std::size_t>(row) * m_stride; }

    void fillRowSpan(int row, int from, int to, QRgb colour)
    {
        std::fill(line(row) + from, line(row) + to, colour);
    }

    void fillRow(int row, QRgb colour) { fillRowSpan(row, 0, m_width, colour); }

    void fillColumn(int column, QRgb colour)
    {
        for (int row = 0; row < m_height; ++row)
            m_pixels[static_cast<std::size_t>(row) * m_stride + static_cast<std::size_t>(column)] =
                colour;
    }

private:
    int m_width;
    int m_height;
    QRgb* m_pixels;
    std::size_t m_stride;
};

// A teal column every ten seconds from the first time, before the last. When
// the columns come closer than half a pixel every column of the bitmap gets
// one.
void drawTimeGrid(Canvas& canvas, const PianoRollMapping& mapping)
{
    const double columnCount = mapping.gridColumnCount();
    if (columnCount > 2.0 * canvas.width() + 2.0) {
        for (int x = 0; x < canvas.width(); ++x)
            canvas.fillColumn(x, GridColour);
        return;
    }
    const int count = static_cast<int>(columnCount);
    for (int k = 0; k < count; ++k) {
        const int x = mapping.columnAfter(k * GridSeconds);
        if (x < canvas.width())
            canvas.fillColumn(x, GridColour);
    }
}

bool isOctaveEight(double octave)
{
    return 7.5 < octave && octave < 8.5;
}

// A row at each whole octave within the pitches shown; octave 8 in red.
// Later lines overwrite earlier ones that land on the same row.
void drawOctaveLines(Canvas& canvas, const PianoRollMapping& mapping)
{
    const double first = std::ceil(mapping.lowestShownPitch());
    const double last = std::floor(mapping.highestShownPitch());
    if (!(first <= last))
        return;
    const double lineCount = last - first + 1.0;
    if (lineCount <= 4.0 * canvas.height() + 4.0) {
        const int count = static_cast<int>(lineCount);
        for (int k = 0; k < count; ++k) {
            const double octave = first + k;
            if (const int row = mapping.rowOf(octave); row >= 0)
                canvas.fillRow(row, isOctaveEight(octave) ? OctaveEightColour : GridColour);
        }
        return;
    }
    // Lines closer than a quarter pixel: every row between the first and the
    // last line has one, and octave 8 stays red only when octave 9 lands on
    // another row.
    const int bottom = mapping.rowOf(first);
    const int top = mapping.rowOf(last);
    if (bottom < 0 || top < 0)
        return;
    for (int row = top; row <= bottom; ++row)
        canvas.fillRow(row, GridColour);
    if (first <= 8.0 && 8.0 <= last) {
        const int eight = mapping.rowOf(8.0);
        if (eight >= 0 && (9.0 > last || mapping.rowOf(9.0) != eight))
            canvas.fillRow(eight, OctaveEightColour);
    }
}

// The pixels of one note: a span of one row.
struct NoteSpan
{
    int row;
    int from;
    int to; // one past the last column
    const CNote* note;
};

// Maps notes to their spans and colours on the canvas, with the scales of
// time and pitch taken once, so that a note's position costs a few
// multiplications. The rows of the steps of equal temperament that the
// notes can take are worked out once as well: a tempered pitch is a
// division, far slower than the rest.
class NoteMapping
{
public:
    NoteMapping(const PianoRollMapping& mapping, const DrawnExtent& extent, double divisions)
        : m_mapping(mapping), m_instrumentMinimum(extent.lowestInstrument),
          m_decibelsMinimum(extent.lowestDecibels),
          m_instrumentRange(extent.highestInstrument - extent.lowestInstrument),
          m_decibelsRange(extent.highestDecibels - extent.lowestDecibels), m_divisions(divisions)
    {
        tabulateSteps(extent);
    }

    // Writes the note's span: from its start to its end, a pixel at least,
    // so that no note is too short to be seen; a note of negative length
    // takes the pixel of its start. False for a note whose times or pitch
    // are not finite, which is not drawn.
    bool spanOf(const CNote& note, NoteSpan& span) const
    {
        const std::span<const double> fields = note.pFields();
        const bool complete = fields.size() > CNote::OctaveField;
        const double start = complete ? fields[CNote::StartField] : note.start();
        const double length = complete ? fields[CNote::LengthField] : note.length();
        const double octave = complete ? fields[CNote::OctaveField] : note.octave();
        if (!std::isfinite(start + length) || !std::isfinite(octave))
            return false;
        const int width = m_mapping.width();
        int from = 0;
        int to = width;
        if (!m_mapping.timeCollapsed()) {
            from = std::min(m_mapping.columnOf(start), width - 1);
            to = std::max(m_mapping.columnOf(start + length), from + 1);
        }
        span = {rowOf(octave), from, to, &note};
        return true;
    }

    // Red 128, green from the instrument and blue from the loudness; nothing
    // for a note whose instrument or loudness is not finite, which is not
    // drawn. Each channel divides by its range first, so that the top of the
    // range gives 255; a range of 0 gives every note 0 / 0, NaN, which makes
    // the channel 0.
    std::optional<QRgb> colourOf(const CNote& note) const
    {
        const double instrument = note.instrument();
        const double decibels = note.decibels();
        if (!std::isfinite(instrument) || !std::isfinite(decibels))
            return std::nullopt;
        const int green = channel((instrument - m_instrumentMinimum) / m_instrumentRange * 255);
        const int blue = channel((decibels - m_decibelsMinimum) / m_decibelsRange * 255);
        return qRgb(NoteRed, green, blue);
    }

    static bool sameColour(const CNote& a, const CNote& b)
    {
        return a.instrument() == b.instrument() && a.decibels() == b.decibels();
    }

private:
    // Steps of equal temperament beyond this many are not tabulated.
    static constexpr double MaximumTabulatedSteps = 65536;

    // The row of a note's pitch, tempered as temperedPitch() does it.
    int rowOf(double octave) const
    {
        if (m_divisions == 0.0)
            return m_mapping.noteRowOf(octave);
        constexpr double StepTolerance = 1e-6;
        constexpr double Below = std::numeric_limits<std::int32_t>::min() - 1.0;
        constexpr double Above = std::numeric_limits<std::int32_t>::max() + 1.0;
        const double steps = octave * m_divisions;
        const double shifted = steps + std::copysign(StepTolerance, steps);
        if (!(shifted > Below && shifted < Above))
            return m_mapping.noteRowOf(octave);
        const std::int64_t step = static_cast<std::int32_t>(shifted);
        const auto index = static_cast<std::uint64_t>(step - m_lowestTabulatedStep);
        if (index < m_rowOfStep.size())
            return m_rowOfStep[index];
        return m_mapping.noteRowOf(static_cast<double>(step) / m_divisions);
    }

    // The rows of every step from one below the lowest pitch to one above
    // the highest, when there are not too many.
    void tabulateSteps(const DrawnExtent& extent)
    {
        const double ends[] = {extent.lowestOctave * m_divisions,
                               extent.highestOctave * m_divisions};
        const double lowest = std::trunc(std::min(ends[0], ends[1])) - 1.0;
        const double highest = std::trunc(std::max(ends[0], ends[1])) + 1.0;
        if (m_divisions == 0.0 || !(highest - lowest < MaximumTabulatedSteps) ||
            !(lowest >= std::numeric_limits<std::int32_t>::min()) ||
            !(highest <= std::numeric_limits<std::int32_t>::max()))
            return;
        m_lowestTabulatedStep = static_cast<std::int64_t>(lowest);
        const auto count = static_cast<std::size_t>(highest - lowest) + 1;
        m_rowOfStep.resize(count);
        for (std::size_t i = 0; i < count; ++i)
            m_rowOfStep[i] = m_mapping.noteRowOf(
                static_cast<double>(m_lowestTabulatedStep + static_cast<std::int64_t>(i)) /
                m_divisions);
    }

    // A copy, which spares every note a load through a reference.
    const PianoRollMapping m_mapping;
    double m_instrumentMinimum;
    double m_decibelsMinimum;
    double m_instrumentRange;
    double m_decibelsRange;
    // 0 when the score is not tempered.
    double m_divisions;
    std::int64_t m_lowestTabulatedStep = 0;
    std::vector<int> m_rowOfStep;
};

// The notes over the grid, painted from the last note to the first: a pixel
// takes the colour of the first note that reaches it and no later one. That
// gives the picture of painting in note order, later notes over earlier
// ones, while each pixel is written once, and most notes of a crowded score
// cost only a look at the pixels they would have covered. A bit for each
// pixel tells whether a note has taken it.
class NoteLayer
{
public:
    NoteLayer(Canvas& canvas, const NoteMapping& mapping, std::vector<std::uint64_t>& taken)
        : m_canvas(canvas), m_mapping(mapping),
          m_wordsPerRow((static_cast<std::size_t>(canvas.width()) + 63) / 64), m_taken(taken)
    {
        m_taken.assign(m_wordsPerRow * static_cast<std::size_t>(canvas.height()), 0);
    }

    // Paints the pixels of the span that no note has taken yet, in the
    // colour of `note`.
    void paint(const NoteSpan& span)
    {
        std::uint64_t* taken = m_taken.data() + static_cast<std::size_t>(span.row) * m_wordsPerRow;
        const int firstWord = span.from / 64;
        const int lastWord = (span.to - 1) / 64;
        std::optional<QRgb> colour;
        for (int word = firstWord; word <= lastWord; ++word) {
            std::uint64_t wanted = ~std::uint64_t{0};
            if (word == firstWord)
                wanted <<= span.from % 64;
            if (word == lastWord)
                wanted &= ~std::uint64_t{0} >> (63 - (span.to - 1) % 64);
            std::uint64_t free = wanted & ~taken[word];
            if (free == 0)
                continue;
            if (!colour) {
                colour = m_mapping.colourOf(*span.note);
                if (!colour)
                    return;
            }
            taken[word] |= wanted;
            // Each run of free pixels in one fill.
            QRgb* pixels = m_canvas.line(span.row) + word * 64;
            while (free != 0) {
                const int runStart = std::countr_zero(free);
                const int runEnd = runStart + std::countr_one(free >> runStart);
                std::fill(pixels + runStart, pixels + runEnd, *colour);
                free &= runEnd >= 64 ? 0 : ~std::uint64_t{0} << runEnd;
            }
        }
    }

private:
    Canvas& m_canvas;
    const NoteMapping& m_mapping;
    std::size_t m_wordsPerRow;
    std::vector<std::uint64_t>& m_taken;
};

// Draws `count` notes, the i-th of them noteAt(i), from the last to the
// first as the layer paints. The spans are worked out a batch at a time
// before any is painted: the unpredictable work of each paint would
// otherwise stall the reading of the next notes. A run of notes of one
// colour that touch on one row, as a held line of one instrument makes, is
// painted at once.
template <class NoteAt>
void drawNotes(NoteLayer& layer, const NoteMapping& mapping, std::size_t count, NoteAt noteAt)
{
    constexpr std::size_t BatchSize = 1024;
    std::array<NoteSpan, BatchSize> batch;
    for (std::size_t end = count; end > 0;) {
        const std::size_t first = end > BatchSize ? end - BatchSize : 0;
        std::size_t spans = 0;
        for (std::size_t i = end; i > first; --i)
            spans += mapping.spanOf(noteAt(i - 1), batch[spans]);
        end = first;
        if (spans == 0)
            continue;
        NoteSpan run = batch[0];
        for (std::size_t i = 1; i < spans; ++i) {
            const NoteSpan& span = batch[i];
            if (span.row == run.row && span.from <= run.to && run.from <= span.to &&
                NoteMapping::sameColour(*span.note, *run.note)) {
                run.from = std::min(run.from, span.from);
                run.to = std::max(run.to, span.to);
                continue;
            }
            layer.paint(run);
            run = span;
        }
        layer.paint(run);
    }
}

// A picture whose pixels lie in a large block, in huge pages where the
// kernel offers them: the first paint of a large window would otherwise
// spend its time on fresh pages. Null for a size too large to hold.
QImage pictureOfSize(int width, int height)
{
    const std::size_t bytesPerLine = static_cast<std::size_t>(width) * sizeof(QRgb);
    const std::size_t bytes = bytesPerLine * static_cast<std::size_t>(height);
    if (bytesPerLine > static_cast<std::size_t>(std::numeric_limits<int>::max()) ||
        bytes / bytesPerLine != static_cast<std::size_t>(height) ||
        bytes > static_cast<std::size_t>(std::numeric_limits<qsizetype>::max()))
        return {};
    auto block = std::make_unique<framework::GrowableBlock>();
    try {
        block->resize(bytes);
    } catch (const std::bad_alloc&) {
        return {};
    }
    auto* pixels = static_cast<uchar*>(block->data());
    return QImage(
        pixels, width, height, static_cast<qsizetype>(bytesPerLine), QImage::Format_RGB32,
        [](void* info) { delete static_cast<framework::GrowableBlock*>(info); }, block.release());
}

// Whether the notes that reach into a strip of columns are few enough to be
// worth finding through the index by start.
bool isNarrowStrip(int firstColumn, int endColumn, int width)
{
    return endColumn - firstColumn < width / 2;
}

} // namespace

QImage renderPianoRoll(ScoreData& score, int width, int height)
{
    PianoRoll pianoRoll;
    return pianoRoll.render(score, width, height, 0, width);
}

void PianoRoll::findExtent(ScoreData& score)
{
    // The extent found last still holds when neither the notes nor the
    // extent itself were changed since.
    const bool kept = score.actualMinimum.pFieldCount() >= CNote::DimensionCount &&
                      score.actualRange.pFieldCount() >= CNote::DimensionCount &&
                      score.notes.contentStamp() == m_extentStamp;
    const ScaleValues current = scaleValues(score.actualMinimum, score.actualRange);
    if (kept && std::memcmp(current.data(), m_extent.data(), sizeof current) == 0)
        return;
    scaleFindActual(score);
    m_extent = scaleValues(score.actualMinimum, score.actualRange);
    if (m_extentStamp != score.notes.contentStamp())
        m_drawnExtent = drawnExtentOf(score.notes);
    m_extentStamp = score.notes.contentStamp();
}

const std::vector<std::uint32_t>& PianoRoll::notesByStart(const NoteList& notes)
{
    if (m_indexStamp == notes.contentStamp())
        return m_notesByStart;
    // Sorted with the starts beside the indexes, which is far quicker than
    // looking each start up in the notes.
    struct Entry
    {
        double start;
        std::uint32_t index;
    };
    std::vector<Entry> entries;
    entries.reserve(notes.size());
    for (std::size_t i = 0; i < notes.size(); ++i)
        if (const double start = notes[i].start(); std::isfinite(start))
            entries.push_back({start, static_cast<std::uint32_t>(i)});
    std::sort(entries.begin(), entries.end(),
              [](const Entry& a, const Entry& b) { return a.start < b.start; });
    m_notesByStart.resize(entries.size());
    std::transform(entries.begin(), entries.end(), m_notesByStart.begin(),
                   [](const Entry& entry) { return entry.index; });
    m_indexStamp = notes.contentStamp();
    return m_notesByStart;
}

const QImage& PianoRoll::render(ScoreData& score, int width, int height, int firstColumn,
                                int endColumn)
{
    const NoteList& notes = score.notes;
    if (notes.empty() || width <= 0 || height <= 0) {
        m_image = QImage();
        return m_image;
    }
    findExtent(score);
    if (m_drawnExtent.count == 0) {
        m_image = QImage();
        return m_image;
    }
    // The pitch axis runs between the pitches that the notes are drawn at.
    const double divisions = score.useEqualTemperament != 0 ? score.divisionsPerOctave : 0.0;
    const auto drawnPitch = [divisions](double octave) {
        return divisions != 0.0 ? temperedPitch(octave, divisions) : octave;
    };
    const PianoRollMapping mapping(m_drawnExtent.firstStart, m_drawnExtent.lastTime,
                                   drawnPitch(m_drawnExtent.lowestOctave),
                                   drawnPitch(m_drawnExtent.highestOctave), width, height);

    if (m_image.width() != width || m_image.height() != height)
        m_image = pictureOfSize(width, height);
    if (m_image.isNull())
        return m_image;
    Canvas canvas(m_image);
    drawTimeGrid(canvas, mapping);
    drawOctaveLines(canvas, mapping);

    const NoteMapping noteMapping(mapping, m_drawnExtent, divisions);
    NoteLayer layer(canvas, noteMapping, m_taken);
    firstColumn = std::clamp(firstColumn, 0, width);
    endColumn = std::clamp(endColumn, firstColumn, width);
    const double secondsPerColumn = mapping.secondsPerColumn();
    if (!isNarrowStrip(firstColumn, endColumn, width) || mapping.timeCollapsed() ||
        !std::isfinite(secondsPerColumn) ||
        notes.size() > std::numeric_limits<std::uint32_t>::max()) {
        drawNotes(layer, noteMapping, notes.size(),
                  [&notes](std::size_t i) -> const CNote& { return notes[i]; });
        return m_image;
    }
    // The notes that start late enough to reach the first column and early
    // enough to begin before the last, a pixel to spare on either side.
    const std::vector<std::uint32_t>& byStart = notesByStart(notes);
    const double earliest =
        mapping.firstTime() + (firstColumn - 1) * secondsPerColumn - m_drawnExtent.longestNote;
    const double latest = mapping.firstTime() + (endColumn + 1) * secondsPerColumn;
    const auto startOf = [&notes](std::uint32_t index) { return notes[index].start(); };
    const auto from = std::ranges::lower_bound(byStart, earliest, {}, startOf);
    const auto to = std::ranges::upper_bound(from, byStart.end(), latest, {}, startOf);
    std::vector<std::uint32_t> reaching(from, to);
    std::sort(reaching.begin(), reaching.end());
    drawNotes(layer, noteMapping, reaching.size(),
              [&](std::size_t i) -> const CNote& { return notes[reaching[i]]; });
    return m_image;
}

} // namespace morvane::palvero
