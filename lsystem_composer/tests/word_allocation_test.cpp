// Interpreting words into the score server's score allocates nothing per
// word. The test counts the calls of operator new, which it replaces for its
// own program.

#include "brevokic.h"
#include "score.h"

#include <atomic>
#include <cstdlib>
#include <gtest/gtest.h>
#include <new>
#include <string>
#include <vector>

namespace {

std::atomic<bool> counting{false};
std::atomic<long> allocations{0};

} // namespace

void* operator new(std::size_t size)
{
    if (counting)
        ++allocations;
    if (void* block = std::malloc(size == 0 ? 1 : size))
        return block;
    throw std::bad_alloc();
}

void operator delete(void* block) noexcept
{
    std::free(block);
}

void operator delete(void* block, std::size_t) noexcept
{
    std::free(block);
}

using namespace morvane;
using namespace morvane::brevok;

TEST(WordAllocation, NoteWordsTurtleWordsAndTheStackAllocateNothingPerWord)
{
    auto* score = new palvero::CScore;
    const auto document = automation::Ref<CBrevokic>::share(
        new CBrevokic(automation::Ref<automation::Dispatch>::share(score)));
    document->setPitchClassTransformation("a set type with a long name", 0.25, 4);
    // Moves, turns, steps, notes, a set type whose name no string can hold
    // in itself, and saved turtles three deep.
    const std::vector<std::string> phrase = {
        "n",        "+s0.25", "[", "mSa set type with a long name",
        "+o0.0833", "n",      "[", "is0.125",
        "[",        "+m1",    "n", "]",
        "]",        "*d1.01", "n", "]",
        "mS",       "+p0.1",  "n", "-s0.1"};
    const auto interpretRounds = [&](int rounds) {
        std::vector<std::string> words;
        for (int round = 0; round < rounds; ++round)
            words.insert(words.end(), phrase.begin(), phrase.end());
        counting = true;
        for (std::string& word : words)
            document->interpret(std::move(word));
        counting = false;
    };
    // The first round grows the stack and the score's notes to their size.
    interpretRounds(1);
    allocations = 0;
    interpretRounds(5000);
    EXPECT_EQ(allocations, 0);
    EXPECT_EQ(score->noteCount(), 5001 * 5);
}
