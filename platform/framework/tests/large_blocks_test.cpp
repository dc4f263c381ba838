/*
 * Tests GrowableBlock on both sides of its MappedThreshold by filling each resized range with an
 * offset-dependent pattern. After every resize it checks that the prefix the old and new sizes
 * share still holds that pattern. Failed growth must throw bad_alloc and leave the bytes as they
 * were, and moves must carry the storage over and leave the source empty.
 */
#include "framework/large_blocks.h"

#include <cstdint>
#include <cstring>
#include <gtest/gtest.h>
#include <new>
#include <vector>

using morvane::framework::GrowableBlock;

namespace {

constexpr std::size_t Threshold = GrowableBlock::MappedThreshold;

std::uint8_t patternAt(std::size_t offset)
{
    // 131 is odd, so 256 consecutive offsets all get different bytes; the offset / 4099 term
    // shifts that cycle, so long blocks do not repeat every 256 bytes.
    return static_cast<std::uint8_t>(offset * 131 + offset / 4099);
}

void fill(GrowableBlock& block, std::size_t from, std::size_t to)
{
    auto* bytes = static_cast<std::uint8_t*>(block.data());
    for (std::size_t i = from; i < to; ++i)
        bytes[i] = patternAt(i);
}

// The first `count` bytes still hold the pattern; the first wrong offset, or `count`.
std::size_t intactPrefix(const GrowableBlock& block, std::size_t count)
{
    const auto* bytes = static_cast<const std::uint8_t*>(block.data());
    for (std::size_t i = 0; i < count; ++i)
        if (bytes[i] != patternAt(i))
            return i;
    return count;
}

} // namespace

// Growing from the C library's blocks into mapped ones and back down keeps
// the bytes both sizes share.
TEST(GrowableBlock, KeepsItsBytesThroughEveryGrowthAndShrink)
{
    // The sizes cross the threshold in both directions and shrink from large into small, so every
    // change between the two kinds of storage is exercised.
    const std::size_t sizes[] = {100,
                                 5000,
                                 Threshold - 1,
                                 Threshold + 1,
                                 3 * Threshold,
                                 7 * Threshold,
                                 2 * Threshold,
                                 Threshold - 4096,
                                 10,
                                 Threshold * 4};
    GrowableBlock block;
    std::size_t filled = 0;
    for (const std::size_t size : sizes) {
        block.resize(size);
        ASSERT_GE(block.size(), size);
        // Only bytes below both sizes must survive: growing from 100 to 5000 checks 100 bytes, and
        // shrinking from 7 * Threshold to 2 * Threshold checks 2 * Threshold.
        const std::size_t kept = std::min(filled, size);
        ASSERT_EQ(intactPrefix(block, kept), kept) << "after resizing to " << size;
        // Only the new tail is filled, so the older bytes keep being checked at every step.
        fill(block, kept, size);
        filled = size;
    }
    block.resize(0);
    EXPECT_EQ(block.data(), nullptr);
    EXPECT_EQ(block.size(), 0u);
}

TEST(GrowableBlock, ASizeThatCannotBeHeldLeavesTheBlockAsItWas)
{
    for (const std::size_t start : {std::size_t{64}, 3 * Threshold}) {
        GrowableBlock block;
        block.resize(start);
        fill(block, 0, start);
        // Neither request can be met; size and contents must stay as they were, for both a small
        // and a mapped start.
        EXPECT_THROW(block.resize(SIZE_MAX - 1), std::bad_alloc);
        EXPECT_THROW(block.resize(SIZE_MAX / 2), std::bad_alloc);
        ASSERT_GE(block.size(), start);
        EXPECT_EQ(intactPrefix(block, start), start);
    }
}

TEST(GrowableBlock, MovingHandsTheBytesOver)
{
    GrowableBlock block;
    block.resize(3 * Threshold);
    fill(block, 0, 3 * Threshold);
    GrowableBlock moved(std::move(block));
    EXPECT_EQ(block.data(), nullptr);
    EXPECT_EQ(intactPrefix(moved, 3 * Threshold), 3 * Threshold);
    GrowableBlock small;
    small.resize(10);
    // Move-assigning over a small block replaces its bytes with the mapped ones.
    small = std::move(moved);
    EXPECT_EQ(intactPrefix(small, 3 * Threshold), 3 * Threshold);
}
