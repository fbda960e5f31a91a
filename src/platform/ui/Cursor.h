#pragma once
// A 32 × 32 monochrome pointer shape with its hot spot. Each dot is
// transparent, black, white or the inverse of the screen under it.

#include <array>
#include <cstdint>

namespace jk::core {
class Bitmap;
}

namespace jk::ui {

class Cursor {
public:
    static constexpr int kSize = 32;
    enum class Dot : std::uint8_t { Transparent, Black, White, Inverted };

    /// A wholly transparent shape with its hot spot at (0, 0).
    Cursor() = default;
    /// Builds a shape from a picture and its mask: where the mask is dark the
    /// picture's dot shows (dark = black, light = white); where the mask is light
    /// a light picture dot inverts the screen and a dark one leaves it. Only the
    /// top-left 32 × 32 pixels count; missing pixels are transparent. The hot spot
    /// is clamped into the shape.
    static Cursor fromPictures(const core::Bitmap& image, const core::Bitmap& mask, int hotX,
                               int hotY);

    Dot dot(int x, int y) const;
    void setDot(int x, int y, Dot value);
    int hotX() const { return m_hotX; }
    int hotY() const { return m_hotY; }

    friend bool operator==(const Cursor&, const Cursor&) = default;

private:
    std::array<Dot, kSize * kSize> m_dots{};
    int m_hotX = 0;
    int m_hotY = 0;
};

} // namespace jk::ui
