/*
 * Draws the shared parts of the controls straight into a canvas bitmap: filled areas, bevels and
 * text, plus the measuring and line breaking that text needs. Rectangles may reach past the
 * canvas, since pixels are either tested one by one or the area is cut to the canvas first.
 * Nothing is kept between calls; fonts come from the application through a control's owning form,
 * and pictures are decoded anew on each request.
 */
#include "platform/ui/Look.h"

#include "Assets.h"
#include "platform/core/Png.h"
#include "platform/ui/Application.h"
#include "platform/ui/Component.h"
#include "platform/ui/Form.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace jk::ui::look {
namespace {

void put(core::Bitmap& canvas, int x, int y, core::Pixel color) {
    if (x >= 0 && y >= 0 && x < canvas.width() && y < canvas.height()) canvas.at(x, y) = color;
}

// The part of r inside the canvas. Sizes stop at 0, so a rectangle wholly outside gives empty
// loops: left -5 and width 20 on a canvas 10 wide give left 0 and width 10.
Rect clipTo(Rect r, const core::Bitmap& canvas) {
    const int l = std::max(r.left, 0), t = std::max(r.top, 0);
    const int rr = std::min(r.right(), canvas.width()), b = std::min(r.bottom(), canvas.height());
    return {l, t, std::max(0, rr - l), std::max(0, b - t)};
}

} // namespace

void fill(core::Bitmap& canvas, Rect r, core::Pixel color) {
    const Rect c = clipTo(r, canvas);
    for (int y = c.top; y < c.bottom(); ++y) std::fill(canvas.row(y) + c.left, canvas.row(y) + c.right(), color);
}

// Draws nested one-pixel rings from the outside in, stopping when no room is left: a 4 × 4
// rectangle with width 3 gets two rings. The shade is drawn last, so a rectangle one pixel wide
// ends up all bottomRight.
void frame(core::Bitmap& canvas, Rect r, core::Pixel topLeft, core::Pixel bottomRight, int width) {
    // The lit colour takes the top and left edges; the shade takes the bottom and right
    // ones including the top-right and bottom-left corners, as the old bevels did.
    for (int i = 0; i < width && r.width > 2 * i && r.height > 2 * i; ++i) {
        const int l = r.left + i, t = r.top + i, rt = r.right() - 1 - i, b = r.bottom() - 1 - i;
        for (int x = l; x < rt; ++x) put(canvas, x, t, topLeft);
        for (int y = t; y < b; ++y) put(canvas, l, y, topLeft);
        for (int x = l; x <= rt; ++x) put(canvas, x, b, bottomRight);
        for (int y = t; y <= b; ++y) put(canvas, rt, y, bottomRight);
    }
}

void focusMark(core::Bitmap& canvas, Rect r, core::Pixel color) {
    if (r.width <= 0 || r.height <= 0) return;
    const int rt = r.right() - 1, b = r.bottom() - 1;
    for (int x = r.left; x <= rt; ++x)
        if ((x - r.left) % 2 == 0) {
            put(canvas, x, r.top, color);
            if ((x - r.left + b - r.top) % 2 == 0) put(canvas, x, b, color);
        }
    for (int y = r.top; y <= b; ++y)
        if ((y - r.top) % 2 == 0) {
            put(canvas, r.left, y, color);
            if ((y - r.top + rt - r.left) % 2 == 0) put(canvas, rt, y, color);
        }
}

// The fill must come first, as both rings are drawn over it. The inner ring's top and left are in
// the face colour, so only its bottom and right show, as a second step of shade.
void raisedFace(core::Bitmap& canvas, Rect r) {
    fill(canvas, r, kFace);
    frame(canvas, r, kHighlight, kDarkShadow);
    frame(canvas, {r.left + 1, r.top + 1, r.width - 2, r.height - 2}, kFace, kShadow);
}

// Draws the two rings only; what lies inside them keeps its pixels.
void sunkenBorder(core::Bitmap& canvas, Rect r) {
    frame(canvas, r, kShadow, kHighlight);
    frame(canvas, {r.left + 1, r.top + 1, r.width - 2, r.height - 2}, kDarkShadow, kFace);
}

// Falls back to the font's own height when the metrics give no cell height; that height may be
// negative, so -13 counts as 13.
int lineHeight(core::FontLibrary& fonts, const core::FontDescription& font) {
    const int cell = fonts.metrics(font).cellHeight;
    return cell > 0 ? cell : std::abs(font.height);
}

int textWidth(core::FontLibrary& fonts, std::string_view text, const core::FontDescription& font) {
    return fonts.textWidth(text, font);
}

void drawText(core::Bitmap& canvas, core::FontLibrary& fonts, int x, int y, std::string_view text,
              const TextStyle& style, Rect clip) {
    const Rect c = clipTo(clip, canvas);
    if (c.width == 0 || c.height == 0 || text.empty()) return;
    // The text goes through a scratch bitmap of the clip's size, so that it is cut at
    // the control's edges; the glyphs are monochrome, so any lit pixel is ink.
    core::Bitmap scratch(c.width, c.height);
    // Positions become relative to the clipped area, so text starting left of it gets a negative x
    // and loses its first columns.
    fonts.drawText(scratch, x - c.left, y - c.top, text, style.font, core::kWhite, false, core::kBlack);
    if (style.underline) {
        // With an ascent of 11 the line lies 12 rows below the top of the text. It goes into the
        // scratch bitmap too, so it is cut and coloured along with the glyphs.
        const int below = y - c.top + fonts.metrics(style.font).ascent + 1;
        const int w = fonts.textWidth(text, style.font);
        if (below >= 0 && below < scratch.height())
            for (int i = std::max(0, x - c.left); i < std::min(scratch.width(), x - c.left + w); ++i)
                scratch.at(i, below) = core::kWhite;
    }
    // Only ink is copied, so the canvas shows through between the glyphs. The colour is applied
    // here rather than in the scratch bitmap, which lets black text be told from its ground.
    for (int row = 0; row < c.height; ++row) {
        const core::Pixel* from = scratch.row(row);
        core::Pixel* to = canvas.row(c.top + row) + c.left;
        for (int i = 0; i < c.width; ++i)
            if (from[i] != core::kBlack) to[i] = style.color;
    }
}

// Fills lines greedily, word by word, and breaks at each newline. At 6 pixels a character and
// width 45, "one two three" gives "one two" (42) and "three", as all of it would take 78. A word
// wider than width stays whole on its own line.
std::vector<std::string> wrap(core::FontLibrary& fonts, std::string_view text,
                              const core::FontDescription& font, int width) {
    std::vector<std::string> lines;
    std::size_t start = 0;
    while (start <= text.size()) {
        const std::size_t end = std::min(text.find('\n', start), text.size());
        const std::string_view paragraph = text.substr(start, end - start);
        std::string line;
        std::size_t i = 0;
        while (i < paragraph.size()) {
            const std::size_t wordEnd = std::min(paragraph.find(' ', i), paragraph.size());
            const std::string_view word = paragraph.substr(i, wordEnd - i);
            const std::string candidate = line.empty() ? std::string(word) : line + " " + std::string(word);
            if (!line.empty() && fonts.textWidth(candidate, font) > width) {
                lines.push_back(line);
                line = std::string(word);
            } else {
                line = candidate;
            }
            i = wordEnd + 1;
        }
        // Pushed even when empty, so blank lines keep their place, empty text gives one empty line
        // and a closing newline adds one.
        lines.push_back(line);
        if (end == text.size()) break;
        start = end + 1;
    }
    return lines;
}

core::FontLibrary& fontsOf(const Control& control) { return control.owner().application().fonts(); }

// Gives an empty bitmap when the PNG cannot be loaded, so a caller has to check for that itself.
core::Bitmap picture(std::string_view name) {
    auto bitmap = core::loadPng(assets::find(name));
    return bitmap ? std::move(*bitmap) : core::Bitmap();
}

} // namespace jk::ui::look
