/*
 * Draws the bevel as a single frame whose light and dark edge colours swap between lowered and
 * raised.
 */
#include "platform/ui/Bevel.h"

#include "platform/ui/Look.h"

namespace jk::ui {

Bevel::Bevel(Form& owner, std::string name, Control* parent) : Control(owner, std::move(name), parent) {}

void Bevel::setStyle(BevelStyle style) {
    m_style = style;
    invalidate();
}

void Bevel::paint(core::Bitmap& canvas, int x, int y) const {
    const look::Rect r{x, y, width(), height()};
    // BevelStyle::None matches neither branch, so nothing is drawn.
    if (m_style == BevelStyle::Lowered) look::frame(canvas, r, look::kShadow, look::kHighlight);
    else if (m_style == BevelStyle::Raised) look::frame(canvas, r, look::kHighlight, look::kShadow);
}

} // namespace jk::ui
