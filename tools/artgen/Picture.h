#pragma once
// Palette pictures, the Cairo canvases they are drawn on, and the turning of
// a drawing into a view (colours on black) and a mask (black shape on white).

#include "Palette.h"

#include <cairo.h>

#include <cstdint>
#include <string>
#include <vector>

namespace artgen {

struct Picture {
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> pixels; ///< palette indices, row by row
    const Palette* palette = nullptr;

    Picture() = default;
    Picture(int w, int h, const Palette& p, std::uint8_t fill = 0)
        : width(w), height(h), pixels(std::size_t(w) * std::size_t(h), fill), palette(&p) {}
    std::uint8_t& at(int x, int y) { return pixels[std::size_t(y) * std::size_t(width) + std::size_t(x)]; }
    std::uint8_t at(int x, int y) const { return pixels[std::size_t(y) * std::size_t(width) + std::size_t(x)]; }
    Rgb rgb(int x, int y) const { return palette->colours()[at(x, y)]; }
};

/// An ARGB drawing surface on a transparent ground.
class Canvas {
public:
    Canvas(int w, int h);
    ~Canvas();
    Canvas(const Canvas&) = delete;
    Canvas& operator=(const Canvas&) = delete;

    cairo_t* cr() const { return m_cr; }
    cairo_surface_t* surface() const { return m_surface; }
    int width() const { return m_w; }
    int height() const { return m_h; }
    /// Premultiplied colour and coverage of a pixel.
    void pixel(int x, int y, Rgb& premultiplied, int& alpha) const;

private:
    int m_w, m_h;
    cairo_surface_t* m_surface;
    cairo_t* m_cr;
};

struct Sprite {
    Picture view;
    Picture mask;
};

/// The mask from coverage (black at 50% and more, grey at the thin edge, white
/// elsewhere) and the view, which is black wherever the mask is white.
Sprite toSprite(const Canvas& c, const Palette& p);
/// A view drawn to fit a mask made elsewhere (the cubes share one mask).
Picture viewThroughMask(const Canvas& c, const Picture& mask);
/// The drawing composed over black, for pictures without a mask.
Picture toOpaque(const Canvas& c, const Palette& p);
/// A two-colour picture: white where coverage reaches half, black elsewhere.
Picture toMonochrome(const Canvas& c, const Palette& p, bool whereCovered);

void paste(Picture& dst, const Picture& src, int x0, int y0);
Picture mirrored(const Picture& p);

/// An 8-bit palette PNG with the whole 256-entry palette; no time stamp, so equal pictures give equal bytes.
std::vector<std::uint8_t> encodePng(const Picture& p);
/// An RGB PNG of any Cairo surface (contact sheet and previews).
bool writeSurfacePng(cairo_surface_t* s, const std::string& path);

} // namespace artgen
