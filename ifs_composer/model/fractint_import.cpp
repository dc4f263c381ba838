/*
 * Reads the first system of a Fractint IFS text into IfsOperators. itemsOf cuts the text into
 * lines at CR, LF or CRLF, drops each ';' comment and splits at commas. parseFractintSystem skips
 * items until one holding '{', then reads each non-blank item before the one holding '}' (or the
 * end) as one map of seven blank-separated numbers: six coefficients and a probability.
 */
#include "ifs_composer/model/fractint_import.h"

#include "ifs_composer/model/runtime_error.h"
#include "ifs_composer/model/runtime_numbers.h"

#include <array>
#include <cmath>
#include <string>
#include <vector>

namespace morvane::vesk {

namespace {

// Six coefficients, a to f, then the probability.
constexpr std::size_t kFieldsPerMap = 7;
using MapFields = std::array<double, kFieldsPerMap>;

bool isBlank(char c)
{
    return c == ' ' || c == '\t';
}

std::string_view withoutLeadingBlanks(std::string_view text)
{
    while (!text.empty() && isBlank(text.front())) {
        text.remove_prefix(1);
    }
    return text;
}

// The items of the file in order: lines split at commas, comments (from
// ';' to the line end) removed, leading blanks skipped.
std::vector<std::string_view> itemsOf(std::string_view text)
{
    std::vector<std::string_view> items;
    std::size_t position = 0;
    while (position < text.size()) {
        // find_first_of gives npos on a last line with no line end; min turns that into the text's
        // end.
        const std::size_t lineEnd = std::min(text.find_first_of("\r\n", position), text.size());
        std::string_view line = text.substr(position, lineEnd - position);
        position = lineEnd + 1;
        // A CRLF pair is stepped over as one line end.
        if (text.substr(lineEnd).starts_with("\r\n")) {
            ++position;
        }
        line = line.substr(0, line.find(';'));
        std::size_t itemStart = 0;
        // The test is <= so an empty line or a trailing comma still gives an empty item. Example:
        // "1 2,,3" gives "1 2", "" and "3"; parseFractintSystem skips the blank one.
        while (itemStart <= line.size()) {
            const std::size_t comma = std::min(line.find(',', itemStart), line.size());
            items.push_back(withoutLeadingBlanks(line.substr(itemStart, comma - itemStart)));
            itemStart = comma + 1;
        }
    }
    return items;
}

// The fields of map number `map`.
MapFields fieldsOf(std::string_view item, std::size_t map)
{
    MapFields fields{};
    std::size_t position = 0;
    for (double& field : fields) {
        while (position < item.size() && isBlank(item[position])) {
            ++position;
        }
        // Fields past the item's last number stay 0, and numbers past the seventh are never read.
        if (position == item.size()) {
            break;
        }
        std::size_t end = position;
        while (end < item.size() && !isBlank(item[end])) {
            ++end;
        }
        const std::string_view text = item.substr(position, end - position);
        field = valueOfText(text);
        // A non-finite value is refused, naming its text and the map's 1-based number.
        if (!std::isfinite(field)) {
            throw RuntimeError(ErrorNumber::Overflow)
                .withDetail(quotedText(text) + " in map " + std::to_string(map) +
                            " is beyond the range of numbers.");
        }
        position = end;
    }
    return fields;
}

bool isBlankItem(std::string_view item)
{
    return item.find_first_not_of(" \t") == std::string_view::npos;
}

} // namespace

IfsOperators parseFractintSystem(std::string_view text)
{
    const std::vector<std::string_view> items = itemsOf(text);
    auto item = items.begin();
    // Nothing before the '{' item, nor the rest of that item, is read as a map.
    while (item != items.end() && item->find('{') == std::string_view::npos) {
        ++item;
    }
    if (item == items.end()) {
        throw RuntimeError(ErrorNumber::InputPastEndOfFile)
            .withDetail("no line holds the \"{\" that begins a system.");
    }
    std::vector<MapFields> maps;
    std::int64_t mapItems = 0;
    // A system with no '}' runs to the end of the text.
    for (++item; item != items.end() && item->find('}') == std::string_view::npos; ++item) {
        if (isBlankItem(*item)) {
            continue;
        }
        // Maps past the limit are only counted, for the message.
        if (++mapItems <= IfsOperators::kMaximumMapCount) {
            maps.push_back(fieldsOf(*item, maps.size() + 1));
        }
    }
    if (mapItems > IfsOperators::kMaximumMapCount) {
        throw tooManyMapsError(mapItems);
    }
    if (maps.empty()) {
        throw RuntimeError(ErrorNumber::SubscriptOutOfRange)
            .withDetail("the first system holds no map.");
    }

    IfsOperators operators(static_cast<std::int32_t>(maps.size()));
    const std::int32_t mapCount = operators.mapCount();
    for (std::int32_t map = 1; map <= mapCount; ++map) {
        const MapFields& fields = maps[static_cast<std::size_t>(map - 1)];
        for (std::int32_t coefficient = 1; coefficient <= IfsOperators::kCoefficientsPerMap;
             ++coefficient) {
            operators.coefficient(coefficient, map) =
                fields[static_cast<std::size_t>(coefficient - 1)];
        }
        const double probability = fields[kFieldsPerMap - 1];
        for (std::int32_t column = 1; column <= mapCount; ++column) {
            // Every column of row `map` gets that map's probability.
            operators.weight(column, map) = probability;
        }
    }
    return operators;
}

} // namespace morvane::vesk
