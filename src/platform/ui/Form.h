#pragma once
// A form: one window of the program with its components. A derived form adds
// its components in its constructor (the form's definition) and overrides the
// handlers it needs. The application creates forms (createForm), which runs
// FormCreate; FormDestroy runs once when the application destroys the form.

#include "platform/core/Bitmap.h"
#include "platform/ui/Host.h"
#include "platform/ui/Input.h"

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace jk::ui {

class Application;
class Component;
class Control;

struct FormStyle {
    WindowKind kind = WindowKind::FullScreen;
    int clientWidth = 0;
    int clientHeight = 0;
    std::string caption;
    core::Pixel color = core::kBlack;  ///< shown where nothing else is drawn
    std::uint64_t foreignWindow = 0;   ///< WindowKind::Foreign: the window drawn into
    const core::Bitmap* icon = nullptr;  ///< 0xAARRGGBB; must outlive the form's window

    /// Borderless, topmost, over the whole screen: the saver.
    static FormStyle fullScreen() { return {}; }
    /// A fixed-size dialog frame with a close box, centred and topmost.
    static FormStyle dialog(std::string caption, int clientWidth, int clientHeight) {
        return {WindowKind::Dialog, clientWidth, clientHeight, std::move(caption), core::kBlack};
    }
    /// Drawing into someone else's window (a screen-saver daemon's), whatever its size.
    static FormStyle foreign(std::uint64_t window) {
        FormStyle style;
        style.kind = WindowKind::Foreign;
        style.foreignWindow = window;
        return style;
    }
};

inline constexpr int kModalNone = 0;
inline constexpr int kModalOk = 1;
inline constexpr int kModalCancel = 2;

class Form {
public:
    Form(Application& app, FormStyle style);
    virtual ~Form();
    Form(const Form&) = delete;
    Form& operator=(const Form&) = delete;

    Application& application() const { return m_app; }
    WindowId window() const { return m_window; }
    const FormStyle& style() const { return m_style; }
    int clientWidth() const;
    int clientHeight() const;
    std::int32_t tag() const { return m_tag; }
    void setTag(std::int32_t tag) { m_tag = tag; }

    /// Shows the form (FormShow runs each time it becomes visible) and brings it to the front.
    void show();
    void hide();
    bool visible() const { return m_visible; }
    /// What the close box does: hides the form; closing the main window ends the loop.
    void close();
    /// Shows the form and runs the loop until it is hidden or a modal result is set;
    /// other forms take no input meanwhile. Returns the modal result.
    int showModal();
    int modalResult() const { return m_modalResult; }
    /// A result other than kModalNone ends the modal showing.
    void setModalResult(int result) { m_modalResult = result; }

    /// Copies a bitmap into the window with its top-left corner at (x, y).
    void present(const core::Bitmap& bitmap, int x, int y);
    /// The window's own pixels for a width × height picture at (x, y), or an empty view
    /// when the host has none to offer; see Host::drawTarget.
    core::BitmapView drawTarget(int x, int y, int width, int height);
    /// Shows what was drawn into that drawTarget.
    void presentTarget(int x, int y, int width, int height);
    /// Asks for the form to be painted again (background, FormPaint, visible controls).
    void invalidate() { m_dirty = true; }

    /// Adds a component: T(form, name, args...). The form owns it.
    template <class T, class... Args> T& add(std::string name, Args&&... args) {
        auto component = std::make_unique<T>(*this, std::move(name), std::forward<Args>(args)...);
        T& ref = *component;
        m_components.push_back(std::move(component));
        return ref;
    }
    /// The component of that name, or null.
    Component* findComponent(std::string_view name) const;
    const std::vector<std::unique_ptr<Component>>& components() const { return m_components; }
    /// The control that holds the mouse while the left button is down (null: none or the form).
    Control* capturedControl() const { return m_captured; }

protected:
    virtual void FormCreate() {}
    virtual void FormDestroy() {}
    virtual void FormShow() {}
    virtual void FormPaint(core::Bitmap& canvas) { (void)canvas; }
    virtual void FormKeyDown(KeyCode key) { (void)key; }
    virtual void FormClick() {}
    virtual void FormMouseDown(MouseButton button, int x, int y) { (void)button, (void)x, (void)y; }
    virtual void FormMouseMove(int x, int y) { (void)x, (void)y; }
    virtual void FormMouseUp(MouseButton button, int x, int y) { (void)button, (void)x, (void)y; }
    /// The window's client area changed size (its owner resized it).
    virtual void FormResize(int width, int height) { (void)width, (void)height; }

private:
    friend class Application;

    void runCreate();
    void runDestroy();
    void releaseWindow();
    void dispatch(const HostEvent& event);
    void dispatchMouse(const HostEvent& event);
    Control* controlAt(int x, int y) const;
    void paintIfDirty();

    Application& m_app;
    FormStyle m_style;
    WindowId m_window = 0;
    std::int32_t m_tag = 0;
    bool m_visible = false;
    bool m_dirty = false;
    bool m_destroyed = false;
    int m_modalResult = kModalNone;
    std::vector<std::unique_ptr<Component>> m_components;
    // The left button's target from press to release: a control, or the form itself.
    bool m_leftDown = false;
    Control* m_captured = nullptr;
    bool m_pressedOnForm = false;
};

} // namespace jk::ui
