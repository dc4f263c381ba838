/*
 * Reads and writes the parameter file through one line reader, which both the text version and the
 * file-lines version feed. parseParameterLines pulls the values in a fixed order, each through a
 * LineReader call that names its field, so any failure can say which line and field it met.
 * parameterFileText writes the same values in the same order, one per CR LF line. The iteration
 * duration is the only value with two forms: durationText writes a whole-second duration below a
 * day as hh:mm:ss, and nextDuration tries a time of day before a plain number.
 */
#include "ifs_composer/model/parameter_file.h"

#include "framework/ascii_case.h"
#include "framework/number_text.h"
#include "ifs_composer/model/runtime_error.h"
#include "ifs_composer/model/runtime_numbers.h"

#include <array>
#include <cmath>
#include <functional>
#include <limits>
#include <optional>
#include <type_traits>

namespace morvane::vesk {

namespace {

constexpr std::string_view kLineEnd = "\r\n";
constexpr double kSecondsPerDay = 86400.0;
constexpr int kSecondsPerHour = 3600;
constexpr int kSecondsPerMinute = 60;
constexpr const char* kCoefficientNames[] = {"a", "b", "c", "d", "e", "f"};

// Gives the next line without its line end; false after the last.
using LineSource = std::function<bool(std::string_view&)>;

// Reads the file line by line; each value names the field it is read for,
// so that a failure says which line and field it met. A name is a callable
// that gives the field's name, made only when a message needs it.
class LineReader
{
public:
    explicit LineReader(LineSource nextLine) : m_nextLine(std::move(nextLine)) {}

    // The number of the line read last, from 1.
    std::int64_t lineNumber() const { return m_lineNumber; }

    template <typename Name> double nextDouble(const Name& name)
    {
        nextLine(name);
        return numberOf(name);
    }

    template <typename Name> std::int32_t nextLong(const Name& name)
    {
        // Goes through toLong, which throws Overflow outside the int32 range; wholeNumberOf turns
        // that into a message naming the line.
        return wholeNumberOf<std::int32_t>(name);
    }

    template <typename Name> std::int16_t nextInteger(const Name& name)
    {
        return wholeNumberOf<std::int16_t>(name);
    }

    template <typename Name> double nextDuration(const Name& name)
    {
        // A time of day is tried first; a line that is not one, such as "0.5", is read as a number
        // of days instead.
        const std::string_view line = nextLine(name);
        if (const std::optional<double> days = parseTimeOfDay(line)) {
            return *days;
        }
        return numberOf(name);
    }

    // The error for the value of the line read last: its text, the line and
    // the field, with what is wrong with it ("is below 1").
    template <typename Name>
    RuntimeError valueError(ErrorNumber number, const std::string& what, const Name& name) const
    {
        // m_line and m_lineNumber describe the line read last, so this has to be called before the
        // next read to quote the right line.
        return RuntimeError(number).withDetail(quotedText(m_line) + " in line " +
                                               std::to_string(m_lineNumber) + " " + what + " (" +
                                               name() + ").");
    }

private:
    template <typename Name> std::string_view nextLine(const Name& name)
    {
        std::string_view line;
        if (!m_nextLine(line)) {
            // m_lineNumber has not been advanced yet, so the message names the line that was
            // expected and is missing.
            throw RuntimeError(ErrorNumber::InputPastEndOfFile)
                .withDetail("the file ends before line " + std::to_string(m_lineNumber + 1) + " (" +
                            name() + ").");
        }
        ++m_lineNumber;
        // The text version splits at LF only, so a CR LF line arrives with its CR; cutting it here
        // lets both endings read the same.
        if (line.ends_with('\r')) {
            line.remove_suffix(1);
        }
        // Kept as a view so that valueError can quote it until the next line replaces it.
        m_line = line;
        return line;
    }

    // The number on the line read last.
    template <typename Name> double numberOf(const Name& name) const
    {
        const std::optional<double> value = framework::parseDouble(m_line);
        if (!value) {
            throw valueError(ErrorNumber::TypeMismatch, "is not a number", name);
        }
        return *value;
    }

    template <typename Whole, typename Name> Whole wholeNumberOf(const Name& name)
    {
        nextLine(name);
        const double value = numberOf(name);
        // The bare Overflow from toInteger or toLong is rethrown with the line, its text and the
        // type's range; "40000" for the control value gives "is not a whole number from -32768 to
        // 32767".
        try {
            if constexpr (std::is_same_v<Whole, std::int16_t>) {
                return toInteger(value);
            } else {
                return toLong(value);
            }
        } catch (const RuntimeError&) {
            throw valueError(ErrorNumber::Overflow,
                             "is not a whole number from " +
                                 std::to_string(std::numeric_limits<Whole>::min()) + " to " +
                                 std::to_string(std::numeric_limits<Whole>::max()),
                             name);
        }
    }

    // "h:mm" or "h:mm:ss", 24-hour, or 12-hour with "AM" or "PM" after it.
    static std::optional<double> parseTimeOfDay(std::string_view line)
    {
        std::string_view text = trimmed(line);
        std::optional<bool> afternoon;
        // Only text longer than the suffix can carry one, so a line of just "AM" is not stripped
        // and then fails because it does not start with a digit.
        if (text.size() > 2) {
            const std::string_view suffix = text.substr(text.size() - 2);
            if (framework::equalsIgnoringCase(suffix, "AM") ||
                framework::equalsIgnoringCase(suffix, "PM")) {
                afternoon = framework::equalsIgnoringCase(suffix, "PM");
                text = trimmed(text.substr(0, text.size() - 2));
            }
        }
        std::array<int, 3> parts{};
        std::size_t partCount = 0;
        std::size_t position = 0;
        // Up to three numbers, each starting with a digit and at most 99, joined by ':'; parts not
        // read stay 0, so "h:mm" has 0 seconds.
        while (partCount < parts.size()) {
            std::size_t used = 0;
            const std::string_view rest = text.substr(position);
            if (rest.empty() || rest[0] < '0' || rest[0] > '9') {
                return std::nullopt;
            }
            const long long value = framework::parseLeadingInteger(rest, &used);
            if (value > 99) {
                return std::nullopt;
            }
            parts[partCount++] = static_cast<int>(value);
            position += used;
            if (position == text.size() || text[position] != ':') {
                break;
            }
            ++position;
        }
        // Hours and minutes are required and all text must be used, so a trailing ':' or a fourth
        // part fails, as do minutes or seconds above 59.
        if (partCount < 2 || position != text.size() || parts[1] > 59 || parts[2] > 59) {
            return std::nullopt;
        }
        int hours = parts[0];
        if (afternoon) {
            if (hours < 1 || hours > 12) {
                return std::nullopt;
            }
            // 12 AM becomes hour 0, 12 PM stays 12, and other PM hours gain 12: "2:15 PM" gives
            // 14·3600 + 15·60 = 51300 s, 0.59375 of a day.
            hours = hours % 12 + (*afternoon ? 12 : 0);
        } else if (hours > 23) {
            return std::nullopt;
        }
        // The same division that durationText checks against, so a time it writes reads back to
        // the same double.
        const int seconds = hours * kSecondsPerHour + parts[1] * kSecondsPerMinute + parts[2];
        return seconds / kSecondsPerDay;
    }

    static std::string_view trimmed(std::string_view text)
    {
        while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) {
            text.remove_prefix(1);
        }
        while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) {
            text.remove_suffix(1);
        }
        return text;
    }

    LineSource m_nextLine;
    std::int64_t m_lineNumber = 0;
    std::string_view m_line;
};

// The number of time or pitch steps, at least 1.
std::int32_t readStepCount(LineReader& reader, const char* steps)
{
    const auto name = [steps] { return std::string("the number of ") + steps + " steps"; };
    const std::int32_t count = reader.nextLong(name);
    if (count < 1) {
        throw reader.valueError(ErrorNumber::SubscriptOutOfRange, "is below 1", name);
    }
    return count;
}

void appendLine(std::string& text, std::string_view value)
{
    text += value;
    text += kLineEnd;
}

ParameterSet parseParameterLines(LineSource nextLine)
{
    LineReader reader(std::move(nextLine));
    const auto mapCountName = [] { return std::string("the number of maps"); };
    const std::int32_t mapCount = reader.nextLong(mapCountName);
    // Checked before the operators are built so the error quotes the line's text and says "is
    // below 1".
    if (mapCount < 1) {
        throw reader.valueError(ErrorNumber::SubscriptOutOfRange, "is below 1", mapCountName);
    }
    ParameterSet parameters{.operators = addingPlace("line 1 (the number of maps)", [mapCount] {
                                return IfsOperators(mapCount);
                            })};
    IfsOperators& operators = parameters.operators;
    for (std::int32_t map = 1; map <= mapCount; ++map) {
        for (std::int32_t coefficient = 1; coefficient <= IfsOperators::kCoefficientsPerMap;
             ++coefficient) {
            operators.coefficient(coefficient, map) = reader.nextDouble([map, coefficient] {
                return std::string("coefficient ") + kCoefficientNames[coefficient - 1] +
                       " of map " + std::to_string(map);
            });
        }
    }
    // The file lists weights row by row, while storage is by column so that column() is contiguous
    // for drawNextMap; weight(column, row) translates between the two.
    for (std::int32_t row = 1; row <= mapCount; ++row) {
        for (std::int32_t column = 1; column <= mapCount; ++column) {
            operators.weight(column, row) = reader.nextDouble([row, column] {
                return "the weight in row " + std::to_string(row) + ", column " +
                       std::to_string(column);
            });
        }
    }
    parameters.timeStepCount = readStepCount(reader, "time");
    parameters.pitchStepCount = readStepCount(reader, "pitch");
    // Multiplied in 64 bits so two counts up to 2^31−1 cannot overflow before the comparison; the
    // two counts are the last two lines read, hence lineNumber() - 1 and lineNumber().
    const auto cellCount = static_cast<std::uint64_t>(parameters.timeStepCount) *
                           static_cast<std::uint64_t>(parameters.pitchStepCount);
    if (cellCount > ClassSound::kMaximumCellCount) {
        throw RuntimeError(ErrorNumber::OutOfMemory)
            .withDetail(std::to_string(parameters.timeStepCount) + " time steps by " +
                        std::to_string(parameters.pitchStepCount) + " pitch steps in lines " +
                        std::to_string(reader.lineNumber() - 1) + " and " +
                        std::to_string(reader.lineNumber()) + " are more than the " +
                        std::to_string(ClassSound::kMaximumCellCount) +
                        " cells that a grid may hold.");
    }
    parameters.durationSeconds =
        reader.nextDouble([] { return std::string("the duration in seconds"); });
    parameters.iterationDuration =
        reader.nextDuration([] { return std::string("the iteration duration"); });
    parameters.iterationControl =
        reader.nextInteger([] { return std::string("the iteration control value"); });
    return parameters;
}

} // namespace

std::string durationText(double days)
{
    // The clock form is kept only when rounding to whole seconds lost nothing and the result is
    // below a day: 1/24 gives 3600 s and "01:00:00", while 1.5 gives 129600 s and falls back to
    // numberText.
    const double seconds = roundHalfEven(days * kSecondsPerDay);
    if (!(seconds >= 0.0 && seconds < kSecondsPerDay) || seconds / kSecondsPerDay != days) {
        return numberText(days);
    }
    const int whole = static_cast<int>(seconds);
    const int hours = whole / kSecondsPerHour;
    const int minutes = whole % kSecondsPerHour / kSecondsPerMinute;
    const int rest = whole % kSecondsPerMinute;
    std::string text;
    // Hours are at most 23 and the other parts at most 59, so two digits always suffice.
    for (const int part : {hours, minutes, rest}) {
        if (!text.empty()) {
            text += ':';
        }
        text += static_cast<char>('0' + part / 10);
        text += static_cast<char>('0' + part % 10);
    }
    return text;
}

// Writes the values in exactly the order parseParameterLines reads them, weights row by row, so
// its output reads back.
std::string parameterFileText(const ParameterSet& parameters)
{
    const IfsOperators& operators = parameters.operators;
    const std::int32_t mapCount = operators.mapCount();
    std::string text;
    appendLine(text, numberText(mapCount));
    for (std::int32_t map = 1; map <= mapCount; ++map) {
        for (std::int32_t coefficient = 1; coefficient <= IfsOperators::kCoefficientsPerMap;
             ++coefficient) {
            appendLine(text, numberText(operators.coefficient(coefficient, map)));
        }
    }
    for (std::int32_t row = 1; row <= mapCount; ++row) {
        for (std::int32_t column = 1; column <= mapCount; ++column) {
            appendLine(text, numberText(operators.weight(column, row)));
        }
    }
    appendLine(text, numberText(parameters.timeStepCount));
    appendLine(text, numberText(parameters.pitchStepCount));
    appendLine(text, numberText(parameters.durationSeconds));
    appendLine(text, durationText(parameters.iterationDuration));
    appendLine(text, numberText(parameters.iterationControl));
    return text;
}

ParameterSet parseParameterFile(std::string_view text)
{
    // Each call cuts the next line off the front of text; a final LF yields no extra empty line
    // because text is then empty, and a last line without LF is returned whole.
    return parseParameterLines([&text](std::string_view& line) {
        if (text.empty()) {
            return false;
        }
        // find gives npos when no LF is left; min turns that into the end of the text.
        const std::size_t lineFeed = std::min(text.find('\n'), text.size());
        line = text.substr(0, lineFeed);
        text.remove_prefix(std::min(lineFeed + 1, text.size()));
        return true;
    });
}

ParameterSet parseParameterFile(framework::FileLines& lines)
{
    return parseParameterLines([&lines](std::string_view& line) { return lines.nextLine(line); });
}

} // namespace morvane::vesk
