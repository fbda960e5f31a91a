/*
 * Generates repeatable pseudo-random whole numbers from one 64-bit state: either reseed sets it,
 * and each draw with a positive n advances it one step.
 */
#include "platform/core/Random.h"

#include <chrono>

namespace jk::core {

void ProgramRandom::reseed(std::uint64_t seed) {
    m_state = seed * 6364136223846793005ULL + 1442695040888963407ULL;
}

void ProgramRandom::reseedFromClock(std::uint64_t salt) {
    const auto now = std::chrono::steady_clock::now().time_since_epoch().count() ^
                     std::chrono::system_clock::now().time_since_epoch().count();
    // A salt of 0 leaves the clock value as it is.
    reseed(static_cast<std::uint64_t>(now) ^ (salt * 0x9E3779B97F4A7C15ULL));
}

std::int32_t ProgramRandom::random(std::int32_t n) {
    // Returns before the state moves, so such a call uses up no draw.
    if (n <= 0) return 0;
    // PCG-XSH-RR step, then a multiply-shift into 0..n-1.
    const std::uint64_t old = m_state;
    m_state = old * 6364136223846793005ULL + 1442695040888963407ULL;
    const auto xorshifted = static_cast<std::uint32_t>(((old >> 18U) ^ old) >> 27U);
    const auto rot = static_cast<std::uint32_t>(old >> 59U);
    const std::uint32_t r = (xorshifted >> rot) | (xorshifted << ((32U - rot) & 31U));
    // With n = 10, r = 0x80000000 gives 5; the largest r gives 9, never 10.
    return static_cast<std::int32_t>((static_cast<std::uint64_t>(r) * static_cast<std::uint32_t>(n)) >> 32U);
}

} // namespace jk::core
