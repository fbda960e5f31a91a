/*
 * Draws a button by copying one third of its glyph, picked from the enabled and pressed states
 * that PressControl and Control keep.
 */
#include "platform/ui/PictureButton.h"

#include "platform/ui/Look.h"

#include <algorithm>

namespace jk::ui {

PictureButton::PictureButton(Form& owner, std::string name, Control* parent)
    : PressControl(owner, std::move(name), parent) {}

void PictureButton::setGlyph(core::Bitmap glyph) {
    m_glyph = std::move(glyph);
    invalidate();
}

void PictureButton::paint(core::Bitmap& canvas, int x, int y) const {
    // A glyph under three pixels wide, such as an empty one, gives 0 and a plain raised face.
    const int imageWidth = m_glyph.width() / 3;
    if (imageWidth == 0) {
        look::raisedFace(canvas, {x, y, width(), height()});
        return;
    }
    // The glyph's images in order: normal, disabled, pressed.
    const int image = !enabled() ? 1 : pressed() ? 2 : 0;
    // The image is cut to the button, never stretched; in a 240-wide glyph the pressed one starts
    // at column 160.
    const int w = std::min<int>(width(), imageWidth), h = std::min<int>(height(), m_glyph.height());
    for (int row = 0; row < h; ++row) {
        const int cy = y + row;
        if (cy < 0 || cy >= canvas.height()) continue;
        for (int col = 0; col < w; ++col) {
            const int cx = x + col;
            if (cx >= 0 && cx < canvas.width()) canvas.at(cx, cy) = m_glyph.at(image * imageWidth + col, row);
        }
    }
}

} // namespace jk::ui
