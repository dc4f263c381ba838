/*
 * Fills the generator's four state words from one seed and takes a seed from the clocks. Equal
 * seeds always give equal states, so a seeded run repeats exactly.
 */
#include "ifs_composer/model/uniform_random.h"

#include <chrono>

namespace morvane::vesk {

void UniformRandom::reseed(std::uint64_t seed)
{
    // The seed advances by the same fixed step before each word, so the four words are mixed from
    // four different inputs.
    for (std::uint64_t& word : m_state) {
        seed += 0x9E3779B97F4A7C15ULL;
        std::uint64_t mixed = seed;
        mixed = (mixed ^ (mixed >> 30)) * 0xBF58476D1CE4E5B9ULL;
        mixed = (mixed ^ (mixed >> 27)) * 0x94D049BB133111EBULL;
        word = mixed ^ (mixed >> 31);
    }
}

std::uint64_t clockSeed()
{
    const auto wall = std::chrono::system_clock::now().time_since_epoch().count();
    const auto steady = std::chrono::steady_clock::now().time_since_epoch().count();
    return static_cast<std::uint64_t>(wall) ^ (static_cast<std::uint64_t>(steady) << 21);
}

} // namespace morvane::vesk
