#include "platform/ui/Form.h"

#include "platform/ui/Application.h"
#include "platform/ui/Component.h"

#include <exception>

namespace jk::ui {
namespace {

bool sameName(std::string_view a, std::string_view b) {
    // Names are compared without regard to ASCII case, as the old lookup did.
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        char x = a[i], y = b[i];
        if (x >= 'A' && x <= 'Z') x = static_cast<char>(x - 'A' + 'a');
        if (y >= 'A' && y <= 'Z') y = static_cast<char>(y - 'A' + 'a');
        if (x != y) return false;
    }
    return true;
}

} // namespace

Form::Form(Application& app, FormStyle style) : m_app(app), m_style(std::move(style)) {
    m_window = m_app.host().createWindow(WindowSpec{m_style.kind, m_style.clientWidth,
                                                    m_style.clientHeight, m_style.caption,
                                                    m_style.foreignWindow, m_style.icon});
}

Form::~Form() {
    m_components.clear();  // timers leave the application's list first
    if (m_window != 0) m_app.host().destroyWindow(m_window);
}

int Form::clientWidth() const { return m_window ? m_app.host().windowSize(m_window).width : 0; }
int Form::clientHeight() const { return m_window ? m_app.host().windowSize(m_window).height : 0; }

void Form::show() {
    if (m_window == 0) return;
    if (!m_visible) {
        m_visible = true;
        m_app.host().showWindow(m_window, true);
        m_dirty = true;
        m_app.host().raiseWindow(m_window);
        FormShow();
    } else {
        m_app.host().raiseWindow(m_window);
    }
}

void Form::hide() {
    if (!m_visible) return;
    m_visible = false;
    m_leftDown = false;
    m_captured = nullptr;
    m_app.host().showWindow(m_window, false);
}

void Form::close() {
    hide();
    if (this == m_app.mainForm()) m_app.m_quit = true;
}

int Form::showModal() { return m_app.runModal(*this); }

void Form::present(const core::Bitmap& bitmap, int x, int y) {
    if (m_window != 0) m_app.host().present(m_window, bitmap, x, y);
}

core::BitmapView Form::drawTarget(int x, int y, int width, int height) {
    if (m_window == 0) return {};
    return m_app.host().drawTarget(m_window, x, y, width, height);
}

void Form::presentTarget(int x, int y, int width, int height) {
    if (m_window != 0) m_app.host().presentTarget(m_window, x, y, width, height);
}

Component* Form::findComponent(std::string_view name) const {
    for (const auto& c : m_components)
        if (sameName(c->name(), name)) return c.get();
    return nullptr;
}

void Form::runCreate() {
    try {
        FormCreate();
    } catch (const std::exception& error) {
        m_app.showError(error);
    }
}

void Form::runDestroy() {
    if (m_destroyed) return;
    m_destroyed = true;
    try {
        FormDestroy();
    } catch (const std::exception&) {
        // The program is ending; an error here must not keep the other forms alive.
    }
}

void Form::releaseWindow() {
    m_visible = false;
    m_leftDown = false;
    m_captured = nullptr;
    if (m_window != 0) m_app.host().destroyWindow(m_window);
    m_window = 0;
}

void Form::dispatch(const HostEvent& event) {
    switch (event.type) {
    case HostEvent::Type::KeyDown: FormKeyDown(event.key); break;
    case HostEvent::Type::CloseRequest: close(); break;
    case HostEvent::Type::Resized:
        FormResize(event.x, event.y);
        m_dirty = true;
        break;
    case HostEvent::Type::DisplayLost: break;
    default: dispatchMouse(event); break;
    }
}

Control* Form::controlAt(int x, int y) const {
    // Later components lie over earlier ones, and children are added after their parent.
    for (auto it = m_components.rbegin(); it != m_components.rend(); ++it) {
        auto* c = (*it)->as<Control>();
        if (!c || !c->takesInput()) continue;
        const int l = c->formLeft(), t = c->formTop();
        if (x >= l && y >= t && x < l + c->width() && y < t + c->height()) return c;
    }
    return nullptr;
}

void Form::dispatchMouse(const HostEvent& e) {
    // While the left button is down every mouse event goes to the pressed target.
    Control* target = m_leftDown ? m_captured : controlAt(e.x, e.y);
    const int cx = target ? e.x - target->formLeft() : e.x;
    const int cy = target ? e.y - target->formTop() : e.y;
    switch (e.type) {
    case HostEvent::Type::MouseDown:
        if (e.button == MouseButton::Left && !m_leftDown) {
            m_leftDown = true;
            m_captured = target;
        }
        if (target) target->mouseDown(e.button, cx, cy);
        else FormMouseDown(e.button, cx, cy);
        break;
    case HostEvent::Type::MouseMove:
        if (target) target->mouseMove(cx, cy);
        else FormMouseMove(cx, cy);
        break;
    case HostEvent::Type::MouseUp: {
        const bool releases = e.button == MouseButton::Left && m_leftDown;
        if (releases) {
            m_leftDown = false;
            m_captured = nullptr;
        }
        if (target) target->mouseUp(e.button, cx, cy);
        else FormMouseUp(e.button, cx, cy);
        // A click is a press and release on the same target, delivered after the release.
        if (releases && m_visible && controlAt(e.x, e.y) == target) {
            const bool onForm = e.x >= 0 && e.y >= 0 && e.x < clientWidth() && e.y < clientHeight();
            if (target) target->click();
            else if (onForm) FormClick();
        }
        break;
    }
    default: break;
    }
}

void Form::paintIfDirty() {
    if (!m_dirty || !m_visible) return;
    m_dirty = false;
    core::Bitmap canvas(clientWidth(), clientHeight());
    canvas.fill(m_style.color);
    FormPaint(canvas);
    for (const auto& c : m_components)
        if (auto* control = c->as<Control>(); control && control->showing())
            control->paint(canvas, control->formLeft(), control->formTop());
    present(canvas, 0, 0);
}

} // namespace jk::ui
