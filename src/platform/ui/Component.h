#pragma once
// The parts of a form, found by name. A Component has a name and a Tag; a
// Control adds a rectangle (relative to its parent control, or to the form),
// visibility, enabling and mouse events. Dialog controls derive from Control and
// override paint() and the input hooks; handlers set by the program go in the
// on... slots so that one handler can serve several controls.

#include "platform/core/Bitmap.h"
#include "platform/ui/Input.h"

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

namespace jk::ui {

class Form;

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
    void setEnabled(bool enabled) { m_enabled = enabled; }
    /// Visible and enabled up the parent chain: only then does it take the mouse.
    bool showing() const;
    bool takesInput() const;
    /// Left and top in form coordinates.
    int formLeft() const;
    int formTop() const;

    /// Draws the control into the form's canvas with its top-left corner at (x, y).
    virtual void paint(core::Bitmap& canvas, int x, int y) const;

    // Input hooks; positions in the control's own coordinates. The defaults call
    // the slots below.
    virtual void mouseDown(MouseButton button, int x, int y);
    virtual void mouseMove(int x, int y);
    virtual void mouseUp(MouseButton button, int x, int y);
    virtual void click();

    std::function<void(Control& sender, MouseButton, int x, int y)> onMouseDown;
    std::function<void(Control& sender, int x, int y)> onMouseMove;
    std::function<void(Control& sender, MouseButton, int x, int y)> onMouseUp;
    std::function<void(Control& sender)> onClick;

private:
    Control* m_parent;
    std::int16_t m_left = 0;
    std::int16_t m_top = 0;
    std::int16_t m_width = 0;
    std::int16_t m_height = 0;
    bool m_visible = true;
    bool m_enabled = true;
};

/// A picture: a control holding a bitmap (hidden pictures are the program's art store).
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
