// The ".vsk" parameter file: one value per line, each line ended by CR LF:
// the number of maps N, the six coefficients of each map, the N·N weights
// row by row, the time and pitch step counts, the duration in seconds, the
// iteration duration (a time of day such as "01:00:00") and the iteration
// control value.
#pragma once

#include "framework/file_read.h"
#include "ifs_composer/model/class_sound.h"
#include "ifs_composer/model/ifs_operators.h"

#include <cstdint>
#include <string>
#include <string_view>

namespace morvane::vesk {

struct ParameterSet
{
    IfsOperators operators;
    std::int32_t timeStepCount = ClassSound::kDefaultTimeStepCount;
    std::int32_t pitchStepCount = ClassSound::kDefaultPitchStepCount;
    double durationSeconds = ClassSound::kDefaultDurationSeconds;
    // Days.
    double iterationDuration = 1.0 / 24.0;
    std::int16_t iterationControl = 0;
};

// Numbers are written with a blank in front of a value that is not negative,
// in the shortest text that reads back to the same value.
std::string parameterFileText(const ParameterSet& parameters);

// Reads the values in order, each from its own line with blanks around it
// allowed; lines may end with CR LF or LF alone. A duration below one day
// may be a time of day, with or without AM or PM. Throws RuntimeError: Input
// past end of file for too few lines, Type mismatch for a value that is not
// a number, Overflow for a count or control value beyond its type,
// Subscript out of range for a count below 1, Out of memory for step counts
// whose grid has more than ClassSound::kMaximumCellCount cells, the errors
// of IfsOperators::resize for a map count that cannot be held. Each error's
// detail names the line and the field it was read for.
ParameterSet parseParameterFile(std::string_view text);
// The same for a file read a line at a time, which is read no further than
// its last value; also throws the FileExceptions of the lines.
ParameterSet parseParameterFile(framework::FileLines& lines);

// A duration in days as the parameter file writes it: "hh:mm:ss" for a
// whole number of seconds below one day, else the number of days.
std::string durationText(double days);

} // namespace morvane::vesk
