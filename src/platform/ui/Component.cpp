/*
 * Holds the state shared by the parts of a form and passes changes to the owning form, which
 * handles repainting and focus. Positions are relative to the parent, so form coordinates,
 * visibility and readiness for input are worked out by walking up the parent chain. The default
 * mouse and click hooks only call the matching slot if it is set, so an override that should still
 * reach the program's handler has to call the base version.
 */
#include "platform/ui/Component.h"

#include "platform/ui/Form.h"

#include <algorithm>

namespace jk::ui {

core::FontDescription dialogFont() { return core::FontDescription{"Arial", -12, 400, 0, false}; }

Component::Component(Form& owner, std::string name) : m_owner(owner), m_name(std::move(name)) {}

Component::~Component() = default;

Control::Control(Form& owner, std::string name, Control* parent)
    : Component(owner, std::move(name)), m_parent(parent),
      // Until the program says otherwise, Tab follows the order of creation.
      m_tabOrder(static_cast<int>(owner.components().size())), m_font(dialogFont()) {}

// Stores the bounds cut to 16 bits and asks for no repaint, unlike setVisible() and setEnabled().
void Control::setBounds(int left, int top, int width, int height) {
    m_left = static_cast<std::int16_t>(left);
    m_top = static_cast<std::int16_t>(top);
    m_width = static_cast<std::int16_t>(width);
    m_height = static_cast<std::int16_t>(height);
}

void Control::setVisible(bool visible) {
    if (m_visible == visible) return;
    // The flag changes before the form is called, so a look through showing() or takesInput() from
    // there already sees the new state.
    m_visible = visible;
    owner().invalidate();
    owner().checkFocus();
}

void Control::setEnabled(bool enabled) {
    if (m_enabled == enabled) return;
    m_enabled = enabled;
    owner().invalidate();
    owner().checkFocus();
}

void Control::invalidate() const { owner().invalidate(); }

void Control::setFont(const core::FontDescription& font) {
    m_font = font;
    invalidate();
}

void Control::setFontColor(core::Pixel color) {
    if (m_fontColor == color) return;
    m_fontColor = color;
    invalidate();
}

bool Control::focused() const { return owner().focusedControl() == this; }

void Control::setFocus() { owner().setFocusedControl(this); }

// One hidden ancestor is enough to hide the control, whatever its own flag says.
bool Control::showing() const {
    for (const Control* c = this; c; c = c->m_parent)
        if (!c->m_visible) return false;
    return true;
}

bool Control::takesInput() const {
    for (const Control* c = this; c; c = c->m_parent)
        if (!c->m_visible || !c->m_enabled) return false;
    return true;
}

// Adds up the offsets along the chain: a control at 5 inside a parent at 20 lies at 25 in the
// form.
int Control::formLeft() const {
    int x = 0;
    for (const Control* c = this; c; c = c->m_parent) x += c->m_left;
    return x;
}

int Control::formTop() const {
    int y = 0;
    for (const Control* c = this; c; c = c->m_parent) y += c->m_top;
    return y;
}

void Control::paint(core::Bitmap&, int, int) const {}

void Control::mouseDown(MouseButton button, int x, int y) {
    if (onMouseDown) onMouseDown(*this, button, x, y);
}

void Control::mouseMove(int x, int y) {
    if (onMouseMove) onMouseMove(*this, x, y);
}

void Control::mouseUp(MouseButton button, int x, int y) {
    if (onMouseUp) onMouseUp(*this, button, x, y);
}

void Control::click() {
    if (onClick) onClick(*this);
}

bool Control::keyDown(KeyCode, KeyModifiers) { return false; }

void Control::textInput(std::string_view) {}

void Picture::setBitmap(core::Bitmap bitmap) {
    m_bitmap = std::move(bitmap);
    // The control's size is 16-bit, so a larger bitmap is capped at 32767 here instead of wrapping
    // to a negative size.
    setWidth(static_cast<std::int16_t>(std::min(m_bitmap.width(), 32767)));
    setHeight(static_cast<std::int16_t>(std::min(m_bitmap.height(), 32767)));
    // A hidden picture can be replaced without repainting the form.
    if (showing()) owner().invalidate();
}

void Picture::paint(core::Bitmap& canvas, int x, int y) const {
    // A plain clipped copy of the picture's top-left part that fits the control.
    const int w = std::min<int>(width(), m_bitmap.width());
    const int h = std::min<int>(height(), m_bitmap.height());
    // The visible part in the picture's own coordinates, ends excluded. With x = -5, a width of 20
    // and a canvas 100 wide, columns 5 to 19 go to canvas columns 0 to 14.
    const int x0 = std::max(0, -x), y0 = std::max(0, -y);
    const int x1 = std::min(w, canvas.width() - x), y1 = std::min(h, canvas.height() - y);
    // A picture wholly off to one side would give std::copy a reversed range; rows need no such
    // test, since their loop then runs zero times.
    if (x0 >= x1) return;
    for (int row = y0; row < y1; ++row)
        std::copy(m_bitmap.row(row) + x0, m_bitmap.row(row) + x1, canvas.row(y + row) + x + x0);
}

} // namespace jk::ui
