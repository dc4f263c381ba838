// The text dump (".mvl"): the whole score as VRML 1.0 extension nodes, one
// node per group of score data, each declaring its fields and then giving
// their values. Only the equal-temperament options, and the function words
// of a dump whose function node comes first, are read back.
#pragma once

#include "framework/file_read.h"
#include "model/score_data.h"

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace morvane::palvero {

// The dump of a score as its bytes go to disk: lines end in CR LF, strings
// are written between their quotes unescaped, and each note line, which
// ends in CR LF of its own, comes out ending in CR CR LF.
std::string textDump(const ScoreData& score);

// Words of a dump longer than this are cut to this length.
inline constexpr std::size_t MaxDumpWordLength = 99'999;

// What a dump gives back to a score.
struct TextDumpSettings
{
    std::optional<bool> useEqualTemperament;
    std::optional<double> divisionsPerOctave;
    // Every word inside the brace blocks that follow a function node met
    // before any score options node, closing braces included, run together.
    std::string functionWords;

    // Sets the options that were found and appends the function words.
    void applyTo(ScoreData& score) const;
};

// Reads the text of a dump. A number that does not follow its option name
// leaves the option as it was and the reading goes on.
TextDumpSettings readTextDump(std::string_view text);
// The same for the dump in a file, read a line at a time, so that only its
// longest line ever stands in memory. Fails as the lines do.
TextDumpSettings readTextDump(framework::FileLines& lines);

} // namespace morvane::palvero
