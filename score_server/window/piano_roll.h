// The score window's display: the notes as a piano roll over a grid.
#pragma once

#include "model/score_data.h"

#include <QImage>

namespace morvane::palvero {

// Draws the score into a width × height image: time runs from left to right
// across the score's time span, pitch from bottom to top across its octave
// range, on black with a teal column every ten seconds and a teal row at
// each whole octave (octave 8 in red); each note is a row segment of red 128
// with green from its instrument and blue from its loudness. Recomputes the
// score's actual extent first, as every paint does. Gives a null image, so
// the window shows its plain background, when there are no notes, when the
// time span or octave range is below single-precision epsilon or not
// finite, or when the size is empty.
QImage renderPianoRoll(ScoreData& score, int width, int height);

} // namespace morvane::palvero
