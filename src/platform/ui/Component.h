#pragma once
// The parts of a form, found by name. A Component has a name and a Tag; a
// Control adds a rectangle (relative to its parent control, or to the form),
// visibility, enabling and mouse events. Dialog controls derive from Control and
// override paint() and the input hooks; handlers set by the program go in the
// on... slots so that one handler can serve several controls.

#include "platform/core/Bitmap.h"
#include "platform/core/Font.h"
#include "platform/ui/Input.h"

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

namespace jk::ui {

class Form;

/// The dialog's text: Arial with a 12-pixel character height, regular, white on the black ground.
inline constexpr core::Pixel kDialogTextColor = core::kWhite;
core::FontDescription dialogFont();

class Component {
public:
    Component(Form& owner, std::string name);
    virtual ~Component();
    Component(const Component&) = delete;
    Component& operator=(const Component&) = delete;

    Form& owner() const { return m_owner; }
    const std::string& name() const { return m_name; }
    std::int32_t tag() const { return m_tag; }
    void setTag(std::int32_t tag) { m_tag = tag; }

    /// This component as a T, or null when it is of another kind.
    template <class T> T* as() { return dynamic_cast<T*>(this); }
    template <class T> const T* as() const { return dynamic_cast<const T*>(this); }

private:
    Form& m_owner;
    std::string m_name;
    std::int32_t m_tag = 0;
};

class Control : public Component {
public:
    Control(Form& owner, std::string name, Control* parent = nullptr);

    Control* parent() const { return m_parent; }
    std::int16_t left() const { return m_left; }
    std::int16_t top() const { return m_top; }
    std::int16_t width() const { return m_width; }
    std::int16_t height() const { return m_height; }
    void setLeft(std::int16_t v) { m_left = v; }
    void setTop(std::int16_t v) { m_top = v; }
    void setWidth(std::int16_t v) { m_width = v; }
    void setHeight(std::int16_t v) { m_height = v; }
    void setBounds(int left, int top, int width, int height);

    bool visible() const { return m_visible; }
    void setVisible(bool visible);
    bool enabled() const { return m_enabled; }
    void setEnabled(bool enabled);
    /// Visible and enabled up the parent chain: only then does it take the mouse.
    bool showing() const;
    bool takesInput() const;
    /// Left and top in form coordinates.
    int formLeft() const;
    int formTop() const;
    /// Asks the form to paint again; call it after drawing into a control's picture.
    void invalidate() const;

    /// The text shown in a small box when the pointer rests on the control (disabled too).
    const std::string& hint() const { return m_hint; }
    void setHint(std::string hint) { m_hint = std::move(hint); }

    /// The font and colour of the control's text (the dialog's font unless set).
    const core::FontDescription& font() const { return m_font; }
    void setFont(const core::FontDescription& font);
    core::Pixel fontColor() const { return m_fontColor; }
    void setFontColor(core::Pixel color);

    /// Keyboard focus: Tab visits the controls that can take it, in tab order among
    /// their siblings (children after their parent). The order starts as the order of
    /// creation; tabStop false leaves a control out of the Tab round.
    virtual bool canFocus() const { return false; }
    int tabOrder() const { return m_tabOrder; }
    void setTabOrder(int order) { m_tabOrder = order; }
    bool tabStop() const { return m_tabStop; }
    void setTabStop(bool stop) { m_tabStop = stop; }
    bool focused() const;
    /// Gives this control the keyboard focus, if it can take it.
    void setFocus();

    /// Draws the control into the form's canvas with its top-left corner at (x, y).
    virtual void paint(core::Bitmap& canvas, int x, int y) const;

    // Input hooks; positions in the control's own coordinates. The defaults call
    // the slots below.
    virtual void mouseDown(MouseButton button, int x, int y);
    virtual void mouseMove(int x, int y);
    virtual void mouseUp(MouseButton button, int x, int y);
    virtual void click();
    /// A turn of the wheel over the control (notches above 0: away from the user); most
    /// controls ignore it.
    virtual void mouseWheel(int notches) { (void)notches; }
    /// A key for the focused control; true when the control used it (the form then
    /// does not see it).
    virtual bool keyDown(KeyCode key, KeyModifiers modifiers);
    /// Typed text for the focused control, already in Latin-1.
    virtual void textInput(std::string_view latin1);

    std::function<void(Control& sender, MouseButton, int x, int y)> onMouseDown;
    std::function<void(Control& sender, int x, int y)> onMouseMove;
    std::function<void(Control& sender, MouseButton, int x, int y)> onMouseUp;
    std::function<void(Control& sender)> onClick;

protected:
    /// Called when the control gains or loses the keyboard focus.
    virtual void focusChanged(bool focused) { (void)focused; }

private:
    friend class Form;

    Control* m_parent;
    std::int16_t m_left = 0;
    std::int16_t m_top = 0;
    std::int16_t m_width = 0;
    std::int16_t m_height = 0;
    bool m_visible = true;
    bool m_enabled = true;
    bool m_tabStop = true;
    int m_tabOrder = 0;
    std::string m_hint;
    core::FontDescription m_font;
    core::Pixel m_fontColor = kDialogTextColor;
};

/// A picture: a control holding a bitmap (hidden pictures are the program's art store).
/// A handler may draw into bitmap() and then call invalidate() to show it.
class Picture : public Control {
public:
    using Control::Control;

    const core::Bitmap& bitmap() const { return m_bitmap; }
    core::Bitmap& bitmap() { return m_bitmap; }
    /// Replaces the picture; the control takes the bitmap's size.
    void setBitmap(core::Bitmap bitmap);
    void paint(core::Bitmap& canvas, int x, int y) const override;

private:
    core::Bitmap m_bitmap;
};

/// A rectangle shape; the saver keeps the dragged brick's outline in one.
class Shape : public Control {
public:
    using Control::Control;
};

} // namespace jk::ui
