/*
 * Tests LSystem's rule lookup and its pitch-class tables: replacements found and set by exact
 * symbol, set types made on first write, and table reads and writes that truncate indices and
 * values, clamp values into 32 bits, skip negative or non-numeric indices and grow on writes past
 * the end.
 */
#include "lsystem.h"

#include <cmath>
#include <gtest/gtest.h>
#include <limits>
#include <new>

using namespace morvane::brevok;

TEST(LSystem, ReplacementOfAWordWithoutRuleIsTheWordItself)
{
    LSystem lsystem;
    EXPECT_EQ(lsystem.replacement("a"), "a");
    lsystem.setReplacement("a", "b c");
    EXPECT_EQ(lsystem.replacement("a"), "b c");
    // Symbols match exactly, so a different case or a trailing blank finds no rule.
    EXPECT_EQ(lsystem.replacement("A"), "A");
    EXPECT_EQ(lsystem.replacement("a "), "a ");
}

TEST(LSystem, GetAndPutActOnTheFirstRuleOfASymbol)
{
    LSystem lsystem;
    // Reads and writes both stop at the first rule for a symbol, and a symbol with no rule gets
    // one appended.
    lsystem.rules = {{"a", "first"}, {"a", "second"}};
    EXPECT_EQ(lsystem.replacement("a"), "first");
    lsystem.setReplacement("a", "changed");
    EXPECT_EQ(lsystem.rules[0].replacement, "changed");
    EXPECT_EQ(lsystem.rules[1].replacement, "second");
    lsystem.setReplacement("b", "new");
    ASSERT_EQ(lsystem.rules.size(), 3u);
    EXPECT_EQ(lsystem.rules[2].symbol, "b");
}

TEST(LSystem, PitchClassOfAnUnknownSetTypeIsZero)
{
    LSystem lsystem;
    EXPECT_EQ(lsystem.pitchClassFraction("major", 0.25), 0.0);
}

TEST(LSystem, PutOfANewSetTypeAppendsTwelveEntries)
{
    LSystem lsystem;
    lsystem.setPitchClass("major", 3, 4);
    ASSERT_EQ(lsystem.setTypes.size(), 1u);
    EXPECT_EQ(lsystem.setTypes[0].table,
              (std::vector<std::int32_t>{0, 0, 0, 4, 0, 0, 0, 0, 0, 0, 0, 0}));
    // 0.25 of an octave is 3 semitones, so entry 3 is read: 4, returned as 4 twelfths; -0.25 reads
    // the same entry, negated.
    EXPECT_EQ(lsystem.pitchClassFraction("major", 0.25), 4 * OneTwelfth);
    EXPECT_EQ(lsystem.pitchClassFraction("major", -0.25), -4 * OneTwelfth);
}

TEST(PitchClassTransformation, GetTruncatesTheMagnitudeAndKeepsTheSign)
{
    CPitchClassTransformation setType;
    setType.table[0] = 5;
    setType.table[3] = 4;
    const struct
    {
        double x;
        double expected;
    } cases[] = {
        {3.9, 4.0},
        {-3.9, -4.0},
        {3.0, 4.0},
        {0.0, 5.0},
        {-0.0, 5.0},
        {-0.5, -5.0},
        // Outside the table, or no index at all: nothing to read.
        {12.0, 0.0},
        {-12.5, 0.0},
        {1e300, 0.0},
        {std::numeric_limits<double>::infinity(), 0.0},
        {std::numeric_limits<double>::quiet_NaN(), 0.0},
    };
    // Worked: -3.9 truncates to index 3, reads 4 and keeps its sign, giving -4; -0.0 counts as
    // positive, while -0.5 reads entry 0 and gives -5.
    for (const auto& [x, expected] : cases)
        EXPECT_EQ(setType.pitchClass(x), expected) << "x = " << x;
}

TEST(PitchClassTransformation, PutTruncatesAndGrowsTheTable)
{
    CPitchClassTransformation setType;
    // Index and value both truncate toward zero, so 2.9 writes 2 at entry 2.
    setType.setPitchClass(2.9, 2.9);
    setType.setPitchClass(1, -2.9);
    EXPECT_EQ(setType.table[2], 2);
    EXPECT_EQ(setType.table[1], -2);

    // Writing at 15 grows the 12 entries to 16 and fills entries 12 to 14 with zeros.
    setType.setPitchClass(15, 7);
    ASSERT_EQ(setType.table.size(), 16u);
    EXPECT_EQ(setType.table[12], 0);
    EXPECT_EQ(setType.table[14], 0);
    EXPECT_EQ(setType.table[15], 7);
}

TEST(PitchClassTransformation, PutAtANegativeIndexChangesNothing)
{
    CPitchClassTransformation setType;
    const std::vector<std::int32_t> before = setType.table;
    for (const double index : {-1.0, -1.5, std::numeric_limits<double>::quiet_NaN(),
                               -std::numeric_limits<double>::infinity()})
        setType.setPitchClass(index, 1);
    EXPECT_EQ(setType.table, before);
}

TEST(PitchClassTransformation, ValuesAreClampedIntoThirtyTwoBits)
{
    const struct
    {
        double value;
        std::int32_t expected;
    } cases[] = {
        {1e20, std::numeric_limits<std::int32_t>::max()},
        {-1e20, std::numeric_limits<std::int32_t>::min()},
        {std::numeric_limits<double>::quiet_NaN(), 0},
        {-std::numeric_limits<double>::infinity(), std::numeric_limits<std::int32_t>::min()},
        {2147483647.9, 2147483647},
        {-2147483648.9, -2147483647 - 1},
    };
    // Out-of-range values clamp to the int32 ends, NaN gives 0, and others truncate toward zero.
    for (const auto& [value, expected] : cases)
        EXPECT_EQ(truncateToInt32(value), expected) << value;
}

TEST(PitchClassTransformation, ATableTooLargeToHoldFailsAsAnAllocationFailure)
{
    CPitchClassTransformation setType;
    // Index 2147483646 would need 2147483647 entries; it and the larger indices must throw
    // std::bad_alloc and leave the 12 entries as they were.
    for (const double index : {2147483646.0, 1e300, std::numeric_limits<double>::infinity()})
        EXPECT_THROW(setType.setPitchClass(index, 1), std::bad_alloc) << index;
    EXPECT_EQ(setType.table.size(), 12u);
}
