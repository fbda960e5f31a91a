#pragma once
// The actors' numbers are 16-bit signed, as they always were; sums keep their low
// 16 bits with the wrap written out, so that no overflow is ever undefined.

#include <cstdint>

namespace jk::scene {

/// The low 16 bits of a value, taken as signed.
constexpr std::int16_t wrap16(std::int32_t value) { return static_cast<std::int16_t>(value); }
constexpr std::int16_t add16(std::int32_t a, std::int32_t b) { return wrap16(a + b); }
constexpr std::int16_t sub16(std::int32_t a, std::int32_t b) { return wrap16(a - b); }
constexpr std::int16_t neg16(std::int32_t a) { return wrap16(-a); }
constexpr std::int16_t abs16(std::int32_t a) { return wrap16(a < 0 ? -a : a); }

} // namespace jk::scene
