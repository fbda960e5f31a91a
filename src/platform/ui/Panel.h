#pragma once
// A panel: a filled box with an outer and an inner bevel that holds other
// controls. Its children are placed relative to it and hide and show with it.

#include "platform/ui/Bevel.h"

namespace jk::ui {

class Panel : public Control {
public:
    Panel(Form& owner, std::string name, Control* parent = nullptr);

    BevelStyle bevelOuter() const { return m_outer; }
    void setBevelOuter(BevelStyle style);
    BevelStyle bevelInner() const { return m_inner; }
    void setBevelInner(BevelStyle style);
    /// The width in pixels of each of the two bevels.
    int bevelWidth() const { return m_bevelWidth; }
    void setBevelWidth(int width);
    core::Pixel color() const { return m_color; }
    void setColor(core::Pixel color);

    void paint(core::Bitmap& canvas, int x, int y) const override;

private:
    BevelStyle m_outer = BevelStyle::Lowered;
    BevelStyle m_inner = BevelStyle::Raised;
    int m_bevelWidth = 1;
    core::Pixel m_color = core::kBlack;
};

} // namespace jk::ui
