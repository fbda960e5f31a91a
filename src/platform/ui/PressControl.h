#pragma once
// What the buttons share: pressed from the left button's press on them until its
// release, looking pressed only while the pointer is over them meanwhile.

#include "platform/ui/Component.h"

namespace jk::ui {

class PressControl : public Control {
public:
    using Control::Control;

    /// True while the left button, pressed on it, is held over it.
    bool pressed() const { return m_pressed; }

    void mouseDown(MouseButton button, int x, int y) override;
    void mouseMove(int x, int y) override;
    void mouseUp(MouseButton button, int x, int y) override;

private:
    void setPressed(bool pressed);

    bool m_held = false;
    bool m_pressed = false;
};

} // namespace jk::ui
