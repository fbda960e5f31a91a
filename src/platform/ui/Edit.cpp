/*
 * Keeps a line of text, a caret index into it and a flag for the whole text being selected, and
 * changes them from keys, typed text and presses. Edits by the user end in changed, which asks for
 * a repaint and then calls the handler, while setText only repaints. Painting also settles the
 * horizontal scroll, and mouseDown relies on that value to turn a press into a caret place.
 */
#include "platform/ui/Edit.h"

#include "platform/ui/Look.h"

#include <algorithm>
#include <cstdlib>

namespace jk::ui {
namespace {

// Text starts this far inside the border.
constexpr int kInset = 4;
// The ground of selected text.
constexpr core::Pixel kSelection = core::rgb(0, 0, 128);

} // namespace

Edit::Edit(Form& owner, std::string name, Control* parent) : Control(owner, std::move(name), parent) {}

void Edit::setText(std::string text) {
    m_text = std::move(text);
    m_caret = m_text.size();
    m_allSelected = false;
    invalidate();
}

void Edit::selectAll() {
    m_allSelected = !m_text.empty();
    m_caret = m_text.size();
    invalidate();
}

// Neither repaints nor notifies: the caller does so through changed, so typing over a selection
// reports one change, not two.
bool Edit::eraseSelection() {
    if (!m_allSelected) return false;
    m_allSelected = false;
    m_text.clear();
    m_caret = 0;
    return true;
}

void Edit::setColor(core::Pixel color) {
    m_color = color;
    invalidate();
}

// The handler runs last, when text and caret already have their new values.
void Edit::changed() {
    invalidate();
    if (onChange) onChange(*this);
}

void Edit::paint(core::Bitmap& canvas, int x, int y) const {
    const look::Rect r{x, y, width(), height()};
    look::fill(canvas, r, m_color);
    look::sunkenBorder(canvas, r);
    core::FontLibrary& fonts = look::fontsOf(*this);
    const look::Rect inside{x + 2, y + 2, width() - 4, height() - 4};
    const int lineHeight = look::lineHeight(fonts, font());
    // The inset on both sides and one pixel for the caret come off: a box 100 wide has 96 inside
    // and a room of 91. The floor of 1 covers boxes narrower than their insets.
    const int room = std::max(1, inside.width - 2 * (kInset - 2) - 1);
    // Scroll the text so that the caret stays in sight.
    const int caretX = look::textWidth(fonts, std::string_view(m_text).substr(0, m_caret), font());
    // With a room of 91, a caret at 120 scrolls the text to 29, and a caret moved back to 10 then
    // scrolls it to 10. In between, the scroll stays as it was.
    if (caretX - m_scroll > room) m_scroll = caretX - room;
    if (caretX < m_scroll) m_scroll = caretX;
    const int textLeft = x + kInset - m_scroll, textTop = y + (height() - lineHeight) / 2;
    const look::TextStyle style{font(), enabled() ? fontColor() : look::kShadow, false};
    const bool selection = m_allSelected && focused();
    if (selection) {
        const int w = look::textWidth(fonts, m_text, font());
        look::fill(canvas, look::Rect{textLeft, textTop, w, lineHeight}, kSelection);
    }
    look::drawText(canvas, fonts, textLeft, textTop, m_text, style, inside);
    if (focused() && !selection) look::fill(canvas, {textLeft + caretX, textTop, 1, lineHeight}, fontColor());
}

void Edit::mouseDown(MouseButton button, int x, int y) {
    if (button == MouseButton::Left) {
        // The caret goes to the character boundary nearest the press.
        core::FontLibrary& fonts = look::fontsOf(*this);
        // Undoes the textLeft offset of paint, giving a distance from the start of the text with
        // the scroll last painted.
        const int target = x - kInset + m_scroll;
        std::size_t best = 0;
        int bestDistance = std::abs(target);
        for (std::size_t i = 1; i <= m_text.size(); ++i) {
            const int d = std::abs(look::textWidth(fonts, std::string_view(m_text).substr(0, i), font()) - target);
            // The strict comparison keeps the earlier boundary when two are equally near.
            if (d < bestDistance) best = i, bestDistance = d;
        }
        m_caret = best;
        m_allSelected = false;
        invalidate();
    }
    Control::mouseDown(button, x, y);
}

bool Edit::keyDown(KeyCode key, KeyModifiers) {
    // With the whole text selected, the caret's own place does not matter: a key removes
    // everything, ends the selection, goes on to the form or is swallowed.
    if (m_allSelected) {
        switch (key) {
        case key::kBackspace: case key::kDelete:
            eraseSelection();
            changed();
            return true;
        // Left and Right end the selection at its start and its end.
        case key::kLeft: case key::kHome: m_caret = 0; break;
        case key::kRight: case key::kEnd: m_caret = m_text.size(); break;
        case key::kReturn: case key::kEscape: return false;
        default: return true;
        }
        m_allSelected = false;
        invalidate();
        return true;
    }
    switch (key) {
    case key::kBackspace:
        if (m_caret > 0) {
            // The caret steps back first, so it indexes the character being removed and ends where
            // that one stood.
            m_text.erase(--m_caret, 1);
            changed();
        }
        return true;
    case key::kDelete:
        if (m_caret < m_text.size()) {
            m_text.erase(m_caret, 1);
            changed();
        }
        return true;
    case key::kLeft: if (m_caret > 0) --m_caret; break;
    case key::kRight: if (m_caret < m_text.size()) ++m_caret; break;
    case key::kHome: m_caret = 0; break;
    case key::kEnd: m_caret = m_text.size(); break;
    // Enter and Escape belong to the dialog; every other key is the text box's own,
    // its characters arriving as typed text.
    case key::kReturn: case key::kEscape: return false;
    default: return true;
    }
    invalidate();
    return true;
}

void Edit::textInput(std::string_view latin1) {
    // The selection goes before the room is counted: with a limit of 10 and 10 characters
    // selected, 10 new ones fit instead of none.
    eraseSelection();
    // The limit holds typing back only; a longer text the program set stays whole.
    std::size_t room = m_maxLength == 0 ? latin1.size()
                       : m_text.size() >= m_maxLength ? 0
                                                      : m_maxLength - m_text.size();
    const std::string_view typed = latin1.substr(0, std::min(room, latin1.size()));
    if (typed.empty()) return;
    m_text.insert(m_caret, typed);
    m_caret += typed.size();
    changed();
}

void Edit::focusChanged(bool focused) {
    if (focused && m_autoSelect) selectAll();
    else m_allSelected = false;
    invalidate();
}

} // namespace jk::ui
