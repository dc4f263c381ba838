/*
 * Interprets the turtle language one word at a time, against a turtle that has a stack of saved
 * copies. The first two characters of a word pick the command, and a leading decimal number in the
 * rest is its argument. Commands add to, scale, set or rotate the turtle's six note components,
 * steps and direction, or change its set type and transposition. The note word returns the
 * turtle's note, with the octave's fraction mapped through the LSystem's set type of that name.
 * TurtleState reuses its slots, so saving and restoring a turtle allocate only when the stack
 * reaches a new depth.
 */
#include "turtle_interpreter.h"

#include "framework/number_text.h"
#include "word_splitting.h"
#include "work_limits.h"

#include <cmath>

namespace morvane::brevok {

namespace {

// A full turn; x counts turns in the turning words.
const double TwoPi = 8.0 * std::atan(1.0);

// A letter's position in this string is the dimension index used for the note, step and direction
// components. The letter i is index 0 and p is index 5.
constexpr std::string_view DimensionLetters = "islodp";

// The dimension a letter names, or DimensionCount for any other character.
std::size_t dimensionOf(char letter)
{
    const std::size_t found = DimensionLetters.find(letter);
    return found == std::string_view::npos ? DimensionCount : found;
}

bool isDigit(char c)
{
    return c >= '0' && c <= '9';
}

// The length of the plain decimal number at the front of text, 0 when none.
std::size_t decimalPrefixLength(std::string_view text)
{
    std::size_t i = 0;
    const auto skipDigits = [&] {
        const std::size_t start = i;
        while (i < text.size() && isDigit(text[i]))
            ++i;
        return i - start;
    };
    if (i < text.size() && (text[i] == '+' || text[i] == '-'))
        ++i;
    std::size_t digits = skipDigits();
    if (i < text.size() && text[i] == '.') {
        ++i;
        digits += skipDigits();
    }
    // A number needs at least one digit before or after the point, so "." or "-" alone gives 0,
    // while ".5" and "3." count.
    if (digits == 0)
        return 0;
    const std::size_t mantissaEnd = i;
    if (i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
        ++i;
        if (i < text.size() && (text[i] == '+' || text[i] == '-'))
            ++i;
        // An exponent without digits is not part of the number. Both "2e" and "2e+" give the
        // length of "2", so the parse never sees a dangling exponent.
        if (skipDigits() == 0)
            return mantissaEnd;
    }
    return i;
}

// Scales, moves or sets one component; the operator is the command's first character.
void applyToComponent(char operation, double& component, double step, double x)
{
    // Only '+' and '-' change the component, by step times x. Any other operation leaves it as it
    // is.
    switch (operation) {
    case '+':
        component += step * x;
        break;
    case '-':
        component -= step * x;
        break;
    }
}

void applyToStep(char operation, double& step, double x)
{
    // Every operation but '*' divides. Both callers reach this only with '*' or '/'.
    if (operation == '*')
        step *= x;
    else
        step /= x;
}

void applyToTransposition(char operation, double& transposition, double x)
{
    switch (operation) {
    case '+':
        transposition += x;
        break;
    case '-':
        transposition -= x;
        break;
    case '*':
        transposition *= x;
        break;
    case '/':
        transposition /= x;
        break;
    // 'a' assigns, so "aS 7" sets the transposition to 7 whatever it was.
    case 'a':
        transposition = x;
        break;
    }
}

void turn(NoteVector& direction, std::size_t a, std::size_t b, double x)
{
    // The argument counts whole turns. With x = 0.25 the direction (1, 0) in the plane of a and b
    // becomes (0, 1). Both old values are read first, so the second line still uses the unrotated
    // a.
    const double t = TwoPi * x;
    const double along = direction[a];
    const double across = direction[b];
    direction[a] = std::cos(t) * along - std::sin(t) * across;
    direction[b] = std::sin(t) * along + std::cos(t) * across;
}

// The note at the turtle, its octave shaped by the current set type: the
// transposition is taken out, the fraction of an octave mapped through the
// set type's pitch classes, and the transposition put back.
NoteVector noteAt(const CLinTurtle& turtle, const LSystem& lsystem)
{
    NoteVector note = turtle.note;
    // The transposition, in twelfths of an octave, is taken out first. Octave 5.25 with
    // transposition 3 gives y = 5.0.
    const double y = turtle.note[Octave] + turtle.setTransposition * -OneTwelfth;
    // An octave that is not a finite number has no pitch class to map.
    if (!std::isfinite(y))
        return note;
    OctaveParts parts = SplitOctave(y);
    if (!turtle.setTypeName.empty())
        parts.fraction = lsystem.pitchClassFraction(turtle.setTypeName, parts.fraction);
    // Suppose y is 5.25 and the set type's entry 3 is 4. Then the fraction 0.25 becomes 4/12, and
    // the octave becomes 5 + 4/12 plus the transposition put back. Without a set type name the
    // fraction passes through unchanged.
    note[Octave] = turtle.setTransposition * OneTwelfth + parts.fraction + parts.whole;
    return note;
}

// The command of a word: its first two characters without trailing white space.
std::string_view commandOf(std::string_view word)
{
    // Trailing white space is dropped, so "n\t" or "[ " still count as one-character commands.
    // Leading characters are never skipped.
    std::string_view command = word.substr(0, 2);
    while (!command.empty() && isCSpace(command.back()))
        command.remove_suffix(1);
    return command;
}

} // namespace

void TurtleState::reset()
{
    current.initialize();
    m_depth = 0;
}

void TurtleState::push()
{
    if (m_depth == m_slots.size())
        m_slots.push_back(current);
    else
        m_slots[m_depth] = current;
    ++m_depth;
}

bool TurtleState::pop()
{
    if (m_depth == 0)
        return false;
    current = m_slots[--m_depth];
    return true;
}

OctaveParts SplitOctave(double y)
{
    // fmod keeps the sign of y, so -1.25 gives whole -1 and fraction -0.25, and the two parts of
    // the split always share a sign.
    return {std::trunc(y), std::fmod(y, 1.0)};
}

double wordArgument(std::string_view text)
{
    std::size_t space = 0;
    while (space < text.size() && isCSpace(text[space]))
        ++space;
    text.remove_prefix(space);
    // Only the leading number is parsed, and whatever follows it is ignored, so "  1.5abc" gives
    // 1.5.
    const std::size_t length = decimalPrefixLength(text);
    if (length == 0)
        return 0.0;
    return framework::parseDouble(text.substr(0, length)).value_or(0.0);
}

std::optional<NoteVector> interpretWord(std::string_view word, TurtleState& state,
                                        const LSystem& lsystem, std::size_t maximumStackDepth)
{
    const std::string_view command = commandOf(word);
    // rest starts right after the two command characters, white space included. wordArgument skips
    // that white space, while "mS" takes rest as it stands as the set type name.
    const std::string_view rest = word.size() > 2 ? word.substr(2) : std::string_view();
    CLinTurtle& turtle = state.current;

    // Any single character other than n, [ and ] is ignored.
    if (command.size() == 1) {
        switch (command[0]) {
        case 'n':
            return noteAt(turtle, lsystem);
        case '[':
            // The depth is checked before the push, so at most maximumStackDepth turtles are saved
            // at any time.
            if (state.depth() >= maximumStackDepth)
                throw WorkLimitReached::turtleStackDepth(maximumStackDepth);
            state.push();
            break;
        case ']':
            // Nothing saved leaves the turtle as it is.
            state.pop();
            break;
        }
        return std::nullopt;
    }
    // An empty word, or one that is white space only, has no command and changes nothing.
    if (command.size() != 2)
        return std::nullopt;

    const char first = command[0];
    const char second = command[1];
    const std::size_t firstDimension = dimensionOf(first);
    const std::size_t secondDimension = dimensionOf(second);
    const bool arithmetic = first == '+' || first == '-' || first == '*' || first == '/';

    // Each component moves by its step times its direction times x. With step 1, direction (1, 0,
    // 0, 0, 0, 0) and x = 2, only component i grows, by 2.
    if (second == 'm' && (first == '+' || first == '-')) {
        const double x = wordArgument(rest);
        for (std::size_t k = 0; k < DimensionCount; ++k)
            applyToComponent(first, turtle.note[k], turtle.step[k] * turtle.direction[k], x);
    } else if (secondDimension < DimensionCount && (arithmetic || first == 'a')) {
        // With one dimension letter, a sets the component, + and - move it by its step times x,
        // and * and / scale its step. For example, "+s2" with step 0.5 adds 1 to component s.
        const double x = wordArgument(rest);
        if (first == 'a')
            turtle.note[secondDimension] = x;
        else if (first == '+' || first == '-')
            applyToComponent(first, turtle.note[secondDimension], turtle.step[secondDimension], x);
        else
            applyToStep(first, turtle.step[secondDimension], x);
    } else if ((command == "**" || command == "//")) {
        // "**" and "//" scale all six steps by the same x.
        const double x = wordArgument(rest);
        for (double& step : turtle.step)
            applyToStep(first, step, x);
    } else if (firstDimension < DimensionCount && secondDimension < DimensionCount &&
               firstDimension != secondDimension) {
        // Two different dimension letters turn the direction in their plane. For example, "is0.25"
        // turns a quarter turn from i toward s.
        turn(turtle.direction, firstDimension, secondDimension, wordArgument(rest));
    } else if (second == 'S' && (arithmetic || first == 'a')) {
        // S with one of + - * / or a changes the transposition that noteAt takes out before
        // mapping the octave and puts back after.
        applyToTransposition(first, turtle.setTransposition, wordArgument(rest));
    } else if (command == "mS") {
        turtle.setTypeName.assign(rest);
    }
    return std::nullopt;
}

} // namespace morvane::brevok
