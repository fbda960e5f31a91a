// The program icon, the message box's stop sign and the three hand pointers.

#include "Art.h"
#include "Rig.h"

#include <array>
#include <numbers>

namespace artgen {
namespace {

constexpr double kPi = std::numbers::pi;

// The sixteen colours an icon may use.
constexpr std::array<Rgb, 16> kIconColours{{{0, 0, 0},       {128, 0, 0},   {0, 128, 0},   {128, 128, 0},
                                            {0, 0, 128},     {128, 0, 128}, {0, 128, 128}, {192, 192, 192},
                                            {128, 128, 128}, {255, 0, 0},   {0, 255, 0},   {255, 255, 0},
                                            {0, 0, 255},     {255, 0, 255}, {0, 255, 255}, {255, 255, 255}}};

Picture toSixteen(const Picture& p) {
    std::array<Rgb, 256> c{};
    for (std::size_t i = 0; i < 256; ++i)
        c[i] = kIconColours[i % 16];
    const Palette sixteen(c);
    Picture q = p;
    for (auto& px : q.pixels) {
        Rgb rgb = p.palette->colours()[px];
        px = p.palette->exact(kIconColours[sixteen.nearest(rgb) % 16]);
    }
    return q;
}

// A red disc in a black rim, shaded dark red on its lower right: the bright part sits
// lit by the given offset towards the upper left.
void drawRedDisc(cairo_t* cr, double cx, double cy, double r, double lit) {
    setRgb(cr, 0, 0, 0);
    cairo_arc(cr, cx, cy, r + 1, 0, 2 * kPi);
    cairo_fill(cr);
    setRgb(cr, 128, 0, 0);
    cairo_arc(cr, cx, cy, r, 0, 2 * kPi);
    cairo_fill(cr);
    setRgb(cr, 255, 0, 0);
    cairo_arc(cr, cx - lit, cy - lit, r - 1.5, 0, 2 * kPi);
    cairo_fill(cr);
}

// Drawn on a 32-unit square: hard-edged for the 16-colour MAINICON, smoothed for
// the desktop's icon theme at any size.
void drawIcon(cairo_t* cr, bool smooth = false) {
    cairo_set_antialias(cr, smooth ? CAIRO_ANTIALIAS_DEFAULT : CAIRO_ANTIALIAS_NONE);
    const double cx = 16, cy = 19.5, r = 10.5;
    // Horns.
    setRgb(cr, 0, 0, 0);
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    for (double s : {-1.0, 1.0}) {
        cairo_set_line_width(cr, 5);
        cairo_move_to(cr, cx + s * 4.5, cy - r + 2);
        cairo_curve_to(cr, cx + s * 5, cy - r - 3, cx + s * 6, cy - r - 5, cx + s * 7.5, cy - r - 6);
        cairo_stroke(cr);
    }
    setRgb(cr, 128, 0, 0);
    for (double s : {-1.0, 1.0}) {
        cairo_set_line_width(cr, 3);
        cairo_move_to(cr, cx + s * 4.5, cy - r + 2);
        cairo_curve_to(cr, cx + s * 5, cy - r - 3, cx + s * 6, cy - r - 5, cx + s * 7.5, cy - r - 6);
        cairo_stroke(cr);
    }
    // Ball, shade and highlight.
    drawRedDisc(cr, cx, cy, r, 1);
    setRgb(cr, 255, 255, 255);
    cairo_arc(cr, cx - 4.5, cy - 5, 1.6, 0, 2 * kPi);
    cairo_fill(cr);
    // Face: eyes and grin.
    setRgb(cr, 0, 0, 0);
    cairo_rectangle(cr, cx - 4, cy - 3, 2, 3);
    cairo_rectangle(cr, cx + 2, cy - 3, 2, 3);
    cairo_fill(cr);
    cairo_set_line_width(cr, 1.2);
    cairo_arc(cr, cx, cy + 1, 5, 0.35, kPi - 0.35);
    cairo_stroke(cr);
    // Motion lines either side.
    setRgb(cr, 255, 255, 0);
    cairo_set_line_width(cr, 1);
    for (int i = 0; i < 3; ++i) {
        double y = cy - 4 + i * 4 + 0.5;
        cairo_move_to(cr, 0.5, y);
        cairo_line_to(cr, 3.5 + (i == 1), y);
        cairo_move_to(cr, 28.5 - (i == 1), y);
        cairo_line_to(cr, 31.5, y);
        cairo_stroke(cr);
    }
}

// Fingers as round-ended strokes; one pass for the black outline, one for the white hand.
struct Stroke {
    double x0, y0, x1, y1, w;
};

void capsule(cairo_t* cr, const Stroke& s, double grow) {
    cairo_set_line_width(cr, s.w + grow);
    cairo_move_to(cr, s.x0, s.y0);
    cairo_line_to(cr, s.x1, s.y1);
    cairo_stroke(cr);
}

void roundedBox(cairo_t* cr, const std::array<double, 4>& p, double grow) {
    double g = grow / 2;
    double x = p[0] - g, y = p[1] - g, w = p[2] + 2 * g, h = p[3] + 2 * g, r = 3 + g;
    cairo_new_sub_path(cr);
    cairo_arc(cr, x + w - r, y + r, r, -kPi / 2, 0);
    cairo_arc(cr, x + w - r, y + h - r, r, 0, kPi / 2);
    cairo_arc(cr, x + r, y + h - r, r, kPi / 2, kPi);
    cairo_arc(cr, x + r, y + r, r, kPi, 3 * kPi / 2);
    cairo_close_path(cr);
    cairo_fill(cr);
}

// The palm first, then each finger outlined over what came before, so every
// finger keeps a black edge against its neighbour. Drawn without smoothing:
// pointers are two-colour.
void drawHand(cairo_t* cr, std::initializer_list<Stroke> strokes, std::array<double, 4> palm) {
    cairo_set_antialias(cr, CAIRO_ANTIALIAS_NONE);
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    // The whole outline first, so the shape has one black rim all round.
    setRgb(cr, 0, 0, 0);
    roundedBox(cr, palm, 2.0);
    for (const Stroke& s : strokes)
        capsule(cr, s, 2.0);
    setRgb(cr, 255, 255, 255);
    roundedBox(cr, palm, 0.0);
    for (const Stroke& s : strokes) {
        setRgb(cr, 0, 0, 0);
        capsule(cr, s, 2.0);
        setRgb(cr, 255, 255, 255);
        capsule(cr, s, 0.0);
    }
    // Let the fingers run into the palm without a line across their roots.
    cairo_rectangle(cr, palm[0] + 1, palm[1] + 2, palm[2] - 2, palm[3] - 3);
    cairo_fill(cr);
}

void drawPoint(cairo_t* cr) {
    // The index finger points straight up; its tip is the hot spot (7, 2).
    drawHand(cr, {{4, 21, 2.5, 16.5, 3.4}, {7.5, 4.5, 7.5, 17, 4}, {11.5, 14.5, 11.5, 16.5, 3.6},
                  {15, 15.5, 15, 17.5, 3.6}, {18.3, 16.5, 18.3, 19, 3.2}},
             {5.5, 15, 14.5, 13});
}

void drawOpen(cairo_t* cr) {
    // Fingers spread; the hot spot (8, 8) lies on the index finger.
    drawHand(cr, {{6, 21, 2.5, 14.5, 3.6}, {8, 15, 7.5, 4.5, 3.6}, {12, 14, 12.5, 2.5, 3.6}, {16, 14, 17, 4.5, 3.6},
                  {19.5, 16, 21.5, 9, 3.2}},
             {5.5, 13, 17, 14});
}

void drawGrab(cairo_t* cr) {
    // A fist: knuckles along the top, the thumb folded across; hot spot (9, 9).
    drawHand(cr, {{7.5, 10, 7.5, 13, 3.6}, {11.2, 9, 11.2, 13, 3.6}, {14.9, 9, 14.9, 13, 3.6},
                  {18.5, 10, 18.5, 13.5, 3.4}, {5, 19, 11, 17.5, 3.4}},
             {5.5, 11, 15.5, 12});
}

void drawStopIcon(cairo_t* cr) {
    // The message box's stop sign: a red disc in a black rim, a white diagonal cross.
    cairo_set_antialias(cr, CAIRO_ANTIALIAS_NONE);
    const double cx = 16, cy = 16, r = 14.5;
    drawRedDisc(cr, cx, cy, r, 0.5);
    setRgb(cr, 255, 255, 255);
    cairo_set_line_width(cr, 4);
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_SQUARE);
    const double arm = 6.5;
    cairo_move_to(cr, cx - arm, cy - arm);
    cairo_line_to(cr, cx + arm, cy + arm);
    cairo_move_to(cr, cx + arm, cy - arm);
    cairo_line_to(cr, cx - arm, cy + arm);
    cairo_stroke(cr);
}

// A 32 × 32 icon in the sixteen icon colours, with its mask.
void addIcon(std::vector<Art>& out, const char* name, void (*draw)(cairo_t*)) {
    Canvas c(32, 32);
    draw(c.cr());
    Sprite s = toSprite(c, Palette::shared());
    out.push_back({name, toSixteen(s.view), 0});
    out.push_back({std::string(name) + ".mask", s.mask, 0});
}

void addPointer(std::vector<Art>& out, const char* name, void (*draw)(cairo_t*)) {
    const Palette& p = Palette::shared();
    Canvas c(32, 32);
    draw(c.cr());
    out.push_back({name, toMonochrome(c, p, false), 0});
    // The mask: black where the pointer is opaque, white where it is transparent.
    Picture mask = toMonochrome(c, p, true);
    for (auto& px : mask.pixels)
        px = px == p.exact({255, 255, 255}) ? p.exact({0, 0, 0}) : p.exact({255, 255, 255});
    out.push_back({std::string(name) + ".mask", mask, 0});
}

} // namespace

bool writeThemeIcon(int size, const std::string& path) {
    Canvas c(size, size);
    cairo_scale(c.cr(), size / 32.0, size / 32.0);
    drawIcon(c.cr(), true);
    return writeSurfacePng(c.surface(), path);
}

std::vector<Art> drawPointers() {
    std::vector<Art> out;
    addIcon(out, "MAINICON", [](cairo_t* cr) { drawIcon(cr); });
    addIcon(out, "STOPICON", drawStopIcon);
    addPointer(out, "POINT", drawPoint);
    addPointer(out, "HAND", drawOpen);
    addPointer(out, "GRAB", drawGrab);
    return out;
}

} // namespace artgen
