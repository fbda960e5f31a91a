#pragma once
// A one-line text box: white text on black in a sunken 3-D border, with a caret
// while focused. With auto-select on, taking the focus selects the whole text, so
// that typing replaces it. Typed text comes as text input (Latin-1); Backspace, Delete, Left, Right,
// Home and End edit and move the caret; of the other keys only Enter and Escape
// go on to the form. The length limit applies to typing only: a longer text set
// by the program is shown and kept whole.

#include "platform/ui/Component.h"

#include <cstddef>
#include <functional>
#include <string>

namespace jk::ui {

class Edit : public Control {
public:
    Edit(Form& owner, std::string name, Control* parent = nullptr);

    /// The text, in Latin-1.
    const std::string& text() const { return m_text; }
    /// Replaces the text, whole, and puts the caret at its end. Calls no handler.
    void setText(std::string text);
    /// The most characters typing may make; 0 is no limit.
    std::size_t maxLength() const { return m_maxLength; }
    void setMaxLength(std::size_t length) { m_maxLength = length; }
    /// The caret's place: the number of characters before it.
    std::size_t caret() const { return m_caret; }
    /// Whether the whole text is selected (typing, Backspace or Delete then replace it).
    bool allSelected() const { return m_allSelected; }
    void selectAll();
    /// Whether taking the focus selects the whole text (off unless set).
    bool autoSelect() const { return m_autoSelect; }
    void setAutoSelect(bool on) { m_autoSelect = on; }
    core::Pixel color() const { return m_color; }
    void setColor(core::Pixel color);

    /// Runs after typing or a key changed the text.
    std::function<void(Control& sender)> onChange;

    bool canFocus() const override { return true; }
    void paint(core::Bitmap& canvas, int x, int y) const override;
    void mouseDown(MouseButton button, int x, int y) override;
    bool keyDown(KeyCode key, KeyModifiers modifiers) override;
    void textInput(std::string_view latin1) override;

protected:
    void focusChanged(bool focused) override;

private:
    void changed();
    /// Drops a selected text; true when there was one.
    bool eraseSelection();

    std::string m_text;
    std::size_t m_maxLength = 0;
    std::size_t m_caret = 0;
    core::Pixel m_color = core::kBlack;
    bool m_allSelected = false;
    bool m_autoSelect = false;
    mutable int m_scroll = 0;  // pixels of text scrolled out on the left, to keep the caret seen
};

} // namespace jk::ui
