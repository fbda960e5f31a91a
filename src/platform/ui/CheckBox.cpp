/*
 * Paints a check box and keeps its tick. Click and Space both end in click(), which flips the
 * state through setChecked() and then lets the base class call the program's handler.
 */
#include "platform/ui/CheckBox.h"

#include "platform/ui/Look.h"

#include <array>

namespace jk::ui {
namespace {

constexpr int kBox = 13;
constexpr int kCaptionLeft = kBox + 4;

// The tick, drawn into the box's white inside.
constexpr std::array<const char*, 7> kTick{
    "......#", ".....##", "#...###", "##.###.", "#####..", ".###...", "..#....",
};

} // namespace

CheckBox::CheckBox(Form& owner, std::string name, Control* parent) : Control(owner, std::move(name), parent) {}

void CheckBox::setCaption(std::string caption) {
    m_caption = std::move(caption);
    invalidate();
}

void CheckBox::setChecked(bool checked) {
    // Setting the state it already has costs no repaint.
    if (m_checked == checked) return;
    m_checked = checked;
    invalidate();
}

void CheckBox::paint(core::Bitmap& canvas, int x, int y) const {
    // Centres the box on the control's height: 17 pixels high leaves (17 - 13) / 2 = 2 above it.
    const int boxTop = y + (height() - kBox) / 2;
    const look::Rect box{x, boxTop, kBox, kBox};
    look::fill(canvas, box, enabled() ? core::kWhite : look::kFace);
    look::sunkenBorder(canvas, box);
    if (m_checked) {
        const core::Pixel ink = enabled() ? core::kBlack : look::kShadow;
        // The 7 by 7 tick starts 3 pixels in, which leaves 3 on the far side too, as 3 + 7 + 3 =
        // 13.
        for (int row = 0; row < 7; ++row)
            for (int col = 0; col < 7; ++col)
                if (kTick[static_cast<std::size_t>(row)][col] == '#')
                    look::fill(canvas, {box.left + 3 + col, box.top + 3 + row, 1, 1}, ink);
    }
    core::FontLibrary& fonts = look::fontsOf(*this);
    const int lineHeight = look::lineHeight(fonts, font());
    const int textTop = y + (height() - lineHeight) / 2;
    const look::TextStyle style{font(), enabled() ? fontColor() : look::kShadow, false};
    look::drawText(canvas, fonts, x + kCaptionLeft, textTop, m_caption, style, {x, y, width(), height()});
    if (focused()) {
        const int w = look::textWidth(fonts, m_caption, font());
        look::focusMark(canvas, {x + kCaptionLeft - 2, textTop - 1, w + 4, lineHeight + 2}, fontColor());
    }
}

void CheckBox::click() {
    // The tick changes before the handler runs, so onClick reads the new state from checked().
    setChecked(!m_checked);
    Control::click();
}

bool CheckBox::keyDown(KeyCode key, KeyModifiers) {
    if (key != key::kSpace) return false;
    click();
    return true;
}

} // namespace jk::ui
