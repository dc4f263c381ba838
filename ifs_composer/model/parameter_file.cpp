#include "ifs_composer/model/parameter_file.h"

#include "framework/ascii_case.h"
#include "framework/number_text.h"
#include "ifs_composer/model/runtime_error.h"
#include "ifs_composer/model/runtime_numbers.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <functional>
#include <optional>

namespace morvane::vesk {

namespace {

constexpr std::string_view kLineEnd = "\r\n";
constexpr double kSecondsPerDay = 86400.0;
constexpr int kSecondsPerHour = 3600;
constexpr int kSecondsPerMinute = 60;

// Gives the next line without its line end; false after the last.
using LineSource = std::function<bool(std::string_view&)>;

class LineReader
{
public:
    explicit LineReader(LineSource nextLine) : m_nextLine(std::move(nextLine)) {}

    std::string_view nextLine()
    {
        std::string_view line;
        if (!m_nextLine(line)) {
            throw RuntimeError(ErrorNumber::InputPastEndOfFile);
        }
        if (line.ends_with('\r')) {
            line.remove_suffix(1);
        }
        return line;
    }

    double nextDouble() { return numberOf(nextLine()); }
    std::int32_t nextLong() { return toLong(nextDouble()); }
    std::int16_t nextInteger() { return toInteger(nextDouble()); }

    double nextDuration()
    {
        const std::string_view line = nextLine();
        if (const std::optional<double> days = parseTimeOfDay(line)) {
            return *days;
        }
        return numberOf(line);
    }

private:
    static double numberOf(std::string_view line)
    {
        const std::optional<double> value = framework::parseDouble(line);
        if (!value) {
            throw RuntimeError(ErrorNumber::TypeMismatch);
        }
        return *value;
    }

    // "h:mm" or "h:mm:ss", 24-hour, or 12-hour with "AM" or "PM" after it.
    static std::optional<double> parseTimeOfDay(std::string_view line)
    {
        std::string_view text = trimmed(line);
        std::optional<bool> afternoon;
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
        if (partCount < 2 || position != text.size() || parts[1] > 59 || parts[2] > 59) {
            return std::nullopt;
        }
        int hours = parts[0];
        if (afternoon) {
            if (hours < 1 || hours > 12) {
                return std::nullopt;
            }
            hours = hours % 12 + (*afternoon ? 12 : 0);
        } else if (hours > 23) {
            return std::nullopt;
        }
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
};

void appendLine(std::string& text, std::string_view value)
{
    text += value;
    text += kLineEnd;
}

ParameterSet parseParameterLines(LineSource nextLine)
{
    LineReader reader(std::move(nextLine));
    ParameterSet parameters{.operators = IfsOperators(reader.nextLong())};
    IfsOperators& operators = parameters.operators;
    const std::int32_t mapCount = operators.mapCount();
    for (std::int32_t map = 1; map <= mapCount; ++map) {
        for (std::int32_t coefficient = 1; coefficient <= IfsOperators::kCoefficientsPerMap;
             ++coefficient) {
            operators.coefficient(coefficient, map) = reader.nextDouble();
        }
    }
    for (std::int32_t row = 1; row <= mapCount; ++row) {
        for (std::int32_t column = 1; column <= mapCount; ++column) {
            operators.weight(column, row) = reader.nextDouble();
        }
    }
    parameters.timeStepCount = reader.nextLong();
    parameters.pitchStepCount = reader.nextLong();
    parameters.durationSeconds = reader.nextDouble();
    parameters.iterationDuration = reader.nextDuration();
    parameters.iterationControl = reader.nextInteger();
    return parameters;
}

} // namespace

std::string durationText(double days)
{
    const double seconds = roundHalfEven(days * kSecondsPerDay);
    if (!(seconds >= 0.0 && seconds < kSecondsPerDay) || seconds / kSecondsPerDay != days) {
        return numberText(days);
    }
    const int whole = static_cast<int>(seconds);
    const int hours = whole / kSecondsPerHour;
    const int minutes = whole % kSecondsPerHour / kSecondsPerMinute;
    const int rest = whole % kSecondsPerMinute;
    std::string text;
    for (const int part : {hours, minutes, rest}) {
        if (!text.empty()) {
            text += ':';
        }
        text += static_cast<char>('0' + part / 10);
        text += static_cast<char>('0' + part % 10);
    }
    return text;
}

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
    return parseParameterLines([&text](std::string_view& line) {
        if (text.empty()) {
            return false;
        }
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
