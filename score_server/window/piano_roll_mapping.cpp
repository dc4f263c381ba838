/*
 * Finds the extent of the notes the piano roll draws, and builds from it the mapping of time and
 * pitch onto pixels. drawnExtentOf hands passOverNotesInSlices a fold over a range of notes and a
 * merge of two folds; the fold skips any note that isDrawnNote rejects. PianoRollMapping turns a
 * span and a range into pixels per two units. It takes differences of halves, so that two large
 * finite values give a finite difference, and it collapses a span or range that is below the
 * threshold.
 */
#include "window/piano_roll_mapping.h"

#include "model/note_slices.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <span>

namespace morvane::palvero {

namespace {

// A time span or pitch range below single-precision epsilon counts as none.
constexpr double SpreadThreshold = 1.1920928955078125e-07;

} // namespace

// A sum is finite only when both its terms are, so a finite end vouches for
// the start and the length.
bool isDrawnNote(double instrument, double start, double length, double octave, double decibels)
{
    // Example: a start of 1e308 and a length of 1e308 are each finite, but their sum is infinite,
    // so that note is left out.
    return std::isfinite(instrument) && std::isfinite(start + length) && std::isfinite(octave) &&
           std::isfinite(decibels);
}

namespace {

// The extremes of the drawn notes among some notes.
struct DrawnExtremes
{
    // Every minimum starts at infinity and every maximum at minus infinity, so the first drawn
    // note sets them all; longest starts at 0, so a negative length never lowers it.
    static constexpr double Infinity = std::numeric_limits<double>::infinity();
    std::size_t count = 0;
    double firstStart = Infinity;
    double lastTime = -Infinity;
    double lowestOctave = Infinity;
    double highestOctave = -Infinity;
    double longest = 0.0;
    double lowestInstrument = Infinity;
    double highestInstrument = -Infinity;
    double lowestDecibels = Infinity;
    double highestDecibels = -Infinity;

    void include(const CNote& note)
    {
        // At most FieldCount values are copied into a zero-filled array, so a note with fewer
        // fields reads 0 for the ones it lacks.
        constexpr std::size_t FieldCount = CNote::DecibelsField + 1;
        const std::span<const double> fields = note.pFields();
        std::array<double, FieldCount> values{};
        std::copy_n(fields.begin(), std::min(fields.size(), FieldCount), values.begin());
        const double instrument = values[CNote::InstrumentField];
        const double start = values[CNote::StartField];
        const double length = values[CNote::LengthField];
        const double octave = values[CNote::OctaveField];
        const double decibels = values[CNote::DecibelsField];
        if (!isDrawnNote(instrument, start, length, octave, decibels))
            return;
        ++count;
        firstStart = std::min(firstStart, start);
        // The max with start keeps a note of negative length from ending before its own start:
        // start 5 and length −2 give 5, not 3.
        lastTime = std::max(lastTime, std::max(start, start + length));
        lowestOctave = std::min(lowestOctave, octave);
        highestOctave = std::max(highestOctave, octave);
        longest = std::max(longest, length);
        lowestInstrument = std::min(lowestInstrument, instrument);
        highestInstrument = std::max(highestInstrument, instrument);
        lowestDecibels = std::min(lowestDecibels, decibels);
        highestDecibels = std::max(highestDecibels, decibels);
    }

    // Counts add, and each minimum and maximum is kept, so the slices' results can be merged in
    // any grouping.
    void include(const DrawnExtremes& other)
    {
        count += other.count;
        firstStart = std::min(firstStart, other.firstStart);
        lastTime = std::max(lastTime, other.lastTime);
        lowestOctave = std::min(lowestOctave, other.lowestOctave);
        highestOctave = std::max(highestOctave, other.highestOctave);
        longest = std::max(longest, other.longest);
        lowestInstrument = std::min(lowestInstrument, other.lowestInstrument);
        highestInstrument = std::max(highestInstrument, other.highestInstrument);
        lowestDecibels = std::min(lowestDecibels, other.lowestDecibels);
        highestDecibels = std::max(highestDecibels, other.highestDecibels);
    }
};

// Folds the half-open range [first, last) into one set of extremes.
DrawnExtremes extremesOf(const CNote* first, const CNote* last)
{
    DrawnExtremes extremes;
    for (const CNote* note = first; note != last; ++note)
        extremes.include(*note);
    return extremes;
}

DrawnExtremes extremesOf(const NoteList& notes)
{
    return passOverNotesInSlices<DrawnExtremes>(
        notes, [](const CNote* first, const CNote* last) { return extremesOf(first, last); },
        [](DrawnExtremes& earlier, const DrawnExtremes& later) { earlier.include(later); });
}

} // namespace

DrawnExtent drawnExtentOf(const NoteList& notes)
{
    const DrawnExtremes e = extremesOf(notes);
    // With no drawn note the extremes still hold infinities, so the all-zero default is returned
    // instead.
    if (e.count == 0)
        return {};
    // The order must match DrawnExtent's declaration, where longest goes into longestNote.
    return {e.count,          e.firstStart,     e.lastTime,         e.lowestOctave,
            e.highestOctave,  e.longest,        e.lowestInstrument, e.highestInstrument,
            e.lowestDecibels, e.highestDecibels};
}

// Example: first 0, last 20 and width 400 give a half span of 10 and 40 columns per two seconds,
// so time 5 lands in column (2.5 − 0) × 40 = 100.
PianoRollMapping::PianoRollMapping(double firstTime, double lastTime, double lowestPitch,
                                   double highestPitch, int width, int height)
    : m_width(width), m_lastRow(height - 1), m_firstTime(firstTime), m_lastTime(lastTime),
      m_halfSpan(lastTime * 0.5 - firstTime * 0.5)
{
    // The negated test also counts a NaN half span as collapsed.
    m_timeCollapsed = !(m_halfSpan >= SpreadThreshold * 0.5);
    m_columnsPerTwoSeconds = m_timeCollapsed ? 0.0 : m_width / m_halfSpan;

    double halfRange = highestPitch * 0.5 - lowestPitch * 0.5;
    m_pitchCollapsed = !(halfRange >= SpreadThreshold * 0.5);
    if (m_pitchCollapsed) {
        // The lowest pitch stands for them all, so that a line at a whole
        // octave lies on the notes' row when they lie on it.
        highestPitch = lowestPitch + 0.5;
        // highestPitch is set from lowestPitch before lowestPitch moves down. Example: notes all
        // at 4 with height 101 show 3.5 to 4.5 with 200 rows per two octaves, so rowOf(4) is 100 −
        // (2 − 1.75) × 200 = 50, the same row that noteRowOf gives.
        lowestPitch -= 0.5;
        halfRange = 0.5;
    }
    m_lowestPitch = lowestPitch;
    m_highestPitch = highestPitch;
    m_rowsPerTwoOctaves = m_lastRow / halfRange;
}

double PianoRollMapping::gridColumnCount() const
{
    // Example: a span of 25 gives ceil(12.5 / 5) = 3 steps, at 0, 10 and 20 seconds.
    return m_timeCollapsed ? 1.0 : std::ceil(m_halfSpan / 5.0);
}

int PianoRollMapping::columnAfter(double seconds) const
{
    // Example: with 40 columns per two seconds, 10 seconds lands in column 200.
    return truncatedWithin(seconds * 0.5 * m_columnsPerTwoSeconds, m_width);
}

double PianoRollMapping::secondsPerColumn() const
{
    return 2.0 * m_halfSpan / m_width;
}

int PianoRollMapping::rowOf(double pitch) const
{
    // The negated tests put NaN outside the range as well.
    if (!(pitch >= m_lowestPitch) || !(pitch <= m_highestPitch))
        return -1;
    // The product below can round to just under m_lastRow, which would put the highest pitch on
    // row 1.
    if (pitch == m_highestPitch)
        return 0;
    return m_lastRow -
           truncatedWithin((pitch * 0.5 - m_lowestPitch * 0.5) * m_rowsPerTwoOctaves, m_lastRow);
}

} // namespace morvane::palvero
