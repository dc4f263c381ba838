/*
 * Builds the VRML 1.0 scene text of a score in one string and then turns its line feeds into CR
 * LF. The scene has a separator of note boxes and a separator of grid boxes, both under the same
 * stretch of the y axis. Note colours, shininess and the grid's extent come from the score's
 * actual minimum and range. gridLineCount and MaxGridBoxes bound the grid, so that even a huge
 * extent gives a scene of bounded size.
 */
#include "model/vrml_scene.h"

#include "framework/number_text.h"
#include "model/text_mode.h"

#include <array>
#include <cmath>
#include <string_view>

namespace morvane::palvero {

namespace {

// Every coordinate, colour and size is written in fixed notation with six decimals.
constexpr int Decimals = 6;
// Each note box has this fixed height and depth; only its width, the note's length, varies.
constexpr double NoteHeight = 1.0 / 48.0;
constexpr double NoteDepth = 1.0;
// The edge lengths of each grid box along time, octave and instrument.
constexpr double GridSeconds = 10.0;
constexpr double GridOctaves = 1.0;
constexpr double GridInstruments = 1.0;

// The six faces of a box, each a loop of four indices into the eight corners that appendGridBox
// lists, ended by -1. The last brace closes the box's Separator.
constexpr std::string_view GridBoxLines =
    "IndexedLineSet { coordIndex [ 0, 1, 2, 3, -1, 4, 5, 6, 7, -1, 0, 1, 5, 4, -1, "
    "3, 2, 6, 7, -1, 0, 3, 7, 4, -1, 1, 2, 6, 5, -1 ] } }\n";

void appendFixed(std::string& out, double value)
{
    out += framework::formatFixed(value, Decimals);
}

void appendPoint(std::string& out, double x, double y, double z)
{
    appendFixed(out, x);
    out += ' ';
    appendFixed(out, y);
    out += ' ';
    appendFixed(out, z);
}

// How much pitch is stretched: half the time range over the octave range,
// or 1 when that gives no positive finite factor.
double scaleFactor(const CNote& range)
{
    // For example, a time range of 60 over an octave range of 3 gives 60 / 3 * 0.5 = 10. An octave
    // range of 0 gives an infinite factor, and a negative ratio a negative one; both become 1.
    const double factor = range.start() / range.octave() * 0.5;
    return std::isfinite(factor) && factor > 0.0 ? factor : 1.0;
}

// Where a value lies in a range, from 0 at its minimum to 1 at its end; 0
// when the range has no extent.
double fractionOf(double value, double minimum, double range)
{
    if (range == 0.0)
        return 0.0;
    // For example, the value 5 with minimum 2 and range 6 gives 0.5; a NaN result also gives 0.
    const double fraction = (value - minimum) / range;
    return std::isfinite(fraction) ? fraction : 0.0;
}

// The number of grid lines first, first + step, ... that lie below end.
std::size_t gridLineCount(double first, double end, double step)
{
    // No lines when either end is not finite or when end is not above first.
    if (!std::isfinite(first) || !std::isfinite(end) || !(end > first))
        return 0;
    // For example, first 0, end 25 and step 10 give ceil(2.5) = 3 lines, at 0, 10 and 20.
    const double estimate = std::ceil((end - first) / step);
    // Keeps a huge estimate out of the size_t cast below by sending it straight to the cap.
    if (!(estimate < static_cast<double>(MaxGridBoxes)))
        return MaxGridBoxes;
    auto count = static_cast<std::size_t>(estimate);
    // The estimate may be one off where first + step * count rounds.
    while (count > 0 && first + step * static_cast<double>(count - 1) >= end)
        --count;
    // Then the count grows while one more line would still start below end, but never past
    // MaxGridBoxes.
    while (count < MaxGridBoxes && first + step * static_cast<double>(count) < end)
        ++count;
    return count;
}

void appendNote(std::string& out, const ScoreData& score, const CNote& note, std::size_t index)
{
    // Colour and shininess are placed within the score's actual extent, not its target one.
    const CNote& minimum = score.actualMinimum;
    const CNote& range = score.actualRange;
    const double instrumentColour =
        fractionOf(note.instrument(), minimum.instrument(), range.instrument());

    out += "\t\tSeparator { # Note ";
    out += framework::formatInteger(static_cast<long long>(index));
    out += "\n\t\t\tTranslation { translation ";
    // The box's centre: the note's midpoint in time, its output pitch and its instrument number.
    appendPoint(out, note.start() + note.length() * 0.5, score.outputPitch(note),
                note.instrument());
    // Red is fixed at .5, and green and blue both take the instrument's fraction of the range.
    out += " }\n\t\t\tMaterial { diffuseColor .5 ";
    appendFixed(out, instrumentColour);
    out += ' ';
    appendFixed(out, instrumentColour);
    out += " shininess ";
    appendFixed(out, fractionOf(note.decibels(), minimum.decibels(), range.decibels()));
    out += " }\n\t\t\tCube { width ";
    appendFixed(out, note.length());
    out += " height ";
    appendFixed(out, NoteHeight);
    out += " depth ";
    appendFixed(out, NoteDepth);
    out += " }\n\t\t}\n";
}

void appendGridBox(std::string& out, double time, double octave, double instrument)
{
    // Corners 0 to 3 lie at the lower octave and 4 to 7 at the upper, in the same order around
    // time and instrument. GridBoxLines depends on this order.
    const double timeEnd = time + GridSeconds;
    const double octaveEnd = octave + GridOctaves;
    const double instrumentEnd = instrument + GridInstruments;
    const std::array<std::array<double, 3>, 8> corners = {{
        {time, octave, instrument},
        {timeEnd, octave, instrument},
        {timeEnd, octave, instrumentEnd},
        {time, octave, instrumentEnd},
        {time, octaveEnd, instrument},
        {timeEnd, octaveEnd, instrument},
        {timeEnd, octaveEnd, instrumentEnd},
        {time, octaveEnd, instrumentEnd},
    }};
    out += "\t\tSeparator { Coordinate3 { point [ ";
    for (std::size_t i = 0; i < corners.size(); ++i) {
        if (i > 0)
            out += ", ";
        appendPoint(out, corners[i][0], corners[i][1], corners[i][2]);
    }
    out += " ] } ";
    out += GridBoxLines;
}

// Boxes from the start of the first note to the end of the last, from the
// whole octave at or below the lowest pitch to the highest, and from the
// lowest instrument to the highest.
void appendGrid(std::string& out, const CNote& minimum, const CNote& range)
{
    // Octave boxes start at the whole octave found by truncating the minimum, e.g. 7.25 gives 7.
    const double firstOctave = std::trunc(minimum.octave());
    // The time extent adds the length range to the start range so that it reaches past the last
    // note's start.
    const std::size_t times = gridLineCount(
        minimum.start(), minimum.start() + range.start() + range.length(), GridSeconds);
    const std::size_t octaves =
        gridLineCount(firstOctave, minimum.octave() + range.octave(), GridOctaves);
    const std::size_t instruments = gridLineCount(
        minimum.instrument(), minimum.instrument() + range.instrument(), GridInstruments);
    // If any dimension is empty, no box is drawn at all.
    if (times == 0 || octaves == 0 || instruments == 0)
        return;

    std::size_t boxes = 0;
    for (std::size_t t = 0; t < times; ++t) {
        for (std::size_t o = 0; o < octaves; ++o) {
            for (std::size_t n = 0; n < instruments; ++n) {
                // Counts boxes across all three loops, so that the total stops at MaxGridBoxes.
                // Each dimension alone may reach MaxGridBoxes, so their product could be far
                // larger.
                if (boxes++ == MaxGridBoxes)
                    return;
                appendGridBox(out, minimum.start() + GridSeconds * static_cast<double>(t),
                              firstOctave + GridOctaves * static_cast<double>(o),
                              minimum.instrument() + GridInstruments * static_cast<double>(n));
            }
        }
    }
}

} // namespace

std::string vrmlScene(const ScoreData& score)
{
    // The same stretch scales both the notes and the grid, so the boxes stay lined up with the
    // notes.
    const double stretch = scaleFactor(score.actualRange);
    std::string out = "#VRML V1.0 ascii\n"
                      "Separator { # Beginning of Morvane VRML Score\n"
                      "\tSeparator {\n"
                      "\tScale { scaleFactor 1 ";
    appendFixed(out, stretch);
    out += " 1 }\n";
    // Each note is numbered in the scene by its index in score.notes.
    for (std::size_t i = 0; i < score.notes.size(); ++i)
        appendNote(out, score, score.notes[i], i);
    out += "\t}\n"
           "\tSeparator {\n"
           "\t\tScale { scaleFactor 1 ";
    appendFixed(out, stretch);
    out += " 1 }\n"
           "\t\tMaterial { emissiveColor 0 .9 .9 shininess .9 }\n";
    appendGrid(out, score.actualMinimum, score.actualRange);
    out += "\t}\n"
           "}\n";
    return textModeBytes(out);
}

} // namespace morvane::palvero
