#pragma once
// A bevel: a one-pixel box, lowered (dark grey at the top and left, white at the
// bottom and right) or raised; it frames a group of controls and takes no input.

#include "platform/ui/Component.h"

namespace jk::ui {

enum class BevelStyle { None, Lowered, Raised };

class Bevel : public Control {
public:
    Bevel(Form& owner, std::string name, Control* parent = nullptr);

    BevelStyle style() const { return m_style; }
    void setStyle(BevelStyle style);

    void paint(core::Bitmap& canvas, int x, int y) const override;

private:
    BevelStyle m_style = BevelStyle::Lowered;
};

} // namespace jk::ui
