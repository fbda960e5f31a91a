#pragma once
// Fonts by logical description, found through fontconfig and rendered by FreeType.

#include "platform/core/Bitmap.h"

#include <memory>
#include <string>
#include <string_view>

namespace jk::core {

struct FontDescription {
    std::string face = "Arial";
    int height = 12;      ///< character-cell height in pixels
    int weight = 400;     ///< 400 normal, 700 bold
    int escapement = 0;   ///< baseline angle in tenths of a degree, counter-clockwise
    bool italic = false;
};

/// The character cell of a font: its height and the ascent above the baseline, in pixels.
struct FontMetrics {
    int cellHeight = 0;
    int ascent = 0;
};

/// Owns FreeType and the faces found so far. Finding "Arial" gives a metric-compatible
/// face where one is installed, any sans face otherwise; with no font at all, text
/// output draws nothing.
class FontLibrary {
public:
    FontLibrary();
    ~FontLibrary();
    FontLibrary(const FontLibrary&) = delete;
    FontLibrary& operator=(const FontLibrary&) = delete;

    /// Draws Latin-1 text into target with its reference point (top-left of the rotated
    /// text cell) at (x, y); with opaque set the text cell is filled with background first.
    void drawText(Bitmap& target, int x, int y, std::string_view text,
                  const FontDescription& font, Pixel color, bool opaque, Pixel background);
    /// The advance width of Latin-1 text along its unrotated baseline, in pixels.
    int textWidth(std::string_view text, const FontDescription& font);
    /// The cell of a font; zero when no font exists.
    FontMetrics metrics(const FontDescription& font);
    /// The file of the face that a description resolves to; empty when no font exists.
    std::string facePath(const FontDescription& font);

private:
    struct Impl;
    std::unique_ptr<Impl> m_impl;
};

} // namespace jk::core
