// The score window's display: the notes as a piano roll over a grid.
#pragma once

#include "model/scaling.h"
#include "model/score_data.h"
#include "window/piano_roll_mapping.h"

#include <QImage>
#include <cstdint>
#include <vector>

namespace morvane::palvero {

// Draws the score into a width × height image: time runs from left to right
// from the earliest start of a note to its latest end, pitch from bottom to
// top from the lowest pitch on the last row to the highest on the first, so
// that every note is seen whole (see PianoRollMapping). On black go a teal
// column every ten seconds and a teal row at each whole octave (octave 8 in
// red); each note is a row segment of red 128 with green from its
// instrument and blue from its loudness, a pixel long at least. Notes with
// a value that is not finite are left out, of the picture and of its
// extent. Recomputes the score's actual extent first, as every paint does.
// Gives a null image, so the window shows its plain background, when no
// note is drawn or the size is empty.
QImage renderPianoRoll(ScoreData& score, int width, int height);

// The same picture, drawn again and again for one window. It keeps what it
// worked out from the notes (their extent, their order by start) for as
// long as the notes stay as they are, and draws only the notes that reach
// into the columns a paint asks for.
class PianoRoll
{
public:
    // The picture at the given size, in which only the columns from
    // `firstColumn` up to `endColumn` (not included) need to be right; it
    // lasts until the next call.
    const QImage& render(ScoreData& score, int width, int height, int firstColumn, int endColumn);

private:
    void findExtent(ScoreData& score);
    const std::vector<std::uint32_t>& notesByStart(const NoteList& notes);

    std::uint64_t m_extentStamp = 0;
    ScaleValues m_extent{};
    DrawnExtent m_drawnExtent;
    std::uint64_t m_indexStamp = 0;
    std::vector<std::uint32_t> m_notesByStart;
    QImage m_image;
    std::vector<std::uint64_t> m_taken;
};

} // namespace morvane::palvero
