/*
 * Draws a framed list of radio buttons and turns clicks and arrow keys into a selection. Painting
 * and hit testing share rowTop and rowHeight, so a click lands on the row that is seen. User input
 * goes through select, which reports a change by onChange, while setItemIndex and setItems change
 * the selection silently.
 */
#include "platform/ui/RadioGroup.h"

#include "platform/ui/Look.h"

#include <cmath>

namespace jk::ui {
namespace {

constexpr int kCircle = 12;
constexpr int kItemLeft = 8;
constexpr int kCaptionLeft = kItemLeft + kCircle + 5;

// A round button drawn pixel by pixel from the distance to its centre: two shaded
// rings, a white inside and, when selected, a black dot. No pixel is blended.
void drawCircle(core::Bitmap& canvas, int x, int y, bool selected, bool enabled) {
    for (int row = 0; row < kCircle; ++row) {
        for (int col = 0; col < kCircle; ++col) {
            // Measured from pixel centres, so the circle is symmetric about the point between
            // columns 5 and 6: column 0 lies at -5.5, column 11 at 5.5.
            const double dx = col + 0.5 - kCircle / 2.0, dy = row + 0.5 - kCircle / 2.0;
            const double r = std::sqrt(dx * dx + dy * dy);
            // Splits the rings along the diagonal, dark at the upper left and light at the lower
            // right, for a sunken look.
            const bool upperLeft = dx + dy < 0;
            core::Pixel p;
            // Pixels outside the circle are left alone, so the ground shows at the corners.
            if (r >= 6.0) continue;
            if (r >= 5.0) p = upperLeft ? look::kShadow : look::kHighlight;
            else if (r >= 4.0) p = upperLeft ? look::kDarkShadow : look::kFace;
            else if (selected && r < 2.0) p = enabled ? core::kBlack : look::kShadow;
            else p = enabled ? core::kWhite : look::kFace;
            look::fill(canvas, {x + col, y + row, 1, 1}, p);
        }
    }
}

} // namespace

RadioGroup::RadioGroup(Form& owner, std::string name, Control* parent)
    : Control(owner, std::move(name), parent) {}

void RadioGroup::setCaption(std::string caption) {
    m_caption = std::move(caption);
    invalidate();
}

void RadioGroup::setItems(std::vector<std::string> items) {
    m_items = std::move(items);
    // The index is kept, not the item: the same index may now name another text.
    if (m_itemIndex >= static_cast<int>(m_items.size())) m_itemIndex = -1;
    invalidate();
}

void RadioGroup::setItemIndex(int index) {
    if (index < 0 || index >= static_cast<int>(m_items.size())) index = -1;
    if (index == m_itemIndex) return;
    m_itemIndex = index;
    invalidate();
}

// With a height of 100, a caption line of 13 and three items, the first row starts at 15 and each
// is (100 - 15 - 4) / 3 = 27 high. Pixels left over by the division stay below the last row. The
// floor of 1 keeps itemAt from dividing by zero.
int RadioGroup::rowHeight() const {
    const int n = static_cast<int>(m_items.size());
    if (n == 0) return 0;
    const int top = rowTop(0);
    return std::max(1, (height() - top - 4) / n);
}

int RadioGroup::rowTop(int i) const {
    // The rows share the room below the caption evenly.
    const int captionHeight = look::lineHeight(look::fontsOf(*this), font());
    const int first = captionHeight + 2;
    // Must return before rowHeight is called, since rowHeight itself asks for rowTop(0); otherwise
    // the two would call each other without end.
    if (i == 0) return first;
    return first + i * rowHeight();
}

int RadioGroup::itemAt(int x, int y) const {
    if (x < 0 || x >= width() || m_items.empty()) return -1;
    const int h = rowHeight();
    // Points above the first row are ruled out before dividing, because division rounds towards
    // zero and would give item 0 for them.
    const int i = h > 0 && y >= rowTop(0) ? (y - rowTop(0)) / h : -1;
    return i >= 0 && i < static_cast<int>(m_items.size()) ? i : -1;
}

void RadioGroup::paint(core::Bitmap& canvas, int x, int y) const {
    core::FontLibrary& fonts = look::fontsOf(*this);
    const int lineHeight = look::lineHeight(fonts, font());
    // An etched frame whose top edge runs through the caption's middle.
    const int frameTop = y + lineHeight / 2;
    const int frameHeight = height() - lineHeight / 2;
    look::frame(canvas, {x, frameTop, width() - 1, frameHeight - 1}, look::kShadow, look::kShadow);
    // The light frame lies one pixel right of and below the dark one; both are a pixel smaller
    // than the control to stay inside it.
    look::frame(canvas, {x + 1, frameTop + 1, width() - 1, frameHeight - 1}, look::kHighlight, look::kHighlight);
    const core::Pixel ink = enabled() ? fontColor() : look::kShadow;
    const look::TextStyle style{font(), ink, false};
    const look::Rect clip{x, y, width(), height()};
    if (!m_caption.empty()) {
        const int w = look::textWidth(fonts, m_caption, font());
        // Blanks the frame behind the caption, two pixels beyond the text on either side.
        look::fill(canvas, {x + 6, y, w + 4, lineHeight}, core::kBlack);
        look::drawText(canvas, fonts, x + 8, y, m_caption, style, clip);
    }
    const int h = rowHeight();
    for (int i = 0; i < static_cast<int>(m_items.size()); ++i) {
        const int top = y + rowTop(i);
        drawCircle(canvas, x + kItemLeft, top + (h - kCircle) / 2, i == m_itemIndex, enabled());
        const int textTop = top + (h - lineHeight) / 2;
        const std::string& item = m_items[static_cast<std::size_t>(i)];
        look::drawText(canvas, fonts, x + kCaptionLeft, textTop, item, style, clip);
        // The focus mark goes round the selected item, or the first when none is.
        if (focused() && i == std::max(m_itemIndex, 0)) {
            const int w = look::textWidth(fonts, item, font());
            look::focusMark(canvas, {x + kCaptionLeft - 2, textTop - 1, w + 4, lineHeight + 2}, fontColor());
        }
    }
}

// An index out of range is ignored here, whereas setItemIndex would clear the selection. So a
// click that itemAt answers with -1 leaves the selection as it was.
void RadioGroup::select(int index) {
    if (index < 0 || index >= static_cast<int>(m_items.size())) return;
    const bool moved = index != m_itemIndex;
    setItemIndex(index);
    if (moved && onChange) onChange(*this);
}

void RadioGroup::mouseDown(MouseButton button, int x, int y) {
    if (button == MouseButton::Left) select(itemAt(x, y));
    Control::mouseDown(button, x, y);
}

bool RadioGroup::keyDown(KeyCode key, KeyModifiers) {
    const int n = static_cast<int>(m_items.size());
    int next;
    // The selection stops at both ends without wrapping. From none (-1), either direction picks
    // item 0.
    if (key == key::kUp || key == key::kLeft) next = m_itemIndex < 0 ? 0 : std::max(m_itemIndex - 1, 0);
    else if (key == key::kDown || key == key::kRight) next = std::min(m_itemIndex + 1, n - 1);
    else return false;
    // With no items, Down gives a next of -1; the arrow is still taken as handled.
    if (n == 0) return true;
    // Compared before select, which overwrites m_itemIndex.
    const bool moved = next != m_itemIndex;
    select(next);
    // An arrow that moves the selection clicks the new button, as a mouse click would.
    if (moved) click();
    return true;
}

} // namespace jk::ui
