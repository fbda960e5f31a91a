#include "platform/ui/PressControl.h"

namespace jk::ui {

void PressControl::setPressed(bool pressed) {
    if (m_pressed == pressed) return;
    m_pressed = pressed;
    invalidate();
}

void PressControl::mouseDown(MouseButton button, int x, int y) {
    if (button == MouseButton::Left) {
        m_held = true;
        setPressed(true);
    }
    Control::mouseDown(button, x, y);
}

void PressControl::mouseMove(int x, int y) {
    // The left button holds the mouse for the control, wherever the pointer goes.
    if (m_held) setPressed(x >= 0 && y >= 0 && x < width() && y < height());
    Control::mouseMove(x, y);
}

void PressControl::mouseUp(MouseButton button, int x, int y) {
    if (button == MouseButton::Left) {
        m_held = false;
        setPressed(false);
    }
    Control::mouseUp(button, x, y);
}

} // namespace jk::ui
