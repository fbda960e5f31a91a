/*
 * Runs a horizontal scroll bar with two arrows, a paging track and a square thumb. mouseDown
 * decides which part is held; a held thumb follows mouseMove, while the other parts step at once
 * and then again from a timer until mouseUp. Mouse, wheel and keys all change the value through
 * setPosition, which clamps it, repaints and calls onChange. The drawing and the hit tests share
 * the same geometry methods.
 */
#include "platform/ui/ScrollBar.h"

#include "platform/ui/Form.h"
#include "platform/ui/Look.h"
#include "platform/ui/Timer.h"

#include <algorithm>

namespace jk::ui {
namespace {

// A small black triangle pointing left (or right), centred in r.
void drawArrow(core::Bitmap& canvas, look::Rect r, bool left, core::Pixel color) {
    // In a 16 × 16 square the depth is 4: columns 1, 3, 5 and 7 pixels high, with the tip at
    // column 6 for left and 9 for right.
    const int depth = std::max(1, std::min(r.width, r.height) / 4);
    const int cx = r.left + (r.width - depth) / 2, cy = r.top + r.height / 2 - 1;
    for (int i = 0; i < depth; ++i) {
        const int column = left ? cx + i : cx + depth - 1 - i;
        look::fill(canvas, {column, cy - i, 1, 2 * i + 1}, color);
    }
}

} // namespace

ScrollBar::ScrollBar(Form& owner, std::string name, Control* parent) : Control(owner, std::move(name), parent) {}

// A max below min is raised to min, since clamping needs an ordered range. The position is fitted
// last, against the new bounds, so onChange may run from here.
void ScrollBar::setRange(int min, int max) {
    m_min = min;
    m_max = std::max(min, max);
    invalidate();
    setPosition(m_position);
}

void ScrollBar::setPosition(int position) {
    position = std::clamp(position, m_min, m_max);
    // An unchanged position calls no handler, so holding an arrow at the end of the range stays
    // quiet.
    if (position == m_position) return;
    m_position = position;
    invalidate();
    if (onChange) onChange(*this);
}

// Square arrows, unless the bar is narrower than two of them; then they share its width.
int ScrollBar::arrowWidth() const { return std::min<int>(height(), width() / 2); }

int ScrollBar::thumbWidth() const {
    // A square thumb, as long as the track has room for it beside the arrows.
    const int track = width() - 2 * arrowWidth();
    // Zero means no thumb at all, and callers test for it.
    return track >= height() ? height() : 0;
}

// For a bar of 200 × 16 and a range of 0 to 100 the travel is 200 - 32 - 16 = 152, so position 50
// puts the thumb at 16 + 76 = 92. An empty range is caught first, as it would divide by zero.
int ScrollBar::thumbLeft() const {
    const int travel = width() - 2 * arrowWidth() - thumbWidth();
    if (m_max == m_min || travel <= 0) return arrowWidth();
    return arrowWidth() + static_cast<int>(static_cast<long long>(m_position - m_min) * travel / (m_max - m_min));
}

// The inverse of thumbLeft. With the same bar, 92 gives (76 * 100 + 76) / 152 = 50 and 93 gives
// 51; adding half the travel does the rounding.
int ScrollBar::positionAtThumbLeft(int left) const {
    const int travel = width() - 2 * arrowWidth() - thumbWidth();
    if (travel <= 0) return m_min;
    const long long offset = std::clamp(left - arrowWidth(), 0, travel);
    // The position whose thumb lies nearest: round to the closest step.
    const long long span = static_cast<long long>(m_max) - m_min;
    return m_min + static_cast<int>((offset * span + travel / 2) / travel);
}

void ScrollBar::paint(core::Bitmap& canvas, int x, int y) const {
    const int aw = arrowWidth(), h = height();
    // The track: white and grey dots in a checkerboard, the old way of a lighter grey.
    for (int row = 0; row < h; ++row)
        for (int col = aw; col < width() - aw; ++col)
            look::fill(canvas, {x + col, y + row, 1, 1}, (row + col) % 2 ? look::kFace : core::kWhite);
    const core::Pixel ink = enabled() ? core::kBlack : look::kShadow;
    const auto button = [&](look::Rect r, bool sunk) {
        if (sunk) {
            look::fill(canvas, r, look::kFace);
            look::frame(canvas, r, look::kShadow, look::kShadow);
        } else {
            look::raisedFace(canvas, r);
        }
    };
    const look::Rect leftArrow{x, y, aw, h}, rightArrow{x + width() - aw, y, aw, h};
    button(leftArrow, m_held == Part::LeftArrow);
    button(rightArrow, m_held == Part::RightArrow);
    const int push = 1;
    // A held arrow's triangle shifts one pixel right to go with its sunken face.
    drawArrow(canvas, {leftArrow.left + (m_held == Part::LeftArrow ? push : 0), leftArrow.top, aw, h}, true, ink);
    drawArrow(canvas, {rightArrow.left + (m_held == Part::RightArrow ? push : 0), rightArrow.top, aw, h}, false, ink);
    // A disabled bar or an empty range shows no thumb, and the focus mark then goes round the
    // track.
    if (thumbWidth() > 0 && enabled() && m_max > m_min) {
        const look::Rect thumb{x + thumbLeft(), y, thumbWidth(), h};
        look::raisedFace(canvas, thumb);
        if (focused()) look::focusMark(canvas, {thumb.left + 3, thumb.top + 3, thumb.width - 6, thumb.height - 6}, core::kBlack);
    } else if (focused()) {
        look::focusMark(canvas, {x + aw, y, width() - 2 * aw, h}, core::kBlack);
    }
}

// Steps only while the pointer is over the held part. Leaving it merely pauses the repeat, as the
// timer runs on until the button is released.
void ScrollBar::stepHeldPart() {
    const bool onBar = m_pointerY >= 0 && m_pointerY < height();
    const int aw = arrowWidth();
    switch (m_held) {
    case Part::LeftArrow:
        if (onBar && m_pointerX >= 0 && m_pointerX < aw) setPosition(m_position - m_smallChange);
        break;
    case Part::RightArrow:
        if (onBar && m_pointerX >= width() - aw && m_pointerX < width()) setPosition(m_position + m_smallChange);
        break;
    // The track pages until the thumb reaches the pointer.
    case Part::PageLeft:
        if (onBar && m_pointerX >= aw && m_pointerX < thumbLeft()) setPosition(m_position - m_largeChange);
        break;
    case Part::PageRight:
        if (onBar && m_pointerX >= thumbLeft() + thumbWidth() && m_pointerX < width() - aw)
            setPosition(m_position + m_largeChange);
        break;
    default: break;
    }
}

// The timer is added to the form on the first press that needs it and then reused. Its first tick
// switches from the long delay to the repeat rate, so the delay must be set again for each press.
void ScrollBar::startRepeat() {
    if (!m_repeat) {
        m_repeat = &owner().add<Timer>(name() + ".repeat", kRepeatDelayMs, false);
        m_repeat->onTimer = [this](Timer& timer) {
            timer.setInterval(kRepeatRateMs);
            stepHeldPart();
        };
    }
    m_repeat->setInterval(kRepeatDelayMs);
    m_repeat->setEnabled(true);
}

void ScrollBar::mouseDown(MouseButton button, int x, int y) {
    if (button == MouseButton::Left) {
        m_pointerX = x;
        m_pointerY = y;
        const int aw = arrowWidth();
        if (thumbWidth() > 0 && x >= thumbLeft() && x < thumbLeft() + thumbWidth() && x >= aw && x < width() - aw) {
            m_held = Part::Thumb;
            // Keeps the grabbed point under the pointer: a thumb at 92 pressed at 97 stores 5, and
            // moving to 98 asks for a left edge of 93.
            m_grabOffset = x - thumbLeft();
        } else {
            m_held = x < aw                 ? Part::LeftArrow
                     : x >= width() - aw    ? Part::RightArrow
                     : x < thumbLeft()      ? Part::PageLeft
                                            : Part::PageRight;
            stepHeldPart();
            startRepeat();
        }
        invalidate();
    }
    Control::mouseDown(button, x, y);
}

// The pointer is noted whatever is held, because the timer's steps have no coordinates of their
// own.
void ScrollBar::mouseMove(int x, int y) {
    m_pointerX = x;
    m_pointerY = y;
    if (m_held == Part::Thumb) setPosition(positionAtThumbLeft(x - m_grabOffset));
    Control::mouseMove(x, y);
}

void ScrollBar::mouseUp(MouseButton button, int x, int y) {
    if (button == MouseButton::Left && m_held != Part::None) {
        m_held = Part::None;
        // No timer exists yet if only the thumb has been held so far.
        if (m_repeat) m_repeat->setEnabled(false);
        invalidate();
    }
    Control::mouseUp(button, x, y);
}

// The notches are limited to 100 either way before they are multiplied by the small change.
void ScrollBar::mouseWheel(int notches) {
    // Up (away from the user) goes left, as Up and Left do on the keyboard.
    if (notches != 0) setPosition(m_position - std::clamp(notches, -100, 100) * m_smallChange);
}

// These keys count as handled even at the ends, where the position cannot move.
bool ScrollBar::keyDown(KeyCode key, KeyModifiers) {
    switch (key) {
    case key::kLeft: case key::kUp: setPosition(m_position - m_smallChange); return true;
    case key::kRight: case key::kDown: setPosition(m_position + m_smallChange); return true;
    case key::kPageUp: setPosition(m_position - m_largeChange); return true;
    case key::kPageDown: setPosition(m_position + m_largeChange); return true;
    case key::kHome: setPosition(m_min); return true;
    case key::kEnd: setPosition(m_max); return true;
    default: return false;
    }
}

} // namespace jk::ui
