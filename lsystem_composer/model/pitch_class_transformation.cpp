/*
 * Converts table values to clamped 32-bit integers and reads or writes one entry of a set type's
 * table. Reads give 0 outside the table, and writes grow it with zero entries up to
 * MaximumEntryCount.
 */
#include "pitch_class_transformation.h"

#include "framework/memory_budget.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <new>

namespace morvane::brevok {

namespace {

constexpr double Int32Minimum = std::numeric_limits<std::int32_t>::min();
constexpr double Int32Maximum = std::numeric_limits<std::int32_t>::max();

} // namespace

std::int32_t truncateToInt32(double v)
{
    if (std::isnan(v))
        return 0;
    const double whole = std::trunc(v);
    if (whole <= Int32Minimum)
        return std::numeric_limits<std::int32_t>::min();
    if (whole >= Int32Maximum)
        return std::numeric_limits<std::int32_t>::max();
    return static_cast<std::int32_t>(whole);
}

double CPitchClassTransformation::pitchClass(double x) const
{
    const double index = std::trunc(std::fabs(x));
    // Written as a negated less-than so that an index that is not a number also gives 0, since
    // every comparison with it is false.
    if (!(index < static_cast<double>(table.size())))
        return 0.0;
    const double entry = table[static_cast<std::size_t>(index)];
    return x < 0 ? -entry : entry;
}

void CPitchClassTransformation::setPitchClass(double x, double v)
{
    const double index = std::trunc(x);
    if (!(index >= 0))
        return;
    if (index >= static_cast<double>(std::max(MaximumEntryCount, table.size())))
        throw std::bad_alloc();
    const auto k = static_cast<std::size_t>(index);
    if (k >= table.size()) {
        // The added entries are passed to framework::reserveMemoryFor before the vector is
        // resized. For example, x = 14 on a twelve-entry table adds three entries, and entries 12
        // and 13 stay zero.
        framework::reserveMemoryFor(k + 1 - table.size(), sizeof(std::int32_t));
        table.resize(k + 1, 0);
    }
    table[k] = truncateToInt32(v);
}

} // namespace morvane::brevok
