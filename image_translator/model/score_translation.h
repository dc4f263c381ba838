// The score path: a bitmap read column by column, left to right, each
// column one moment; the loudest pixels of a column are the voices that
// sound then, a voice that goes on in the next column is held, and a voice
// that stops becomes one note.
#pragma once

#include "image_pixels.h"

#include <cstdint>
#include <functional>

namespace morvane::glimvarn {

struct ScoreTranslationSettings
{
    // The most voices that sound at once; bounded by the image's height, and
    // a negative count sounds none.
    std::int32_t voices = 4;
    // How many instruments the hue chooses among.
    std::int32_t instruments = 4;
    // The pitch grid; 0 leaves the pitch unrounded.
    double divisionsPerOctave = 12.0;
    // Seconds that the whole image lasts.
    double duration = 240.0;
};

// One voice of one column, in the order of a note's first six p-fields.
// The translation leaves length and pan at 0 until a note is made.
struct CNoteRecord
{
    double instrument = 0.0;
    double start = 0.0;
    double length = 0.0;
    double octave = 0.0;
    double decibels = 0.0;
    double pan = 0.0;
};

// Receives each note as it ends; may throw, which ends the translation.
using NoteSink = std::function<void(const CNoteRecord& note)>;
// Called after each column; the program repaints and pumps its events here.
using ColumnDone = std::function<void(std::int32_t columnsTranslated, std::int32_t notesCreated)>;

// Hue 0 gives instrument 1; the instruments share the colour circle evenly.
double instrumentOfHue(double hue, std::int32_t instruments);

// The top row sounds at octave 12, the bottom row at octave 6; rounded down
// to the grid of `divisions` steps per octave unless divisions is 0. A row
// of an image one row high is the top row.
double octaveOfRow(std::int32_t row, std::int32_t height, double divisions);

// White gives just under 78 dB, black 0.
double decibelsOf(int red, int green, int blue);

// The voices that can sound in an image `height` rows high.
std::int32_t usableVoices(std::int32_t voices, std::int32_t height);

// Sends the notes of the image to `sink` in the order in which they end and
// returns how many there were (at most INT32_MAX). Voices still sounding in
// the last column make no note.
std::int32_t translateToNotes(const ImagePixels& image, const ScoreTranslationSettings& settings,
                              const NoteSink& sink, const ColumnDone& columnDone);

} // namespace morvane::glimvarn
