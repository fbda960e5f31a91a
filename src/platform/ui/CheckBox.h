#pragma once
// A check box: a small sunken box, ticked or not, with its caption to the right.
// A click or Space (when focused) toggles it and then calls onClick.

#include "platform/ui/Component.h"

#include <string>

namespace jk::ui {

class CheckBox : public Control {
public:
    CheckBox(Form& owner, std::string name, Control* parent = nullptr);

    const std::string& caption() const { return m_caption; }
    void setCaption(std::string caption);
    bool checked() const { return m_checked; }
    /// Sets the tick; onClick is not called.
    void setChecked(bool checked);

    bool canFocus() const override { return true; }
    void paint(core::Bitmap& canvas, int x, int y) const override;
    void click() override;
    bool keyDown(KeyCode key, KeyModifiers modifiers) override;

private:
    std::string m_caption;
    bool m_checked = false;
};

} // namespace jk::ui
