// The maps and probabilities of the first system in a Fractint IFS file:
//
//   fern {  ; a comment runs to the end of its line
//     0    0    0   .16 0 0    .01
//     .85  .04 -.04 .85 0 1.6  .85
//   }
//
// The file is read as items, each the text up to the next comma or line
// end. The system starts with the first item holding "{" (its name and the
// rest of that item are ignored) and ends with an item holding "}". Each
// item between is one map: seven blank-separated numbers a, b, c, d, e, f
// (x' = a·x + b·y + e, y' = c·x + d·y + f) and its probability p; a field
// that does not start with a number, and a field that is missing, reads 0,
// and text after the seventh field is ignored. Blank items are skipped.
#pragma once

#include "ifs_composer/model/ifs_operators.h"

#include <string_view>

namespace morvane::vesk {

// The maps of the first system, with every column of the weights holding
// the probabilities, one for each row. Throws RuntimeError: Input past end
// of file when no item holds "{", Subscript out of range for a system
// without maps, Overflow for a number beyond the range of a double, the error
// of tooManyMapsError for more maps than the limit.
IfsOperators parseFractintSystem(std::string_view text);

} // namespace morvane::vesk
