#include "ifs_composer/model/ifs_operators.h"

#include "framework/memory_budget.h"
#include "ifs_composer/model/runtime_error.h"

#include <algorithm>
#include <utility>

namespace morvane::vesk {

namespace {

void requireHoldable(std::int32_t mapCount)
{
    if (mapCount < 1) {
        throw RuntimeError(ErrorNumber::SubscriptOutOfRange);
    }
    if (mapCount > IfsOperators::kMaximumMapCount) {
        throw RuntimeError(ErrorNumber::OutOfMemory);
    }
    const auto count = static_cast<std::uint64_t>(mapCount);
    try {
        framework::reserveMemoryFor(count * count + count * IfsOperators::kCoefficientsPerMap,
                                    sizeof(double));
    } catch (const std::bad_alloc&) {
        throw RuntimeError(ErrorNumber::OutOfMemory);
    }
}

} // namespace

IfsOperators::IfsOperators(std::int32_t mapCount)
{
    resize(mapCount);
}

void IfsOperators::resize(std::int32_t mapCount)
{
    requireHoldable(mapCount);
    const auto count = static_cast<std::size_t>(mapCount);
    std::vector<double> coefficients(count * kCoefficientsPerMap, 0.0);
    std::vector<double> weights(count * count, 0.0);
    const std::size_t kept = std::min(coefficients.size(), m_coefficients.size());
    std::copy_n(m_coefficients.begin(), kept, coefficients.begin());

    m_mapCount = mapCount;
    m_coefficients = std::move(coefficients);
    m_weights = std::move(weights);
}

} // namespace morvane::vesk
