/*
 * Turns Cairo drawings into palette pictures and writes them out as PNG. A canvas owns the surface
 * and context that callers draw on; the converters then read it back pixel by pixel, as
 * premultiplied colour and coverage, and store palette indices. Coverage decides the mask, and the
 * mask in turn decides how a pixel's colour is taken for the view. Masks are tested by comparing
 * indices from the same palette, so a picture and its mask must not mix palettes.
 */
#include "Picture.h"

#include <png.h>

#include <algorithm>
#include <cstdio>
#include <stdexcept>

namespace artgen {

namespace {
// Coverage thresholds of the mask: solid from half, a light edge grey from here.
constexpr int kSolidAlpha = 128;
constexpr int kEdgeAlpha = 88;

// Coverage 88 asks for grey 167 and 127 for grey 128, so the edge darkens as coverage grows; 87 is
// already white.
std::uint8_t maskIndex(int alpha, const Palette& p) {
    if (alpha >= kSolidAlpha)
        return p.exact({0, 0, 0});
    if (alpha >= kEdgeAlpha) {
        return p.nearestGrey(std::uint8_t(255 - alpha));
    }
    return p.exact({255, 255, 255});
}

// Undoes Cairo's scaling of colour by alpha, rounding to nearest: 64 at alpha 128 gives (16320 +
// 64) / 128 = 128. Zero alpha returns black, which avoids the division.
Rgb unpremultiply(Rgb c, int alpha) {
    if (alpha <= 0)
        return {};
    auto f = [&](std::uint8_t v) { return std::uint8_t(std::min(255, (v * 255 + alpha / 2) / alpha)); };
    return {f(c.r), f(c.g), f(c.b)};
}
} // namespace

// The context is created from the surface, so m_surface must stay declared before m_cr in the
// class.
Canvas::Canvas(int w, int h)
    : m_w(w), m_h(h), m_surface(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, w, h)),
      m_cr(cairo_create(m_surface)) {}

Canvas::~Canvas() {
    cairo_destroy(m_cr);
    cairo_surface_destroy(m_surface);
}

void Canvas::pixel(int x, int y, Rgb& pm, int& alpha) const {
    // Cairo may still hold pending drawing; the flush brings it into the memory read below.
    cairo_surface_flush(m_surface);
    const unsigned char* data = cairo_image_surface_get_data(m_surface);
    int stride = cairo_image_surface_get_stride(m_surface);
    // ARGB32 is a native-endian 32-bit word with alpha on top, so reading it whole makes the
    // shifts right on any byte order. The stride is in bytes, and x and y are not range-checked.
    std::uint32_t v = *reinterpret_cast<const std::uint32_t*>(data + y * stride + x * 4);
    alpha = int(v >> 24);
    pm = {std::uint8_t(v >> 16), std::uint8_t(v >> 8), std::uint8_t(v)};
}

Sprite toSprite(const Canvas& c, const Palette& p) {
    Sprite s{Picture(c.width(), c.height(), p), Picture(c.width(), c.height(), p)};
    const std::uint8_t white = p.exact({255, 255, 255});
    for (int y = 0; y < c.height(); ++y)
        for (int x = 0; x < c.width(); ++x) {
            Rgb pm;
            int a = 0;
            c.pixel(x, y, pm, a);
            std::uint8_t m = maskIndex(a, p);
            s.mask.at(x, y) = m;
            // Solid pixels get their full colour back, so a half-covered rim is not darkened; edge
            // pixels keep the premultiplied one, as if laid over black.
            if (m == white)
                s.view.at(x, y) = p.exact({0, 0, 0});
            else
                s.view.at(x, y) = p.nearest(a >= kSolidAlpha ? unpremultiply(pm, a) : pm);
        }
    // Grey belongs on the rim only: a part-covered pixel walled in by the shape
    // (a pinhole between ribs, say) becomes solid.
    const std::uint8_t black = p.exact({0, 0, 0});
    // The test looks only for white neighbours and the pass only turns grey to black, so the
    // result does not depend on the scan order.
    Picture rim = s.mask;
    for (int y = 0; y < c.height(); ++y)
        for (int x = 0; x < c.width(); ++x) {
            std::uint8_t m = s.mask.at(x, y);
            if (m == black || m == white)
                continue;
            bool nearWhite = false;
            for (int dy = -1; dy <= 1; ++dy)
                for (int dx = -1; dx <= 1; ++dx) {
                    int nx = x + dx, ny = y + dy;
                    // Outside the canvas counts as white, so a grey pixel on the border stays
                    // grey; the range tests come first to keep at() within the picture.
                    nearWhite |= nx < 0 || ny < 0 || nx >= c.width() || ny >= c.height() || s.mask.at(nx, ny) == white;
                }
            if (!nearWhite)
                rim.at(x, y) = black;
        }
    s.mask = rim;
    return s;
}

// The mask must cover the canvas size, and its palette is used for the view. Where it is black,
// even a faintly covered pixel gets its full colour; with no coverage there is no colour to
// recover, so it turns black.
Picture viewThroughMask(const Canvas& c, const Picture& mask) {
    const Palette& p = *mask.palette;
    Picture v(c.width(), c.height(), p);
    const std::uint8_t white = p.exact({255, 255, 255});
    for (int y = 0; y < c.height(); ++y)
        for (int x = 0; x < c.width(); ++x) {
            Rgb pm;
            int a = 0;
            c.pixel(x, y, pm, a);
            std::uint8_t m = mask.at(x, y);
            if (m == white || a == 0)
                v.at(x, y) = p.exact({0, 0, 0});
            else
                v.at(x, y) = p.nearest(m == p.exact({0, 0, 0}) ? unpremultiply(pm, a) : pm);
        }
    return v;
}

Picture toOpaque(const Canvas& c, const Palette& p) {
    Picture v(c.width(), c.height(), p);
    for (int y = 0; y < c.height(); ++y)
        for (int x = 0; x < c.width(); ++x) {
            Rgb pm;
            int a = 0;
            c.pixel(x, y, pm, a);
            // A premultiplied colour already equals the drawing laid over black, so alpha is not
            // needed.
            v.at(x, y) = p.nearest(pm);
        }
    return v;
}

Picture toMonochrome(const Canvas& c, const Palette& p, bool whereCovered) {
    const std::uint8_t on = p.exact({255, 255, 255}), off = p.exact({0, 0, 0});
    Picture v(c.width(), c.height(), p);
    for (int y = 0; y < c.height(); ++y)
        for (int x = 0; x < c.width(); ++x) {
            Rgb pm;
            int a = 0;
            c.pixel(x, y, pm, a);
            bool covered = a >= kSolidAlpha;
            // The limit is a mean level of 128 on premultiplied colour: white at coverage 128 sums
            // to 384 and just passes.
            if (whereCovered)
                v.at(x, y) = covered ? on : off;
            else // the colour decides: a light pixel turns white
                v.at(x, y) = covered && (pm.r + pm.g + pm.b) >= 3 * 128 ? on : off;
        }
    return v;
}

// Copies indices, not colours, so both pictures need the same palette; parts falling outside dst
// are dropped.
void paste(Picture& dst, const Picture& src, int x0, int y0) {
    for (int y = 0; y < src.height; ++y)
        for (int x = 0; x < src.width; ++x) {
            int dx = x0 + x, dy = y0 + y;
            if (dx >= 0 && dy >= 0 && dx < dst.width && dy < dst.height)
                dst.at(dx, dy) = src.at(x, y);
        }
}

Picture mirrored(const Picture& p) {
    Picture m = p;
    // Reads from p, not the copy, since the left half of m is overwritten before the right half
    // needs it.
    for (int y = 0; y < p.height; ++y)
        for (int x = 0; x < p.width; ++x)
            m.at(x, y) = p.at(p.width - 1 - x, y);
    return m;
}

namespace {
// The io pointer is the vector that encodePng hands to png_set_write_fn.
void appendBytes(png_structp png, png_bytep data, png_size_t n) {
    auto* out = static_cast<std::vector<std::uint8_t>*>(png_get_io_ptr(png));
    out->insert(out->end(), data, data + n);
}
// With a null flush function libpng would fall back on its own, which takes the io pointer for a
// FILE.
void noFlush(png_structp) {}
} // namespace

std::vector<std::uint8_t> encodePng(const Picture& p) {
    std::vector<std::uint8_t> out;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    if (!png || !info)
        throw std::runtime_error("libpng");
    // libpng reports errors by jumping back here with a non-zero value, so this must precede the
    // calls that can fail.
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        throw std::runtime_error("PNG encoding failed");
    }
    png_set_write_fn(png, &out, appendBytes, noFlush);
    png_set_IHDR(png, info, png_uint_32(p.width), png_uint_32(p.height), 8, PNG_COLOR_TYPE_PALETTE,
                 PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_color plte[256];
    for (int i = 0; i < 256; ++i) {
        const Rgb& c = p.palette->colours()[std::size_t(i)];
        plte[i] = {c.r, c.g, c.b};
    }
    png_set_PLTE(png, info, plte, 256);
    png_set_compression_level(png, 9);
    png_write_info(png, info);
    // At 8 bits a pixel is one byte, so the stored rows go to libpng as they are.
    for (int y = 0; y < p.height; ++y)
        png_write_row(png, p.pixels.data() + std::size_t(y) * std::size_t(p.width));
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return out;
}

bool writeSurfacePng(cairo_surface_t* s, const std::string& path) {
    return cairo_surface_write_to_png(s, path.c_str()) == CAIRO_STATUS_SUCCESS;
}

} // namespace artgen
