#include "platform/ui/PictureButton.h"

#include "platform/ui/Look.h"

#include <algorithm>

namespace jk::ui {

PictureButton::PictureButton(Form& owner, std::string name, Control* parent)
    : Control(owner, std::move(name), parent) {}

void PictureButton::setGlyph(core::Bitmap glyph) {
    m_glyph = std::move(glyph);
    invalidate();
}

void PictureButton::setPressed(bool pressed) {
    if (m_pressed == pressed) return;
    m_pressed = pressed;
    invalidate();
}

void PictureButton::paint(core::Bitmap& canvas, int x, int y) const {
    const int imageWidth = m_glyph.width() / 3;
    if (imageWidth == 0) {
        look::raisedFace(canvas, {x, y, width(), height()});
        return;
    }
    // The glyph's images in order: normal, disabled, pressed.
    const int image = !enabled() ? 1 : m_pressed ? 2 : 0;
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

void PictureButton::mouseDown(MouseButton button, int x, int y) {
    if (button == MouseButton::Left) {
        m_held = true;
        setPressed(true);
    }
    Control::mouseDown(button, x, y);
}

void PictureButton::mouseMove(int x, int y) {
    // The left button holds the mouse for the button: it looks pressed only while over it.
    if (m_held) setPressed(x >= 0 && y >= 0 && x < width() && y < height());
    Control::mouseMove(x, y);
}

void PictureButton::mouseUp(MouseButton button, int x, int y) {
    if (button == MouseButton::Left) {
        m_held = false;
        setPressed(false);
    }
    Control::mouseUp(button, x, y);
}

} // namespace jk::ui
