#pragma once
// The colour tables the pictures are quantised to: one shared 256-entry
// palette for every picture but the rounded headstone, which has its own.

#include <array>
#include <cstdint>
#include <unordered_map>

namespace artgen {

struct Rgb {
    std::uint8_t r = 0, g = 0, b = 0;
    bool operator==(const Rgb&) const = default;
};

class Palette {
public:
    /// The palette shared by the sprites, props, tiles, buttons, icon and cursors.
    static const Palette& shared();
    /// The palette of the rounded headstone and its mask: stone, moss and greys.
    static const Palette& headstone();

    const std::array<Rgb, 256>& colours() const { return m_colours; }
    /// The index of the nearest colour (weighted RGB distance); exact colours map to themselves.
    std::uint8_t nearest(Rgb c) const;
    /// The index of the nearest pure grey (red = green = blue).
    std::uint8_t nearestGrey(std::uint8_t level) const;
    /// The index of an exact colour, which must be in the palette.
    std::uint8_t exact(Rgb c) const;

    explicit Palette(const std::array<Rgb, 256>& colours) : m_colours(colours) {}

private:
    std::array<Rgb, 256> m_colours;
    mutable std::unordered_map<std::uint32_t, std::uint8_t> m_cache;
};

} // namespace artgen
