#pragma once
// A plain push button: a raised grey box with a caption that sinks while the left
// button is held over it. Space presses it when it has the focus.

#include "platform/ui/PressControl.h"

#include <string>

namespace jk::ui {

class Button : public PressControl {
public:
    Button(Form& owner, std::string name, Control* parent = nullptr);

    const std::string& caption() const { return m_caption; }
    void setCaption(std::string caption);

    bool canFocus() const override { return true; }
    void paint(core::Bitmap& canvas, int x, int y) const override;
    bool keyDown(KeyCode key, KeyModifiers modifiers) override;

private:
    std::string m_caption;
};

} // namespace jk::ui
