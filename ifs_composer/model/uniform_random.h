// A fast uniform random generator on [0, 1) that can be seeded, so that a
// run can be repeated (xoshiro256+, its state filled by splitmix64).
#pragma once

#include <array>
#include <cstdint>

namespace morvane::vesk {

class UniformRandom
{
public:
    explicit UniformRandom(std::uint64_t seed = 0) { reseed(seed); }

    void reseed(std::uint64_t seed);

    // The next number, a multiple of 2^-53 in [0, 1).
    double next()
    {
        const std::uint64_t result = m_state[0] + m_state[3];
        const std::uint64_t shifted = m_state[1] << 17;
        m_state[2] ^= m_state[0];
        m_state[3] ^= m_state[1];
        m_state[1] ^= m_state[2];
        m_state[0] ^= m_state[3];
        m_state[2] ^= shifted;
        m_state[3] = rotateLeft(m_state[3], 45);
        return static_cast<double>(result >> 11) * 0x1.0p-53;
    }

private:
    static std::uint64_t rotateLeft(std::uint64_t value, int bits)
    {
        return (value << bits) | (value >> (64 - bits));
    }

    std::array<std::uint64_t, 4> m_state{};
};

// A seed that differs from run to run, taken from the clocks.
std::uint64_t clockSeed();

} // namespace morvane::vesk
