#pragma once
// A monochrome pointer shape with its hot spot: 32 × 32 dots as drawn, or a
// whole multiple of that for a screen with larger pixels. Each dot is
// transparent, black, white or the inverse of the screen under it.

#include <cstdint>
#include <vector>

namespace jk::core {
class Bitmap;
}

namespace jk::ui {

class Cursor {
public:
    static constexpr int kSize = 32;  ///< the size every shape is drawn at
    enum class Dot : std::uint8_t { Transparent, Black, White, Inverted };

    /// A wholly transparent kSize × kSize shape with its hot spot at (0, 0).
    Cursor() = default;
    /// Builds a shape from a picture and its mask: where the mask is dark the
    /// picture's dot shows (dark = black, light = white); where the mask is light
    /// a light picture dot inverts the screen and a dark one leaves it. Only the
    /// top-left 32 × 32 pixels count; missing pixels are transparent. The hot spot
    /// is clamped into the shape.
    static Cursor fromPictures(const core::Bitmap& image, const core::Bitmap& mask, int hotX,
                               int hotY);

    /// The shape with each dot shown as an s × s square and the hot spot moved with it
    /// (s below 2 gives the shape as it is).
    Cursor scaled(int s) const;

    /// Its width and height in dots: kSize, or kSize times the scale.
    int size() const { return m_size; }
    Dot dot(int x, int y) const;
    void setDot(int x, int y, Dot value);
    int hotX() const { return m_hotX; }
    int hotY() const { return m_hotY; }

    friend bool operator==(const Cursor&, const Cursor&) = default;

private:
    int m_size = kSize;
    std::vector<Dot> m_dots = std::vector<Dot>(static_cast<std::size_t>(kSize * kSize), Dot::Transparent);
    int m_hotX = 0;
    int m_hotY = 0;
};

} // namespace jk::ui
