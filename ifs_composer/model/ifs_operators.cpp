/*
 * Holds the storage behind IfsOperators: a count is first checked to lie in 1..kMaximumMapCount
 * and to fit in memory, and only then are both tables rebuilt at the new size. The checks run
 * before anything is allocated or assigned, so a refused count leaves the object unchanged.
 */
#include "ifs_composer/model/ifs_operators.h"

#include "framework/memory_budget.h"

#include <algorithm>
#include <string>
#include <utility>

namespace morvane::vesk {

namespace {

void requireHoldable(std::int32_t mapCount)
{
    if (mapCount < 1) {
        throw RuntimeError(ErrorNumber::SubscriptOutOfRange);
    }
    if (mapCount > IfsOperators::kMaximumMapCount) {
        throw tooManyMapsError(mapCount);
    }
    // Widened to 64 bits so the product cannot overflow; 4096 maps ask for 4096·4096 + 4096·6 =
    // 16801792 doubles.
    const auto count = static_cast<std::uint64_t>(mapCount);
    try {
        framework::reserveMemoryFor(count * count + count * IfsOperators::kCoefficientsPerMap,
                                    sizeof(double));
    } catch (const std::bad_alloc&) {
        throw RuntimeError(ErrorNumber::OutOfMemory);
    }
}

} // namespace

RuntimeError tooManyMapsError(std::int64_t mapCount)
{
    return RuntimeError(ErrorNumber::SubscriptOutOfRange,
                        "The number of maps, " + std::to_string(mapCount) +
                            ", is too large: at most " +
                            std::to_string(IfsOperators::kMaximumMapCount) + " maps are allowed.");
}

IfsOperators::IfsOperators(std::int32_t mapCount)
{
    resize(mapCount);
}

void IfsOperators::resize(std::int32_t mapCount)
{
    requireHoldable(mapCount);
    const auto count = static_cast<std::size_t>(mapCount);
    // Built in locals and moved in only after both allocations succeed, so a failure here also
    // leaves the old tables in place.
    std::vector<double> coefficients(count * kCoefficientsPerMap, 0.0);
    std::vector<double> weights(count * count, 0.0);
    const std::size_t kept = std::min(coefficients.size(), m_coefficients.size());
    std::copy_n(m_coefficients.begin(), kept, coefficients.begin());

    m_mapCount = mapCount;
    m_coefficients = std::move(coefficients);
    m_weights = std::move(weights);
}

} // namespace morvane::vesk
