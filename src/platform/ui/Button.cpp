/*
 * Paints a push button from the state its base class and the form hold: pressed() picks the sunken
 * or raised face, enabled() the text colour and focused() the focus mark. Space goes through
 * click(), the same hook other presses can use.
 */
#include "platform/ui/Button.h"

#include "platform/ui/Look.h"

namespace jk::ui {

Button::Button(Form& owner, std::string name, Control* parent) : PressControl(owner, std::move(name), parent) {
    setFontColor(core::kBlack);
}

void Button::setCaption(std::string caption) {
    m_caption = std::move(caption);
    invalidate();
}

void Button::paint(core::Bitmap& canvas, int x, int y) const {
    const look::Rect r{x, y, width(), height()};
    if (pressed()) {
        look::fill(canvas, r, look::kFace);
        look::frame(canvas, r, look::kDarkShadow, look::kHighlight);
        look::frame(canvas, {r.left + 1, r.top + 1, r.width - 2, r.height - 2}, look::kShadow, look::kFace);
    } else {
        look::raisedFace(canvas, r);
    }
    core::FontLibrary& fonts = look::fontsOf(*this);
    const int w = look::textWidth(fonts, m_caption, font());
    const int h = look::lineHeight(fonts, font());
    // The caption moves one pixel right and down with the face: a 40-pixel text in a 75-pixel
    // button starts at 17, or 18 while pressed.
    const int shift = pressed() ? 1 : 0;
    const int tx = x + (width() - w) / 2 + shift, ty = y + (height() - h) / 2 + shift;
    const look::TextStyle style{font(), enabled() ? fontColor() : look::kShadow, false};
    look::drawText(canvas, fonts, tx, ty, m_caption, style, {r.left + 2, r.top + 2, r.width - 4, r.height - 4});
    if (focused()) look::focusMark(canvas, {r.left + 4, r.top + 4, r.width - 8, r.height - 8}, core::kBlack);
}


bool Button::keyDown(KeyCode key, KeyModifiers) {
    if (key != key::kSpace) return false;
    click();
    return true;
}

} // namespace jk::ui
