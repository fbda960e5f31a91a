#include "platform/headless/HeadlessHost.h"

#include "platform/ui/MonitorLayout.h"

#include <algorithm>

namespace jk::headless {

using ui::HostEvent;

HeadlessHost::HeadlessHost(int screenWidth, int screenHeight)
    : HeadlessHost(std::vector<ui::Rect>{{0, 0, screenWidth, screenHeight}}) {}

HeadlessHost::HeadlessHost(const std::vector<ui::Rect>& monitors)
    : m_bounds(ui::coveringBounds(monitors)) {
    if (m_bounds.width <= 0 || m_bounds.height <= 0) m_bounds = {0, 0, 1, 1};
    m_screen = {m_bounds.width, m_bounds.height};
}

void HeadlessHost::push(HostEvent event) { m_events.push_back(event); }

void HeadlessHost::keyDown(ui::WindowId window, ui::KeyCode key) {
    push({HostEvent::Type::KeyDown, window, key, ui::MouseButton::Left, 0, 0});
}

void HeadlessHost::mouseDown(ui::WindowId window, ui::MouseButton button, int x, int y) {
    push({HostEvent::Type::MouseDown, window, 0, button, x, y});
}

void HeadlessHost::mouseMove(ui::WindowId window, int x, int y) {
    push({HostEvent::Type::MouseMove, window, 0, ui::MouseButton::Left, x, y});
}

void HeadlessHost::mouseUp(ui::WindowId window, ui::MouseButton button, int x, int y) {
    push({HostEvent::Type::MouseUp, window, 0, button, x, y});
}

void HeadlessHost::closeRequest(ui::WindowId window) {
    push({HostEvent::Type::CloseRequest, window, 0, ui::MouseButton::Left, 0, 0});
}

void HeadlessHost::resize(ui::WindowId window, int width, int height) {
    Window* w = find(window);
    if (!w) return;
    w->size = {std::max(width, 1), std::max(height, 1)};
    core::Bitmap shown(w->size.width, w->size.height);
    w->shown = std::move(shown);
    push({HostEvent::Type::Resized, window, 0, ui::MouseButton::Left, w->size.width, w->size.height});
}

void HeadlessHost::loseDisplay() {
    push({HostEvent::Type::DisplayLost, 0, 0, ui::MouseButton::Left, 0, 0});
}

HeadlessHost::Window* HeadlessHost::find(ui::WindowId id) {
    const auto it = m_windows.find(id);
    return it == m_windows.end() || it->second.destroyed ? nullptr : &it->second;
}

const HeadlessHost::Window* HeadlessHost::window(ui::WindowId id) const {
    const auto it = m_windows.find(id);
    return it == m_windows.end() ? nullptr : &it->second;
}

const ui::Cursor* HeadlessHost::pointerShape() const {
    if (m_cursor == 0 || m_cursor > m_cursors.size()) return nullptr;
    return &m_cursors[m_cursor - 1];
}

ui::WindowId HeadlessHost::createWindow(const ui::WindowSpec& spec) {
    Window w;
    w.spec = spec;
    switch (spec.kind) {
    case ui::WindowKind::FullScreen:
        w.size = m_screen;
        w.left = m_bounds.x;
        w.top = m_bounds.y;
        break;
    case ui::WindowKind::Dialog:
        w.size = {std::max(spec.clientWidth, 1), std::max(spec.clientHeight, 1)};
        break;
    case ui::WindowKind::Foreign: {
        const auto it = m_foreign.find(spec.foreignWindow);
        if (it == m_foreign.end()) return 0;
        w.size = it->second;
        break;
    }
    }
    w.shown = core::Bitmap(w.size.width, w.size.height);
    const ui::WindowId id = m_nextWindow++;
    m_windows.emplace(id, std::move(w));
    return id;
}

void HeadlessHost::destroyWindow(ui::WindowId window) {
    if (Window* w = find(window)) {
        w->destroyed = true;
        w->visible = false;
    }
}

void HeadlessHost::showWindow(ui::WindowId window, bool visible) {
    if (Window* w = find(window)) w->visible = visible;
}

void HeadlessHost::raiseWindow(ui::WindowId window) {
    if (Window* w = find(window)) ++w->raised;
}

ui::Size HeadlessHost::windowSize(ui::WindowId window) const {
    const Window* w = this->window(window);
    return w ? w->size : ui::Size{};
}

std::optional<HostEvent> HeadlessHost::pollEvent() {
    if (m_events.empty()) return std::nullopt;
    HostEvent e = m_events.front();
    m_events.pop_front();
    return e;
}

void HeadlessHost::waitEvent(std::uint64_t deadlineMs) {
    if (m_events.empty() && onIdle) onIdle();
    if (m_events.empty()) m_now = std::max(m_now, deadlineMs);
}

ui::CursorId HeadlessHost::createCursor(const ui::Cursor& cursor) {
    m_cursors.push_back(cursor);
    return static_cast<ui::CursorId>(m_cursors.size());
}

void HeadlessHost::warpPointer(int x, int y) {
    m_pointerX = x;
    m_pointerY = y;
}

void HeadlessHost::present(ui::WindowId window, const core::Bitmap& bitmap, int x, int y) {
    Window* w = find(window);
    if (!w) return;
    ++w->presents;
    w->lastX = x;
    w->lastY = y;
    const int x0 = std::max(0, -x), y0 = std::max(0, -y);
    const int x1 = std::min(bitmap.width(), w->shown.width() - x);
    const int y1 = std::min(bitmap.height(), w->shown.height() - y);
    if (x0 >= x1) return;
    for (int row = y0; row < y1; ++row)
        std::copy(bitmap.row(row) + x0, bitmap.row(row) + x1, w->shown.row(y + row) + x + x0);
}

ui::MessageResult HeadlessHost::messageBox(const std::string& text, const std::string& caption,
                                           ui::MessageIcon icon, ui::MessageButtons buttons) {
    m_messages.push_back({text, caption, icon, buttons});
    return messageAnswer;
}

} // namespace jk::headless
