/*
 * Paints a coloured box with two bevels, one inside the other. The setters store their value and
 * invalidate, and paint reads all four.
 */
#include "platform/ui/Panel.h"

#include "platform/ui/Look.h"

#include <algorithm>

namespace jk::ui {
namespace {

// BevelStyle::None matches neither branch and draws nothing.
void bevel(core::Bitmap& canvas, look::Rect r, BevelStyle style, int width) {
    if (style == BevelStyle::Lowered) look::frame(canvas, r, look::kShadow, look::kHighlight, width);
    else if (style == BevelStyle::Raised) look::frame(canvas, r, look::kHighlight, look::kShadow, width);
}

} // namespace

Panel::Panel(Form& owner, std::string name, Control* parent) : Control(owner, std::move(name), parent) {}

void Panel::setBevelOuter(BevelStyle style) {
    m_outer = style;
    invalidate();
}

void Panel::setBevelInner(BevelStyle style) {
    m_inner = style;
    invalidate();
}

void Panel::setBevelWidth(int width) {
    // At least 1, so the inset in paint never turns negative.
    m_bevelWidth = std::clamp(width, 1, 100);
    invalidate();
}

void Panel::setColor(core::Pixel color) {
    m_color = color;
    invalidate();
}

void Panel::paint(core::Bitmap& canvas, int x, int y) const {
    look::Rect r{x, y, width(), height()};
    look::fill(canvas, r, m_color);
    bevel(canvas, r, m_outer, m_bevelWidth);
    // Without an outer bevel the inner one takes the panel's edge; otherwise a width of 2 shrinks
    // 100 × 40 to 96 × 36.
    if (m_outer != BevelStyle::None)
        r = {r.left + m_bevelWidth, r.top + m_bevelWidth, r.width - 2 * m_bevelWidth, r.height - 2 * m_bevelWidth};
    bevel(canvas, r, m_inner, m_bevelWidth);
}

} // namespace jk::ui
