/*
 * Runs the iterated function system and checks its 1-based parameter tables. preIterate empties
 * the sound's grid, normalises the weights, reseeds and records the box of a fixed number of steps
 * from the origin. iterate applies the map that nextTransformation draws and counts the point's
 * cell, with x scaled to time steps and y to pitch steps over that box. Before the first
 * preIterate both ranges are 0, so iterate counts nothing.
 */
#include "ifs_composer/model/class_vesk.h"

#include "ifs_composer/model/runtime_error.h"
#include "ifs_composer/model/runtime_numbers.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace morvane::vesk {

namespace {

// Starting extremes that the first point of findBounds replaces, as long as its coordinates lie
// within plus or minus 1e30.
constexpr double kBoundsStart = 1e30;

// The rounded cell subscript of a coordinate, NaN when the box has no extent
// on that axis (every point then lies on the box's lower edge, which no
// cell holds).
double cellSubscript(double value, double minimum, double range, std::int32_t steps)
{
    if (!(range > 0.0)) {
        return std::numeric_limits<double>::quiet_NaN();
    }
    // Example: a box from -1 to 1 (range 2) over 2048 steps puts x = 0 at subscript 1024 and x = 1
    // at 2048. x = -1 lands at 0, below the grid.
    return roundHalfEven((value - minimum) / range * steps);
}

} // namespace

ClassVesk::ClassVesk(SeedSource seedSource) : m_seedSource(std::move(seedSource))
{
    classInitialize();
}

std::int32_t ClassVesk::iterate(double& x, double& y, std::int32_t& a)
{
    nextTransformation();
    const double* map = m_operators.map(m_currentMap);
    // Both new coordinates are computed before either is stored, because nextY needs the old x.
    const double nextX = map[0] * x + map[1] * y + map[4];
    const double nextY = map[2] * x + map[3] * y + map[5];
    x = nextX;
    y = nextY;
    // No finiteness check here: a NaN subscript fails countVisit's bounds test and counts nothing.
    a = m_sound.countVisit(cellSubscript(x, m_xMinimum, m_xRange, m_sound.timeStepCount()),
                           cellSubscript(y, m_yMinimum, m_yRange, m_sound.pitchStepCount()));
    return 0;
}

std::int32_t ClassVesk::preIterate()
{
    return runReportingErrors([this] { findBounds(); });
}

void ClassVesk::findBounds()
{
    if (m_statusDisplay) {
        m_statusDisplay("Finding size");
    }
    // The grid is emptied first, so it is empty even when the search below fails with Overflow.
    m_sound.clear();
    markovNormalize();
    m_random.reseed(m_seedSource());
    m_xMaximum = -kBoundsStart;
    m_yMaximum = -kBoundsStart;
    m_xMinimum = kBoundsStart;
    m_yMinimum = kBoundsStart;
    m_currentMap = 1;
    double x = 0.0;
    double y = 0.0;
    for (std::int32_t step = 0; step < kSizeFindingSteps; ++step) {
        nextTransformation();
        const double* map = m_operators.map(m_currentMap);
        const double nextX = map[0] * x + map[1] * y + map[4];
        const double nextY = map[2] * x + map[3] * y + map[5];
        // Checked before the point is stored, so the box never takes an infinite or NaN
        // coordinate; runReportingErrors turns the throw into preIterate's reported error number.
        if (!std::isfinite(nextX) || !std::isfinite(nextY)) {
            throw RuntimeError(ErrorNumber::Overflow)
                .withDetail("The points of the system grow beyond the range of numbers: "
                            "some of its maps do not draw the points together.");
        }
        x = nextX;
        y = nextY;
        m_xMaximum = std::max(m_xMaximum, x);
        m_xMinimum = std::min(m_xMinimum, x);
        m_yMaximum = std::max(m_yMaximum, y);
        m_yMinimum = std::min(m_yMinimum, y);
    }
    // When every point shares one x (or y), the range here is zero, and cellSubscript then puts
    // every point outside the grid on that axis.
    m_xRange = m_xMaximum - m_xMinimum;
    m_yRange = m_yMaximum - m_yMinimum;
}

double ClassVesk::hutchinson(std::int32_t column, std::int32_t row) const
{
    if (column < 1 || column > IfsOperators::kCoefficientsPerMap || row < 1 ||
        row > m_operators.mapCount()) {
        return 0.0;
    }
    return m_operators.coefficient(column, row);
}

void ClassVesk::setHutchinson(std::int32_t column, std::int32_t row, double value)
{
    // Unlike hutchinson, this does not refuse a row past the last map: it grows the system to that
    // many maps.
    if (column < 1 || column > IfsOperators::kCoefficientsPerMap || row < 1) {
        return;
    }
    if (row > m_operators.mapCount()) {
        m_operators.resize(row);
    }
    m_operators.coefficient(column, row) = value;
}

void ClassVesk::setHutchinsonCount(std::int32_t count)
{
    if (count < 1) {
        return;
    }
    m_operators.resize(count);
}

double ClassVesk::markov(std::int32_t column, std::int32_t row) const
{
    const std::int32_t mapCount = m_operators.mapCount();
    if (column < 1 || column > mapCount || row < 1 || row > mapCount) {
        return 0.0;
    }
    return m_operators.weight(column, row);
}

void ClassVesk::setMarkov(std::int32_t column, std::int32_t row, double value)
{
    const std::int32_t mapCount = m_operators.mapCount();
    if (column < 1 || column > mapCount || row < 1 || row > mapCount) {
        return;
    }
    m_operators.weight(column, row) = value;
}

std::int32_t ClassVesk::markovNormalize()
{
    const std::int32_t mapCount = m_operators.mapCount();
    for (std::int32_t row = 1; row <= mapCount; ++row) {
        double sum = 0.0;
        for (std::int32_t column = 1; column <= mapCount; ++column) {
            sum += m_operators.weight(column, row);
        }
        // A row summing to 0 is multiplied by 1 and kept. Example: weights 1 and 3 sum to 4 and
        // become 0.25 and 0.75.
        const double factor = sum == 0.0 ? 1.0 : 1.0 / sum;
        for (std::int32_t column = 1; column <= mapCount; ++column) {
            m_operators.weight(column, row) *= factor;
        }
    }
    return 0;
}

void ClassVesk::classInitialize()
{
    m_operators = IfsOperators(2);
    m_iterationDuration = kDefaultIterationDuration;
}

void ClassVesk::setFilename(std::string filename)
{
    m_sound.setFilename(filename);
    m_filename = std::move(filename);
}

} // namespace morvane::vesk
