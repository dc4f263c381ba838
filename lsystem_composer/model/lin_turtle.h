#pragma once

#include <array>
#include <cstddef>
#include <string>

namespace morvane::brevok {

// The six dimensions of the note space, in the order of a note's p-fields.
enum Dimension : std::size_t
{
    Instrument,
    Start,
    Length,
    Octave,
    Decibels,
    Pan,
    DimensionCount,
};

using NoteVector = std::array<double, DimensionCount>;

// The interpreter's state: a point in the note space with a heading and a
// step size for each dimension, and the set type that shapes its pitches.
// Copied whole onto and off the turtle stack.
struct CLinTurtle
{
    std::string setTypeName;
    // Semitones by which the set type's pitch classes are shifted.
    double setTransposition = 0.0;
    NoteVector note{};
    NoteVector direction{};
    NoteVector step{};

    CLinTurtle() { initialize(); }
    // The reset values: the note i1 s0 l0.5 o8 d60 p0, heading along the
    // start, steps of one instrument, a quarter second, half a second, a
    // semitone and 60 decibels; no set type, no transposition.
    void initialize();

    friend bool operator==(const CLinTurtle&, const CLinTurtle&) = default;
};

} // namespace morvane::brevok
