#pragma once
// A plain push button: a raised grey box with a caption that sinks while the left
// button is held over it. Space presses it when it has the focus.

#include "platform/ui/Component.h"

#include <string>

namespace jk::ui {

class Button : public Control {
public:
    Button(Form& owner, std::string name, Control* parent = nullptr);

    const std::string& caption() const { return m_caption; }
    void setCaption(std::string caption);
    bool pressed() const { return m_pressed; }

    bool canFocus() const override { return true; }
    void paint(core::Bitmap& canvas, int x, int y) const override;
    void mouseDown(MouseButton button, int x, int y) override;
    void mouseMove(int x, int y) override;
    void mouseUp(MouseButton button, int x, int y) override;
    bool keyDown(KeyCode key, KeyModifiers modifiers) override;

private:
    void setPressed(bool pressed);

    std::string m_caption;
    bool m_held = false;
    bool m_pressed = false;
};

} // namespace jk::ui
