// The maps and transition weights of an iterated function system: N affine
// maps of the plane (the Hutchinson operator) and an N by N table of weights
// (the Markov operator). Subscripts are 1-based and not checked here.
#pragma once

#include "ifs_composer/model/runtime_error.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace morvane::vesk {

class IfsOperators
{
public:
    static constexpr std::int32_t kCoefficientsPerMap = 6;
    // More maps than this are refused: the weight table alone would pass
    // 128 MiB.
    static constexpr std::int32_t kMaximumMapCount = 4096;

    // mapCount maps of six zeros and a table of zero weights. Throws
    // tooManyMapsError for a count above kMaximumMapCount, the Out of memory
    // error for a count beyond the free memory, and Subscript out of range
    // for a count below 1.
    explicit IfsOperators(std::int32_t mapCount = 2);

    std::int32_t mapCount() const { return m_mapCount; }

    // Coefficient 1..6 (a, b, c, d, e, f of x' = a·x + b·y + e,
    // y' = c·x + d·y + f) of map 1..N.
    double coefficient(std::int32_t coefficient, std::int32_t map) const
    {
        return m_coefficients[coefficientIndex(coefficient, map)];
    }
    double& coefficient(std::int32_t coefficient, std::int32_t map)
    {
        return m_coefficients[coefficientIndex(coefficient, map)];
    }
    // The six coefficients of a map, a first.
    const double* map(std::int32_t map) const { return &m_coefficients[coefficientIndex(1, map)]; }

    // The weight of going from map `column` to map `row`.
    double weight(std::int32_t column, std::int32_t row) const
    {
        return m_weights[weightIndex(column, row)];
    }
    double& weight(std::int32_t column, std::int32_t row)
    {
        return m_weights[weightIndex(column, row)];
    }
    // The weights of one column, rows 1..N in order.
    const double* column(std::int32_t column) const { return &m_weights[weightIndex(column, 1)]; }

    // Changes the number of maps: the coefficients are kept as far as they
    // reach and new maps are zeros; every weight becomes 0. Same failures as
    // the constructor, and then nothing changes.
    void resize(std::int32_t mapCount);

private:
    std::size_t coefficientIndex(std::int32_t coefficient, std::int32_t map) const
    {
        return static_cast<std::size_t>(map - 1) * kCoefficientsPerMap +
               static_cast<std::size_t>(coefficient - 1);
    }
    std::size_t weightIndex(std::int32_t column, std::int32_t row) const
    {
        return static_cast<std::size_t>(column - 1) * static_cast<std::size_t>(m_mapCount) +
               static_cast<std::size_t>(row - 1);
    }

    std::int32_t m_mapCount = 0;
    std::vector<double> m_coefficients;
    std::vector<double> m_weights;
};

// The error for a number of maps above IfsOperators::kMaximumMapCount: it
// says that the count is too large and names the limit.
RuntimeError tooManyMapsError(std::int64_t mapCount);

// The map that follows currentMap for a uniform random number r in [0, 1):
// the first row j of column currentMap whose running sum of weights passes
// r; the last map when none does (a column of zeros, a column summing to r
// or less, or a current map outside 1..N).
inline std::int32_t drawNextMap(const IfsOperators& operators, std::int32_t currentMap, double r)
{
    const std::int32_t mapCount = operators.mapCount();
    if (currentMap >= 1 && currentMap <= mapCount) {
        const double* weights = operators.column(currentMap);
        double total = 0.0;
        for (std::int32_t j = 0; j < mapCount; ++j) {
            total += weights[j];
            if (total > r) {
                return j + 1;
            }
        }
    }
    return mapCount;
}

} // namespace morvane::vesk
