// The p-fields of a note as a vector, for comparing in tests.
#pragma once

#include "model/note.h"

#include <vector>

namespace morvane::palvero::test_support {

inline std::vector<double> fieldsOf(const CNote& note)
{
    const std::span<const double> fields = note.pFields();
    return {fields.begin(), fields.end()};
}

} // namespace morvane::palvero::test_support
