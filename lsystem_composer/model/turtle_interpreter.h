#pragma once

#include "lin_turtle.h"
#include "lsystem.h"

#include <optional>
#include <string_view>
#include <vector>

namespace morvane::brevok {

// The turtle with the copies that "[" saved and "]" has not restored yet.
class TurtleState
{
public:
    CLinTurtle current;

    // The turtle's reset values and an empty stack.
    void reset();
    std::size_t depth() const { return m_depth; }
    // Saves a copy of the turtle.
    void push();
    // Makes the turtle the copy saved last and drops that; false, with the
    // turtle as it is, when nothing is saved.
    bool pop();

private:
    // The saved copies are the first m_depth; the slots beyond keep their
    // storage, so that saving and restoring a turtle allocates nothing once
    // the stack has been as deep before.
    std::vector<CLinTurtle> m_slots;
    std::size_t m_depth = 0;
};

struct OctaveParts
{
    double whole = 0.0;
    double fraction = 0.0;
};

// y truncated toward zero, and the remainder with the sign of y, so that
// whole + fraction = y.
OctaveParts SplitOctave(double y);

// The number at the front of a word's argument text: a plain decimal number
// in the C locale after leading white space (sign, digits, point, exponent);
// 0 when the text starts with none, or with one no double can hold.
double wordArgument(std::string_view text);

// Applies one word of the turtle language to the turtle. The first two
// characters of the word (without trailing white space) are the command,
// the rest its argument. Returns the six p-fields of the note to send for
// the note word "n"; words that are no command change nothing. Throws
// WorkLimitReached when "[" would save more than maximumStackDepth turtles.
std::optional<NoteVector> interpretWord(std::string_view word, TurtleState& state,
                                        const LSystem& lsystem, std::size_t maximumStackDepth);

} // namespace morvane::brevok
