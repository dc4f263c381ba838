// Where the piano roll puts the notes: the extent of the notes that it draws,
// and the one mapping of time onto columns and pitch onto rows that the time
// grid, the octave lines and the notes share.
#pragma once

#include "model/note_list.h"

#include <cstddef>

namespace morvane::palvero {

// The extent of the notes that the piano roll draws: those whose instrument,
// start, length, pitch and loudness are finite, and whose end is too. A note
// with any other value is left out of the picture and does not stretch it.
struct DrawnExtent
{
    std::size_t count = 0;
    double firstStart = 0.0;
    // The latest end, or the latest start where a note of negative length
    // starts later than every note ends.
    double lastTime = 0.0;
    // Pitches as stored, untempered.
    double lowestOctave = 0.0;
    double highestOctave = 0.0;
    // 0 at least.
    double longestNote = 0.0;
    double lowestInstrument = 0.0;
    double highestInstrument = 0.0;
    double lowestDecibels = 0.0;
    double highestDecibels = 0.0;
};

bool isDrawnNote(double instrument, double start, double length, double octave, double decibels);

DrawnExtent drawnExtentOf(const NoteList& notes);

// Time and pitch on a picture of width × height pixels.
//
// Time runs from the first time at the left edge to the last time at the
// right edge: a time t lies in column trunc((t − first) × width / span), so
// that the last time lies at `width`, just past the last column, and a note
// that ends there has its last pixel in the last column. Where the span is
// below single-precision epsilon, the time is collapsed: every note covers
// the whole width.
//
// Pitch runs from the lowest pitch on the last row to the highest on row 0:
// a pitch p lies on row (height − 1) − trunc((p − lowest) × (height − 1) /
// range). Where the range is below single-precision epsilon, the picture
// shows the octave around the lowest pitch, and every note lies on its
// middle row.
class PianoRollMapping
{
public:
    // The width and height must be positive, the times and pitches finite
    // and in order.
    PianoRollMapping(double firstTime, double lastTime, double lowestPitch, double highestPitch,
                     int width, int height);

    int width() const { return m_width; }
    int height() const { return m_lastRow + 1; }

    bool timeCollapsed() const { return m_timeCollapsed; }
    double firstTime() const { return m_firstTime; }
    // The number of ten-second steps from the first time that come before
    // the last time; 1 when the time is collapsed.
    double gridColumnCount() const;
    // The column of the time `seconds` after the first time, for a time
    // before the last.
    int columnAfter(double seconds) const;
    // The column of a time between the first and the last time, 0 to width.
    int columnOf(double time) const
    {
        if (!(time < m_lastTime))
            return m_width;
        return truncatedWithin((time * 0.5 - m_firstTime * 0.5) * m_columnsPerTwoSeconds, m_width);
    }
    // Seconds from one column to the next; not finite when the span is too
    // wide for a double.
    double secondsPerColumn() const;

    bool pitchCollapsed() const { return m_pitchCollapsed; }
    // The range of pitches shown: the notes' own, or the octave around the
    // lowest when they have no spread.
    double lowestShownPitch() const { return m_lowestPitch; }
    double highestShownPitch() const { return m_highestPitch; }
    // The row of a pitch within the shown range; -1 for one outside it.
    int rowOf(double pitch) const;
    // The row of the pitch of a drawn note, which lies within the notes'
    // range: the middle row when the pitch is collapsed.
    int noteRowOf(double pitch) const
    {
        if (m_pitchCollapsed)
            return m_lastRow - m_lastRow / 2;
        if (!(pitch < m_highestPitch))
            return 0;
        return m_lastRow -
               truncatedWithin((pitch * 0.5 - m_lowestPitch * 0.5) * m_rowsPerTwoOctaves,
                               m_lastRow);
    }

private:
    // A pixel offset truncated toward zero, within 0 to `limit`; NaN gives 0.
    // The display maps every note through it, so it is inline.
    static int truncatedWithin(double offset, int limit)
    {
        if (!(offset > 0.0))
            return 0;
        if (!(offset < limit))
            return limit;
        return static_cast<int>(offset);
    }

    int m_width;
    int m_lastRow;
    // Differences are taken of halves, which cannot overflow, and scaled by
    // the pixels in twice the unit.
    bool m_timeCollapsed;
    double m_firstTime;
    double m_lastTime;
    double m_halfSpan;
    double m_columnsPerTwoSeconds;
    bool m_pitchCollapsed;
    double m_lowestPitch;
    double m_highestPitch;
    double m_rowsPerTwoOctaves;
};

} // namespace morvane::palvero
