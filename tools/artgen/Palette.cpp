/*
 * Builds two fixed 256-colour tables and finds the index that stands for a colour in them. The
 * builder appends ramps and single colours in order, so an entry's index depends on what was added
 * before it. Each table is built on first use and then kept for the whole run. The lookups scan
 * from index 0 and settle on the lowest index that fits.
 */
#include "Palette.h"

#include <cstdlib>
#include <stdexcept>
#include <vector>

namespace artgen {
namespace {

// Fills palette entries with a ramp through key colours, evenly spaced.
class Builder {
public:
    // Needs at least two keys, since k.size() - 2 is unsigned. The clamp on a makes the last entry
    // hit the last key exactly: with 4 keys and 14 entries, i = 13 gives t = 3, a = 2 and u = 1.
    void ramp(std::initializer_list<Rgb> keys, int count) {
        std::vector<Rgb> k(keys);
        for (int i = 0; i < count; ++i) {
            double t = count == 1 ? 0.0 : double(i) / (count - 1) * (k.size() - 1);
            std::size_t a = std::min<std::size_t>(std::size_t(t), k.size() - 2);
            double u = t - double(a);
            auto mix = [&](std::uint8_t p, std::uint8_t q) {
                return std::uint8_t(p + (q - p) * u + 0.5);
            };
            add({mix(k[a].r, k[a + 1].r), mix(k[a].g, k[a + 1].g), mix(k[a].b, k[a + 1].b)});
        }
    }
    void add(Rgb c) {
        if (m_n >= 256)
            throw std::logic_error("palette overfull");
        m_c[std::size_t(m_n++)] = c;
    }
    // Pads with black so that the last colour lands on index 255; a table that already holds 256
    // entries makes add throw.
    std::array<Rgb, 256> finish(Rgb last) {
        while (m_n < 255)
            add({0, 0, 0});
        add(last);
        return m_c;
    }

private:
    std::array<Rgb, 256> m_c{};
    int m_n = 0;
};

// The ramps take 220 entries, the cube 27 and the single colours 4, which leaves 251..254 for
// black padding. Anything inserted earlier shifts the later indices.
Palette makeShared() {
    Builder b;
    b.ramp({{0, 0, 0}, {255, 255, 255}}, 32);                                        // greys 0..31
    b.ramp({{52, 44, 34}, {128, 116, 96}, {205, 196, 172}, {250, 247, 236}}, 24);   // bone
    b.ramp({{36, 0, 2}, {120, 6, 10}, {200, 22, 24}, {245, 70, 60}, {255, 190, 175}}, 28); // reds
    b.ramp({{70, 24, 0}, {200, 90, 8}, {255, 150, 30}, {255, 210, 140}}, 14);        // oranges
    b.ramp({{56, 46, 0}, {190, 160, 0}, {250, 220, 30}, {255, 250, 170}}, 20);       // yellows
    b.ramp({{0, 26, 4}, {18, 90, 20}, {50, 160, 40}, {120, 210, 70}, {200, 245, 150}}, 28); // greens
    b.ramp({{0, 4, 48}, {16, 50, 160}, {50, 120, 240}, {170, 210, 255}}, 20);        // blues
    b.ramp({{36, 20, 6}, {100, 60, 24}, {165, 110, 55}, {225, 180, 120}}, 16);       // browns
    b.ramp({{56, 56, 60}, {120, 120, 118}, {188, 186, 180}, {242, 240, 234}}, 24);  // stone greys
    b.ramp({{80, 66, 44}, {176, 150, 104}, {228, 206, 160}, {250, 240, 215}}, 14);  // beiges
    // A coarse cube for stray colours; it also holds the classic sixteen for the icon.
    for (int r : {0, 128, 255})
        for (int g : {0, 128, 255})
            for (int bl : {0, 128, 255})
                b.add({std::uint8_t(r), std::uint8_t(g), std::uint8_t(bl)});
    // The cube has no level 192, and toSixteen in Pointers.cpp looks this grey up with exact,
    // which throws if it is absent.
    b.add({192, 192, 192});
    b.add({110, 40, 130});
    b.add({180, 90, 200});
    b.add({0, 110, 110});
    return Palette(b.finish({255, 255, 255}));
}

// The ramps fill 254 entries, so there is room for just one more before the closing white.
Palette makeHeadstone() {
    Builder b;
    b.ramp({{0, 0, 0}, {255, 255, 255}}, 48);
    b.ramp({{40, 38, 34}, {110, 104, 96}, {178, 172, 160}, {226, 222, 210}, {250, 248, 240}}, 120); // warm stone
    b.ramp({{40, 44, 52}, {120, 126, 134}, {200, 204, 210}}, 36);                                 // cool stone
    b.ramp({{20, 40, 10}, {70, 100, 40}, {140, 160, 90}}, 30);                                    // moss
    b.ramp({{60, 40, 20}, {140, 100, 60}}, 20);                                                   // earth
    return Palette(b.finish({255, 255, 255}));
}

} // namespace

const Palette& Palette::shared() {
    // Pictures keep a bare pointer to their palette, so it has to outlive them; a static does.
    static const Palette p = makeShared();
    return p;
}

const Palette& Palette::headstone() {
    static const Palette p = makeHeadstone();
    return p;
}

std::uint8_t Palette::nearest(Rgb c) const {
    std::uint32_t key = std::uint32_t(c.r) << 16 | std::uint32_t(c.g) << 8 | c.b;
    if (auto it = m_cache.find(key); it != m_cache.end())
        return it->second;
    int best = 0;
    long bestD = -1;
    for (int i = 0; i < 256; ++i) {
        const Rgb& p = m_colours[std::size_t(i)];
        long dr = long(c.r) - p.r, dg = long(c.g) - p.g, db = long(c.b) - p.b;
        long d = 3 * dr * dr + 4 * dg * dg + 2 * db * db;
        // The strict comparison keeps the lowest index on a tie, so an exact colour gets the same
        // index here as from exact.
        if (bestD < 0 || d < bestD) {
            bestD = d;
            best = i;
        }
    }
    m_cache.emplace(key, std::uint8_t(best));
    return std::uint8_t(best);
}

// Both built tables hold black and white, so best is always set for them; ties go to the lower
// index.
std::uint8_t Palette::nearestGrey(std::uint8_t level) const {
    int best = -1, bestD = 0;
    for (int i = 0; i < 256; ++i) {
        const Rgb& p = m_colours[std::size_t(i)];
        if (p.r != p.g || p.g != p.b)
            continue;
        int d = std::abs(int(p.r) - int(level));
        if (best < 0 || d < bestD) {
            best = i;
            bestD = d;
        }
    }
    return std::uint8_t(best);
}

// White occurs more than once: in the shared table this returns 31, the end of the grey ramp, not
// 255. Compare indices only with ones obtained this way.
std::uint8_t Palette::exact(Rgb c) const {
    for (int i = 0; i < 256; ++i)
        if (m_colours[std::size_t(i)] == c)
            return std::uint8_t(i);
    throw std::logic_error("colour not in palette");
}

} // namespace artgen
