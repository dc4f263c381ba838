/*
 * Pins ClassVesk, a model of an iterated function system. It holds a table of maps with six
 * coefficients each and a table of Markov weights that picks which map follows which. A run first
 * finds the box of the visited points and then counts each new point into the sound's grid.
 * preIterate must come before iterate, because the box it finds sets how points fall into cells.
 * Random draws come from a seed source, so fixed seeds make runs repeat, and names for the sound,
 * analysis data, orchestra and score are derived from the model's file name.
 */
#include "ifs_composer/model/class_vesk.h"
#include "ifs_composer/model/runtime_error.h"
#include "vesk_test_support.h"

#include <array>
#include <cmath>
#include <limits>

namespace morvane::vesk {
namespace {

using test_support::RecordedUiTest;

ClassVesk::SeedSource fixedSeed(std::uint64_t seed)
{
    // Every call returns the same seed, so a model built with it draws the same maps in every run.
    return [seed] { return seed; };
}

void setMap(ClassVesk& vesk, std::int32_t map, const std::array<double, 6>& coefficients)
{
    for (std::int32_t column = 1; column <= 6; ++column) {
        // Columns 1 to 6 of the map's row take the coefficients in order. As the cases below show,
        // columns 1 and 4 scale x and y, and columns 5 and 6 add to them.
        vesk.setHutchinson(column, map, coefficients[static_cast<std::size_t>(column - 1)]);
    }
}

// Two maps that always alternate: from map 1 the draw goes to map 2 and back.
void alternateMaps(ClassVesk& vesk)
{
    // With only these two weights set, each map can be followed only by the other.
    vesk.setMarkov(1, 2, 1.0);
    vesk.setMarkov(2, 1, 1.0);
}

class ClassVeskTest : public RecordedUiTest
{
};

TEST_F(ClassVeskTest, ANewModelHoldsTwoMapsOfZerosAndTheDefaults)
{
    ClassVesk vesk;
    EXPECT_EQ(vesk.hutchinsonCount(), 2);
    for (std::int32_t row = 1; row <= 2; ++row) {
        for (std::int32_t column = 1; column <= 6; ++column) {
            EXPECT_EQ(vesk.hutchinson(column, row), 0.0);
        }
        EXPECT_EQ(vesk.markov(1, row), 0.0);
        EXPECT_EQ(vesk.markov(2, row), 0.0);
    }
    EXPECT_EQ(vesk.iterationDuration(), 1.0 / 24.0);
    EXPECT_EQ(vesk.iterationControl(), 0);
    EXPECT_EQ(vesk.xMinimum(), 0.0);
    EXPECT_EQ(vesk.yRange(), 0.0);
    EXPECT_EQ(vesk.filename(), "");
    EXPECT_EQ(vesk.soundFilename(), "");
    EXPECT_EQ(vesk.sound().timeStepCount(), 2048);
}

TEST_F(ClassVeskTest, HutchinsonSubscriptsOutsideTheTableAreIgnoredOrGrowIt)
{
    ClassVesk vesk;
    vesk.setHutchinsonCount(3);
    setMap(vesk, 1, {1, 2, 3, 4, 5, 6});
    setMap(vesk, 3, {7, 8, 9, 10, 11, 12});
    vesk.setMarkov(1, 1, 0.5);

    // Column 7, row 0 and column 0 lie outside the table and are ignored, which leaves the count
    // at 3 and the Markov weight as it was.
    vesk.setHutchinson(7, 1, 5);
    vesk.setHutchinson(1, 0, 5);
    vesk.setHutchinson(0, 1, 5);
    EXPECT_EQ(vesk.hutchinsonCount(), 3);
    EXPECT_EQ(vesk.hutchinson(7, 1), 0.0);
    EXPECT_EQ(vesk.hutchinson(1, 0), 0.0);
    EXPECT_EQ(vesk.hutchinson(1, 4), 0.0);
    EXPECT_EQ(vesk.markov(1, 1), 0.5);

    // Writing to map 5 grows the table to 5 maps. Maps 1 and 3 keep their coefficients, the new
    // map 4 is all zeros, and every Markov weight is cleared.
    vesk.setHutchinson(2, 5, 1);
    EXPECT_EQ(vesk.hutchinsonCount(), 5);
    EXPECT_EQ(vesk.hutchinson(6, 1), 6.0);
    EXPECT_EQ(vesk.hutchinson(1, 3), 7.0);
    for (std::int32_t column = 1; column <= 6; ++column) {
        EXPECT_EQ(vesk.hutchinson(column, 4), 0.0);
        EXPECT_EQ(vesk.hutchinson(column, 5), column == 2 ? 1.0 : 0.0);
    }
    EXPECT_EQ(vesk.markov(1, 1), 0.0);
}

TEST_F(ClassVeskTest, SettingTheCountKeepsCoefficientsAndClearsEveryWeight)
{
    ClassVesk vesk;
    setMap(vesk, 2, {1, 2, 3, 4, 5, 6});
    vesk.setMarkov(2, 2, 1.0);

    // Setting the count the table already has still clears the weights, but keeps the
    // coefficients.
    vesk.setHutchinsonCount(2);
    EXPECT_EQ(vesk.markov(2, 2), 0.0);
    EXPECT_EQ(vesk.hutchinson(4, 2), 4.0);

    // Shrinking to one map drops map 2's coefficients, so growing back gives zeros.
    vesk.setHutchinsonCount(1);
    EXPECT_EQ(vesk.hutchinson(4, 2), 0.0);
    vesk.setHutchinsonCount(2);
    EXPECT_EQ(vesk.hutchinson(4, 2), 0.0);

    // Deleting the last map, or a negative count, leaves the model as it is.
    vesk.setHutchinsonCount(1);
    vesk.setMarkov(1, 1, 0.75);
    vesk.setHutchinsonCount(0);
    vesk.setHutchinsonCount(-3);
    EXPECT_EQ(vesk.hutchinsonCount(), 1);
    EXPECT_EQ(vesk.markov(1, 1), 0.75);

    try {
        // A count above 4096 throws with the limit in its message. A row far beyond the limit in
        // setHutchinson also throws instead of growing the table, and neither call changes the
        // model.
        vesk.setHutchinsonCount(1'000'000);
        ADD_FAILURE() << "an absurd count was accepted";
    } catch (const RuntimeError& error) {
        EXPECT_EQ(error.description(),
                  "The number of maps, 1000000, is too large: at most 4096 maps are allowed.");
    }
    EXPECT_THROW(vesk.setHutchinson(1, 2'000'000'000, 1.0), RuntimeError);
    EXPECT_EQ(vesk.hutchinsonCount(), 1);
    EXPECT_EQ(vesk.markov(1, 1), 0.75);
}

TEST_F(ClassVeskTest, MarkovSubscriptsOutsideTheTableReadZeroAndWriteNothing)
{
    ClassVesk vesk;
    // With two maps, column 3 and row 0 lie outside: writes to them do nothing and reads give 0.
    vesk.setMarkov(3, 1, 3.0);
    vesk.setMarkov(1, 0, 3.0);
    EXPECT_EQ(vesk.markov(0, 1), 0.0);
    EXPECT_EQ(vesk.markov(3, 1), 0.0);
    for (std::int32_t row = 1; row <= 2; ++row) {
        EXPECT_EQ(vesk.markov(1, row) + vesk.markov(2, row), 0.0);
    }
}

TEST_F(ClassVeskTest, NormalisingScalesEachRowToOneAndLeavesZeroRows)
{
    ClassVesk vesk;
    vesk.setHutchinsonCount(3);
    vesk.setMarkov(1, 1, 1.0);
    vesk.setMarkov(2, 1, 3.0);
    vesk.setMarkov(3, 1, 4.0);
    vesk.setMarkov(2, 3, 2.0);
    // Row 1 sums to 8 and becomes 1/8, 3/8 and 4/8. The all-zero row 2 is left as it is, and row
    // 3's single 2 becomes 1.
    EXPECT_EQ(vesk.markovNormalize(), 0);

    EXPECT_DOUBLE_EQ(vesk.markov(1, 1), 0.125);
    EXPECT_DOUBLE_EQ(vesk.markov(2, 1), 0.375);
    EXPECT_DOUBLE_EQ(vesk.markov(3, 1), 0.5);
    EXPECT_EQ(vesk.markov(1, 2) + vesk.markov(2, 2) + vesk.markov(3, 2), 0.0);
    EXPECT_EQ(vesk.markov(2, 3), 1.0);

    ClassVesk ones;
    ones.setHutchinsonCount(4);
    for (std::int32_t row = 1; row <= 4; ++row) {
        for (std::int32_t column = 1; column <= 4; ++column) {
            ones.setMarkov(column, row, 1.0);
        }
    }
    ones.markovNormalize();
    for (std::int32_t column = 1; column <= 4; ++column) {
        EXPECT_EQ(ones.markov(column, 2), 0.25);
    }
}

TEST(DrawNextMap, TakesTheFirstRowWhoseRunningSumPassesTheRandomNumber)
{
    IfsOperators uniform(4);
    IfsOperators oneRow(4);
    IfsOperators unbalanced(2);
    for (std::int32_t column = 1; column <= 4; ++column) {
        for (std::int32_t row = 1; row <= 4; ++row) {
            // Here weight(column, row) has the current map as its column. drawNextMap adds that
            // column's weights down rows 1, 2 and so on, and takes the first row whose running sum
            // is greater than r, or else the last map.
            uniform.weight(column, row) = 0.25;
        }
        // Row 2 of all ones, normalised.
        oneRow.weight(column, 2) = 0.25;
    }
    unbalanced.weight(1, 1) = 0.2;
    unbalanced.weight(1, 2) = 0.2;
    // From map 1 the running sums are 0.2 then 0.4; from map 2 they are 0.7 then 0.7.
    unbalanced.weight(2, 1) = 0.7;

    const struct
    {
        const IfsOperators* operators;
        std::int32_t current;
        double r;
        std::int32_t next;
    } cases[] = {
        {&uniform, 1, 0.0, 1},    {&uniform, 1, 0.1, 1},    {&uniform, 3, 0.25, 2},
        {&uniform, 2, 0.6, 3},    {&uniform, 4, 0.99, 4},   {&oneRow, 1, 0.2, 2},
        {&oneRow, 3, 0.25, 4},    {&oneRow, 4, 0.9, 4},     {&unbalanced, 1, 0.1, 1},
        {&unbalanced, 1, 0.3, 2}, {&unbalanced, 1, 0.5, 2}, {&unbalanced, 2, 0.69, 1},
        {&unbalanced, 2, 0.7, 2}, {&unbalanced, 0, 0.0, 2}, {&unbalanced, 3, 0.0, 2},
    };
    // Worked cases: uniform from map 3 at r = 0.25 first exceeds 0.25 at row 2, with sum 0.5.
    // oneRow from map 3 at r = 0.25 never exceeds 0.25 and falls to map 4. unbalanced from map 1
    // at r = 0.5 reaches only 0.4 and falls to map 2. Current maps 0 and 3 have no column, so they
    // also fall to the last map.
    for (const auto& c : cases) {
        EXPECT_EQ(drawNextMap(*c.operators, c.current, c.r), c.next)
            << "from map " << c.current << " at r = " << c.r;
    }
    EXPECT_EQ(drawNextMap(IfsOperators(3), 1, 0.0), 3) << "zero weights give the last map";
}

TEST(UniformRandom, ASeedRepeatsItsSequenceInsideTheUnitInterval)
{
    UniformRandom first(7);
    UniformRandom second(7);
    UniformRandom other(8);
    bool differs = false;
    double sum = 0.0;
    constexpr int kDraws = 100000;
    for (int i = 0; i < kDraws; ++i) {
        const double value = first.next();
        EXPECT_EQ(value, second.next());
        // Seed 8 must differ on at least one draw, and the 100000 draws must average within 0.01
        // of 0.5.
        differs = differs || value != other.next();
        ASSERT_GE(value, 0.0);
        ASSERT_LT(value, 1.0);
        sum += value;
    }
    EXPECT_TRUE(differs);
    EXPECT_NEAR(sum / kDraws, 0.5, 0.01);
}

TEST_F(ClassVeskTest, PreIterateFindsTheBoxOfTheVisitedPoints)
{
    ClassVesk vesk(fixedSeed(1));
    // x' = x/2 + 1/2, y' = y/2 and x' = x/2, y' = y/2 + 1/2, taken in turns
    // from map 2: (0, 0.5), (0.5, 0.25), (0.25, 0.625), (0.625, 0.3125), ...
    // closing in on the cycle (1/3, 2/3), (2/3, 1/3).
    setMap(vesk, 1, {0.5, 0, 0, 0.5, 0.5, 0});
    setMap(vesk, 2, {0.5, 0, 0, 0.5, 0, 0.5});
    alternateMaps(vesk);
    std::vector<std::string> statusTexts;
    vesk.setStatusDisplay([&](const std::string& text) { statusTexts.push_back(text); });
    vesk.sound().setAmplitude(1, 1, 9.0);

    EXPECT_EQ(vesk.preIterate(), 0);

    EXPECT_EQ(statusTexts, std::vector<std::string>{"Finding size"});
    // preIterate clears the grid, so the 9 set before is gone.
    EXPECT_EQ(vesk.sound().amplitude(1, 1), 0.0);
    // xMinimum 0 is the first point's x and yMinimum 0.25 is the second point's y; both maxima
    // approach the cycle's 2/3 from below.
    EXPECT_EQ(vesk.xMinimum(), 0.0);
    EXPECT_EQ(vesk.yMinimum(), 0.25);
    EXPECT_NEAR(vesk.xMaximum(), 2.0 / 3.0, 1e-15);
    EXPECT_NEAR(vesk.yMaximum(), 2.0 / 3.0, 1e-15);
    EXPECT_EQ(vesk.xRange(), vesk.xMaximum() - vesk.xMinimum());
    EXPECT_EQ(vesk.yRange(), vesk.yMaximum() - vesk.yMinimum());
    // 100000 steps, an even number, end on map 1.
    EXPECT_EQ(vesk.currentMap(), 1);
    EXPECT_TRUE(messages().empty());
}

class IterationInKnownBox : public ClassVeskTest
{
protected:
    // The box [1, 5] by [1, 3] from two constant maps; afterwards map 1
    // jumps to (2.25, 1.75) and map 2 to (2.75, 2.25), still in turns. On
    // an 8 by 4 grid the cell subscripts are 2·(x - 1) and 2·(y - 1).
    void SetUp() override
    {
        // Constant maps send every point to (1, 3) or (5, 1), so preIterate's box is exactly [1,
        // 5] by [1, 3].
        setMap(m_vesk, 1, {0, 0, 0, 0, 1, 3});
        setMap(m_vesk, 2, {0, 0, 0, 0, 5, 1});
        alternateMaps(m_vesk);
        m_vesk.sound().setStepCounts(8, 4);
        ASSERT_EQ(m_vesk.preIterate(), 0);
        ASSERT_EQ(m_vesk.xMinimum(), 1.0);
        ASSERT_EQ(m_vesk.xRange(), 4.0);
        ASSERT_EQ(m_vesk.yMinimum(), 1.0);
        ASSERT_EQ(m_vesk.yRange(), 2.0);
        // The maps change after preIterate, so the box stays as found while iterate sends points
        // inside it.
        setMap(m_vesk, 1, {0, 0, 0, 0, 2.25, 1.75});
        setMap(m_vesk, 2, {0, 0, 0, 0, 2.75, 2.25});
        alternateMaps(m_vesk);
    }

    ClassVesk m_vesk{fixedSeed(3)};
};

TEST_F(IterationInKnownBox, StepsCountVisitsInCellsRoundedHalfToEven)
{
    double x = 0.0;
    double y = 0.0;
    std::int32_t a = -1;
    // (2.75, 2.25): subscripts 3.5 and 2.5 round to cell (4, 2);
    // (2.25, 1.75): subscripts 2.5 and 1.5 round to cell (2, 2).
    const struct
    {
        double x;
        double y;
        std::int32_t countBefore;
    } steps[] = {
        {2.75, 2.25, 0}, {2.25, 1.75, 0}, {2.75, 2.25, 1}, {2.25, 1.75, 1}, {2.75, 2.25, 2}};
    for (const auto& step : steps) {
        // Each call applies the next map, counts the new point in its cell, and leaves in a the
        // cell's count from before this visit.
        EXPECT_EQ(m_vesk.iterate(x, y, a), 0);
        EXPECT_EQ(x, step.x);
        EXPECT_EQ(y, step.y);
        EXPECT_EQ(a, step.countBefore);
    }
    // Map 2's point is visited three times and map 1's point twice. Cells (3, 2) and (4, 3), where
    // rounding half up would have put visits, stay empty.
    EXPECT_EQ(m_vesk.sound().amplitude(4, 2), 3.0);
    EXPECT_EQ(m_vesk.sound().amplitude(2, 2), 2.0);
    EXPECT_EQ(m_vesk.sound().amplitude(3, 2) + m_vesk.sound().amplitude(4, 3), 0.0);
}

TEST_F(IterationInKnownBox, PointsOnTheLowerEdgesOrOutsideTheBoxAreNotCounted)
{
    // With subscripts 2·(x - 1) and 2·(y - 1) rounded half to even, and cells 1 to 8 by 1 to 4: x
    // = 1.2 gives 0.4, cell 0, out; x = 5.2 gives 8.4, cell 8, in; x = 5.3 gives 8.6, cell 9, out;
    // (5, 3) is cell (8, 4), in; y = 3.3 gives 4.6, cell 5, out.
    const struct
    {
        double x;
        double y;
        bool counted;
    } points[] = {
        {1.0, 2.0, false},   {3.0, 1.0, false},    {1.2, 2.0, false}, {5.0, 3.0, true},
        {5.2, 2.0, true},    {5.3, 2.0, false},    {0.0, 2.0, false}, {3.0, 3.3, false},
        {1e300, 2.0, false}, {-1e300, 2.0, false},
    };
    for (const auto& point : points) {
        // Both maps send every point to the test point, so the first iterate counts it and the
        // second reads back 1 only if that visit was counted.
        setMap(m_vesk, 1, {0, 0, 0, 0, point.x, point.y});
        setMap(m_vesk, 2, {0, 0, 0, 0, point.x, point.y});
        m_vesk.sound().clear();
        double x = 0.0;
        double y = 0.0;
        std::int32_t a = 0;
        m_vesk.iterate(x, y, a);
        m_vesk.iterate(x, y, a);
        EXPECT_EQ(a, point.counted ? 1 : 0) << point.x << ", " << point.y;
    }
}

TEST_F(IterationInKnownBox, NonFinitePointsAndFullCellsNeverFail)
{
    double x = 0.0;
    double y = 0.0;
    std::int32_t a = -1;
    // Coefficients of 1e300 take the point to infinity within a few steps; iterate counts nothing
    // and a stays 0.
    setMap(m_vesk, 1, {1e300, 0, 0, 1e300, 1e300, 1e300});
    setMap(m_vesk, 2, {1e300, 0, 0, 1e300, 1e300, 1e300});
    for (int step = 0; step < 4; ++step) {
        m_vesk.iterate(x, y, a);
        EXPECT_EQ(a, 0);
    }
    EXPECT_FALSE(std::isfinite(x));

    // A float holds counts up to 2^24; the count stops growing there.
    constexpr double kLargestCount = 16777216.0;
    x = 0.0;
    y = 0.0;
    setMap(m_vesk, 1, {0, 0, 0, 0, 2.75, 2.25});
    setMap(m_vesk, 2, {0, 0, 0, 0, 2.75, 2.25});
    // In a float, 16777216 + 1 rounds back to 16777216, so the visit reports that count and the
    // cell keeps it.
    m_vesk.sound().setAmplitude(4, 2, kLargestCount);
    m_vesk.iterate(x, y, a);
    m_vesk.iterate(x, y, a);
    EXPECT_EQ(a, 16777216);
    EXPECT_EQ(m_vesk.sound().amplitude(4, 2), kLargestCount);
}

TEST_F(ClassVeskTest, ABoxWithoutExtentCountsNothing)
{
    ClassVesk vesk(fixedSeed(5));
    // A new model's maps are all zeros, so every point is (0, 0) and both ranges are 0.
    ASSERT_EQ(vesk.preIterate(), 0);
    EXPECT_EQ(vesk.xRange(), 0.0);
    EXPECT_EQ(vesk.yRange(), 0.0);
    double x = 0.0;
    double y = 0.0;
    std::int32_t a = 0;
    for (int step = 0; step < 100; ++step) {
        vesk.iterate(x, y, a);
        EXPECT_EQ(a, 0);
    }
    EXPECT_EQ(x, 0.0);
    EXPECT_EQ(y, 0.0);

    // A line: points spread in y only.
    setMap(vesk, 1, {0, 0, 0, 0.5, 1, 1});
    setMap(vesk, 2, {0, 0, 0, 0.5, 1, 0});
    alternateMaps(vesk);
    ASSERT_EQ(vesk.preIterate(), 0);
    EXPECT_EQ(vesk.xRange(), 0.0);
    EXPECT_GT(vesk.yRange(), 0.0);
    for (int step = 0; step < 100; ++step) {
        vesk.iterate(x, y, a);
        EXPECT_EQ(a, 0);
    }
}

TEST_F(ClassVeskTest, ASystemThatRunsOffToInfinityFailsPreIterateWithOverflow)
{
    ClassVesk vesk(fixedSeed(1));
    vesk.setHutchinsonCount(1);
    setMap(vesk, 1, {1e200, 0, 0, 1, 1, 0});

    // The points (1, 0) and (1e200 + 1, 0), where 1e200 + 1 is 1e200 as a double, stay finite. The
    // next step, near 1e400, does not, and preIterate returns 6 with the Overflow message.
    EXPECT_EQ(vesk.preIterate(), 6);
    EXPECT_EQ(messages(), std::vector<std::string>{
                              "Overflow\nThe points of the system grow beyond the range of "
                              "numbers: some of its maps do not draw the points together."});
    // (1, 0), then (1e200 + 1, 0): the bounds hold the points before the overflow.
    EXPECT_EQ(vesk.xMinimum(), 1.0);
    EXPECT_EQ(vesk.xMaximum(), 1e200);
    EXPECT_EQ(vesk.yMaximum(), 0.0);
}

TEST_F(ClassVeskTest, TheSeedMakesRandomRunsRepeatable)
{
    const auto run = [](std::uint64_t seed) {
        ClassVesk vesk(fixedSeed(seed));
        // The Sierpinski triangle, maps drawn uniformly.
        vesk.setHutchinsonCount(3);
        setMap(vesk, 1, {0.5, 0, 0, 0.5, 0, 0});
        setMap(vesk, 2, {0.5, 0, 0, 0.5, 0.5, 0});
        setMap(vesk, 3, {0.5, 0, 0, 0.5, 0.25, 0.5});
        for (std::int32_t column = 1; column <= 3; ++column) {
            for (std::int32_t row = 1; row <= 3; ++row) {
                vesk.setMarkov(column, row, 1.0);
            }
        }
        vesk.preIterate();
        // mapUses[0] stays unused, because maps are numbered from 1.
        std::array<int, 4> mapUses{};
        double x = 0.0;
        double y = 0.0;
        std::int32_t a = 0;
        for (int step = 0; step < 30000; ++step) {
            vesk.iterate(x, y, a);
            ++mapUses[static_cast<std::size_t>(vesk.currentMap())];
        }
        return std::make_pair(std::make_pair(x, y), mapUses);
    };
    const auto first = run(11);
    EXPECT_EQ(first, run(11));
    // Seed 12 must end at a different point after the same 30000 steps.
    EXPECT_NE(first.first, run(12).first);
    // Normalised to 1/3 each, the maps are drawn about equally often.
    for (std::size_t map = 1; map <= 3; ++map) {
        // If each draw picks each map with chance 1/3, the count's standard deviation is √(30000 ·
        // 1/3 · 2/3) ≈ 81.6, so 400 allows about 4.9 of them.
        EXPECT_NEAR(first.second[map], 10000, 400) << "map " << map;
    }
}

TEST_F(ClassVeskTest, InitialisingResetsTheOperatorsOnly)
{
    ClassVesk vesk;
    vesk.setFilename("songs/fern.vsk");
    vesk.sound().setStepCounts(16, 8);
    vesk.sound().setAmplitude(2, 3, 4.0);
    vesk.setHutchinsonCount(4);
    setMap(vesk, 3, {1, 1, 1, 1, 1, 1});
    vesk.setIterationDuration(0.5);
    vesk.setIterationControl(3);

    // classInitialize returns the maps to two of zeros and the iteration duration to 1/24. It
    // keeps the iteration control, the file name and the sound's grid.
    vesk.classInitialize();
    EXPECT_EQ(vesk.hutchinsonCount(), 2);
    EXPECT_EQ(vesk.hutchinson(1, 1), 0.0);
    EXPECT_EQ(vesk.iterationDuration(), 1.0 / 24.0);
    EXPECT_EQ(vesk.iterationControl(), 3);
    EXPECT_EQ(vesk.filename(), "songs/fern.vsk");
    EXPECT_EQ(vesk.sound().amplitude(2, 3), 4.0);
}

TEST_F(ClassVeskTest, FileNamesAreDerivedFromTheFirstDotOfTheLastComponent)
{
    const struct
    {
        const char* filename;
        const char* sound;
        const char* hetro;
        const char* orchestra;
        const char* score;
    } cases[] = {
        {"fern.vsk", "fern.wav", "fern.ads", "fern.orc", "fern.sco"},
        {"/data.old/fern.vsk", "/data.old/fern.wav", "/data.old/fern.ads", "/data.old/fern.orc",
         "/data.old/fern.sco"},
        {"a/b.c.d", "a/b.wav", "a/b.ads", "a/b.orc", "a/b.sco"},
        {"music/fern", "music/fern.wav", "music/fern.ads", "music/fern.orc", "music/fern.sco"},
        {"", "", "", "", ""},
    };
    // The stem ends at the first dot after the last slash, so dots in directory names are ignored
    // and "a/b.c.d" becomes "a/b". A name without a dot just gets the extension added, and an
    // empty name gives empty names.
    for (const auto& c : cases) {
        ClassVesk vesk;
        vesk.setFilename(c.filename);
        EXPECT_EQ(vesk.sound().filename(), c.filename);
        EXPECT_EQ(vesk.soundFilename(), c.sound);
        EXPECT_EQ(vesk.hetroFilename(), c.hetro);
        EXPECT_EQ(vesk.orchestraFilename(), c.orchestra);
        EXPECT_EQ(vesk.scoreFilename(), c.score);
        // setFilename passes the name on to the sound, and the sound's score name agrees with the
        // model's.
        EXPECT_EQ(vesk.sound().scoreFilename(), c.score);
    }
}

} // namespace
} // namespace morvane::vesk
