#pragma once
// The program's one source of random numbers, passed to whatever draws from it,
// so that tests can script the exact draws.

#include <cstdint>

namespace jk::core {

class RandomSource {
public:
    virtual ~RandomSource() = default;
    /// Random(n): a whole number drawn uniformly from 0..n-1; 0 when n is 0 or negative.
    virtual std::int32_t random(std::int32_t n) = 0;
};

/// The program's generator: a 64-bit permuted congruential generator.
class ProgramRandom final : public RandomSource {
public:
    explicit ProgramRandom(std::uint64_t seed = 0) { reseed(seed); }
    void reseed(std::uint64_t seed);
    /// Seeds from the clock, as the saver window does once at start-up; a salt tells apart
    /// generators seeded in the same instant (one scene's from another's).
    void reseedFromClock(std::uint64_t salt = 0);
    std::int32_t random(std::int32_t n) override;

private:
    std::uint64_t m_state = 0;
};

} // namespace jk::core
