#include "platform/sdl/SdlHost.h"

#include "platform/core/Bitmap.h"
#include "platform/ui/Cursor.h"

#include <SDL.h>

#include <algorithm>
#include <set>
#include <span>
#include <cstdlib>
#include <cstring>
#include <string_view>
#include <vector>

namespace jk::sdl {
namespace {

using ui::HostEvent;
using ui::KeyCode;

KeyCode keyCode(SDL_Keycode k) {
    namespace key = ui::key;
    if (k >= SDLK_a && k <= SDLK_z) return static_cast<KeyCode>('A' + (k - SDLK_a));
    if (k >= SDLK_0 && k <= SDLK_9) return static_cast<KeyCode>('0' + (k - SDLK_0));
    if (k >= SDLK_F1 && k <= SDLK_F12) return static_cast<KeyCode>(key::kF1 + (k - SDLK_F1));
    switch (k) {
    case SDLK_BACKSPACE: return key::kBackspace;
    case SDLK_TAB: return key::kTab;
    case SDLK_RETURN: case SDLK_KP_ENTER: return key::kReturn;
    case SDLK_LSHIFT: case SDLK_RSHIFT: return key::kShift;
    case SDLK_LCTRL: case SDLK_RCTRL: return key::kControl;
    case SDLK_LALT: case SDLK_RALT: return key::kAlt;
    case SDLK_ESCAPE: return key::kEscape;
    case SDLK_SPACE: return key::kSpace;
    case SDLK_PAGEUP: return key::kPageUp;
    case SDLK_PAGEDOWN: return key::kPageDown;
    case SDLK_END: return key::kEnd;
    case SDLK_HOME: return key::kHome;
    case SDLK_LEFT: return key::kLeft;
    case SDLK_UP: return key::kUp;
    case SDLK_RIGHT: return key::kRight;
    case SDLK_DOWN: return key::kDown;
    case SDLK_INSERT: return key::kInsert;
    case SDLK_DELETE: return key::kDelete;
    default: return key::kOther;
    }
}

std::optional<ui::MouseButton> mouseButton(Uint8 b) {
    switch (b) {
    case SDL_BUTTON_LEFT: return ui::MouseButton::Left;
    case SDL_BUTTON_RIGHT: return ui::MouseButton::Right;
    case SDL_BUTTON_MIDDLE: return ui::MouseButton::Middle;
    default: return std::nullopt;
    }
}

// Both are 0x00RRGGBB in a 32-bit word, the layout of core::Bitmap.
bool sameLayout(Uint32 format) {
    return format == SDL_PIXELFORMAT_RGB888 || format == SDL_PIXELFORMAT_ARGB8888;
}

} // namespace

struct SdlHost::Impl {
    SdlOptions options;
    struct Texture {
        SDL_Renderer* renderer = nullptr;
        SDL_Texture* texture = nullptr;
    };
    std::map<ui::WindowId, Texture> textures;
    std::vector<SDL_Cursor*> cursors;  // id n is cursors[n - 1]
    std::set<ui::WindowId> surfaced;   // windows shown through their surface
    // Each window's surface at its last present: a new one holds none of the earlier
    // presents, so the first present into it shows the whole bitmap.
    std::map<ui::WindowId, SDL_Surface*> lastSurface;

    SDL_Window* window(ui::WindowId id) const { return id ? SDL_GetWindowFromID(id) : nullptr; }
    void presentSurface(ui::WindowId id, SDL_Window* w, const core::Bitmap& b, int x, int y,
                        std::span<const core::Rect> rects);
    /// An uncovered window or a new window surface, told to the form as Expose.
    std::optional<HostEvent> exposeEvent(const SDL_WindowEvent& e);
    void presentTexture(ui::WindowId id, SDL_Window* w, const core::Bitmap& b, int x, int y);
};

std::optional<HostEvent> SdlHost::Impl::exposeEvent(const SDL_WindowEvent& e) {
    if (e.event == SDL_WINDOWEVENT_EXPOSED) {
        // The surface keeps the last frame; show it again at once where it was uncovered,
        // before the form presents anew.
        SDL_Window* w = window(e.windowID);
        if (w && surfaced.count(e.windowID)) SDL_UpdateWindowSurface(w);
    } else if (e.event != SDL_WINDOWEVENT_SIZE_CHANGED) {
        // A new size means a new surface with none of the earlier presents in it.
        return std::nullopt;
    }
    return HostEvent{HostEvent::Type::Expose, e.windowID, 0, ui::MouseButton::Left, 0, 0};
}

SdlHost::SdlHost(const SdlOptions& options) : m_impl(std::make_unique<Impl>()) {
    m_impl->options = options;
    // Let the system's own blanking and power saving go on while the saver runs.
    SDL_SetHint(SDL_HINT_VIDEO_ALLOW_SCREENSAVER, "1");
    // The window surface in plain memory is the fastest way to show a frame; the
    // default would route it through a software OpenGL.
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    // Signals are the window layer's (ui::TerminationSignals), and closing the last
    // window is the forms' business.
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    SDL_SetHint(SDL_HINT_QUIT_ON_LAST_WINDOW_CLOSE, "0");
    SDL_SetHint(SDL_HINT_MOUSE_FOCUS_CLICKTHROUGH, "1");
    // With nothing to connect to, say so before SDL's probing prints its own complaints.
    const auto unset = [](const char* name) {
        const char* v = std::getenv(name);
        return !v || !*v;
    };
    if (!options.allowOffscreen && unset("DISPLAY") && unset("WAYLAND_DISPLAY"))
        throw NoDisplay("cannot open the display: DISPLAY is not set");
    if (SDL_Init(SDL_INIT_VIDEO) != 0)
        throw NoDisplay(std::string("cannot open the display: ") + SDL_GetError());
    // With no DISPLAY, SDL quietly falls back to a driver that shows nothing.
    const char* driver = SDL_GetCurrentVideoDriver();
    const std::string_view name = driver ? driver : "";
    if (!options.allowOffscreen && (name.empty() || name == "offscreen" || name == "dummy")) {
        SDL_Quit();
        throw NoDisplay("cannot open the display (is DISPLAY set?)");
    }
}

SdlHost::~SdlHost() {
    for (auto& [id, t] : m_impl->textures) {
        if (t.texture) SDL_DestroyTexture(t.texture);
        if (t.renderer) SDL_DestroyRenderer(t.renderer);
    }
    for (SDL_Cursor* c : m_impl->cursors)
        if (c) SDL_FreeCursor(c);
    SDL_Quit();
}

ui::WindowId SdlHost::createWindow(const ui::WindowSpec& spec) {
    SDL_Window* w = nullptr;
    Uint32 flags = SDL_WINDOW_HIDDEN | SDL_WINDOW_ALWAYS_ON_TOP;
    if (spec.kind == ui::WindowKind::FullScreen) {
        // Without a window manager the fullscreen flag alone keeps the creation
        // size, so the window is also created at the display's bounds.
        SDL_Rect r{0, 0, 640, 480};
        SDL_GetDisplayBounds(0, &r);
        flags |= SDL_WINDOW_BORDERLESS | SDL_WINDOW_FULLSCREEN_DESKTOP | SDL_WINDOW_SKIP_TASKBAR;
        w = SDL_CreateWindow(spec.caption.c_str(), r.x, r.y, r.w, r.h, flags);
    } else {
        w = SDL_CreateWindow(spec.caption.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                             std::max(spec.clientWidth, 1), std::max(spec.clientHeight, 1), flags);
    }
    return w ? SDL_GetWindowID(w) : 0;
}

void SdlHost::destroyWindow(ui::WindowId window) {
    if (auto it = m_impl->textures.find(window); it != m_impl->textures.end()) {
        if (it->second.texture) SDL_DestroyTexture(it->second.texture);
        if (it->second.renderer) SDL_DestroyRenderer(it->second.renderer);
        m_impl->textures.erase(it);
    }
    m_impl->surfaced.erase(window);
    m_impl->lastSurface.erase(window);
    if (SDL_Window* w = m_impl->window(window)) SDL_DestroyWindow(w);
}

void SdlHost::showWindow(ui::WindowId window, bool visible) {
    if (SDL_Window* w = m_impl->window(window)) visible ? SDL_ShowWindow(w) : SDL_HideWindow(w);
}

void SdlHost::raiseWindow(ui::WindowId window) {
    if (SDL_Window* w = m_impl->window(window)) SDL_RaiseWindow(w);
}

ui::Size SdlHost::windowSize(ui::WindowId window) const {
    ui::Size s;
    if (SDL_Window* w = m_impl->window(window)) SDL_GetWindowSize(w, &s.width, &s.height);
    return s;
}

std::optional<HostEvent> SdlHost::pollEvent() {
    SDL_Event e;
    while (SDL_PollEvent(&e)) {
        switch (e.type) {
        case SDL_KEYDOWN:
            return HostEvent{HostEvent::Type::KeyDown, e.key.windowID, keyCode(e.key.keysym.sym),
                             ui::MouseButton::Left, 0, 0};
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP:
            if (auto b = mouseButton(e.button.button))
                return HostEvent{e.type == SDL_MOUSEBUTTONDOWN ? HostEvent::Type::MouseDown
                                                               : HostEvent::Type::MouseUp,
                                 e.button.windowID, 0, *b, e.button.x, e.button.y};
            break;
        case SDL_MOUSEMOTION:
            return HostEvent{HostEvent::Type::MouseMove, e.motion.windowID, 0,
                             ui::MouseButton::Left, e.motion.x, e.motion.y};
        case SDL_WINDOWEVENT:
            if (e.window.event == SDL_WINDOWEVENT_CLOSE)
                return HostEvent{HostEvent::Type::CloseRequest, e.window.windowID, 0,
                                 ui::MouseButton::Left, 0, 0};
            if (auto exposed = m_impl->exposeEvent(e.window)) return exposed;
            break;
        default: break;
        }
    }
    return std::nullopt;
}

std::uint64_t SdlHost::nowMs() const { return SDL_GetTicks64(); }

void SdlHost::waitEvent(std::uint64_t deadlineMs) {
    const std::uint64_t now = SDL_GetTicks64();
    if (deadlineMs <= now) return;
    const std::uint64_t wait = std::min<std::uint64_t>(deadlineMs - now, 1000);
    SDL_WaitEventTimeout(nullptr, static_cast<int>(wait));
}

ui::CursorId SdlHost::createCursor(const ui::Cursor& cursor) {
    constexpr int n = ui::Cursor::kSize;
    Uint8 data[n * n / 8] = {};
    Uint8 mask[n * n / 8] = {};
    for (int y = 0; y < n; ++y) {
        for (int x = 0; x < n; ++x) {
            const int byte = (y * n + x) / 8;
            const Uint8 bit = static_cast<Uint8>(0x80u >> (x % 8));
            // SDL: data 1 + mask 1 black, 0 + 1 white, 1 + 0 inverted, 0 + 0 transparent.
            switch (cursor.dot(x, y)) {
            case ui::Cursor::Dot::Black: data[byte] |= bit; mask[byte] |= bit; break;
            case ui::Cursor::Dot::White: mask[byte] |= bit; break;
            case ui::Cursor::Dot::Inverted: data[byte] |= bit; break;
            case ui::Cursor::Dot::Transparent: break;
            }
        }
    }
    SDL_Cursor* c = SDL_CreateCursor(data, mask, n, n, cursor.hotX(), cursor.hotY());
    if (!c) return 0;
    m_impl->cursors.push_back(c);
    return static_cast<ui::CursorId>(m_impl->cursors.size());
}

void SdlHost::setCursor(ui::CursorId cursor) {
    SDL_Cursor* c = cursor > 0 && cursor <= m_impl->cursors.size() ? m_impl->cursors[cursor - 1]
                                                                   : SDL_GetDefaultCursor();
    if (c) SDL_SetCursor(c);
}

void SdlHost::showPointer(bool visible) { SDL_ShowCursor(visible ? SDL_ENABLE : SDL_DISABLE); }

void SdlHost::warpPointer(int x, int y) { SDL_WarpMouseGlobal(x, y); }

namespace {

/// The rectangles of a picture shown at (x, y), cut to the picture (when its bounds are
/// given) and to the window, empty ones left out: X11's update of a rectangle with a
/// negative corner comes out wrong, so none is ever passed.
std::vector<SDL_Rect> windowParts(std::span<const core::Rect> rects,
                                  std::optional<core::Rect> picture, int x, int y, int windowW,
                                  int windowH) {
    std::vector<SDL_Rect> parts;
    parts.reserve(rects.size());
    for (const core::Rect& r : rects) {
        const core::Rect from = picture ? core::intersection(r, *picture) : r;
        const core::Rect to = core::intersection({from.x + x, from.y + y, from.w, from.h},
                                                 {0, 0, windowW, windowH});
        if (!to.empty()) parts.push_back({to.x, to.y, to.w, to.h});
    }
    return parts;
}

} // namespace

void SdlHost::Impl::presentSurface(ui::WindowId id, SDL_Window* w, const core::Bitmap& b, int x,
                                   int y, std::span<const core::Rect> rects) {
    SDL_Surface* s = SDL_GetWindowSurface(w);
    if (!s) return;
    surfaced.insert(id);
    const core::Rect whole{0, 0, b.width(), b.height()};
    SDL_Surface*& last = lastSurface[id];
    if (last != s) rects = std::span(&whole, 1);
    last = s;

    const std::vector<SDL_Rect> parts = windowParts(rects, whole, x, y, s->w, s->h);
    if (parts.empty()) return;
    if (sameLayout(s->format->format)) {
        if (SDL_MUSTLOCK(s)) SDL_LockSurface(s);
        auto* pixels = static_cast<Uint8*>(s->pixels);
        for (const SDL_Rect& part : parts) {
            const std::size_t bytes = static_cast<std::size_t>(part.w) * 4;
            for (int row = part.y; row < part.y + part.h; ++row)
                std::memcpy(pixels + static_cast<std::ptrdiff_t>(row) * s->pitch + part.x * 4,
                            b.row(row - y) + (part.x - x), bytes);
        }
        if (SDL_MUSTLOCK(s)) SDL_UnlockSurface(s);
    } else {
        SDL_Surface* src = SDL_CreateRGBSurfaceWithFormatFrom(
            const_cast<core::Pixel*>(b.data()), b.width(), b.height(), 32, b.stride() * 4,
            SDL_PIXELFORMAT_RGB888);
        if (!src) return;
        for (const SDL_Rect& part : parts) {
            SDL_Rect from{part.x - x, part.y - y, part.w, part.h};
            SDL_Rect to = part;
            SDL_BlitSurface(src, &from, s, &to);
        }
        SDL_FreeSurface(src);
    }
    SDL_UpdateWindowSurfaceRects(w, parts.data(), static_cast<int>(parts.size()));
}

void SdlHost::Impl::presentTexture(ui::WindowId id, SDL_Window* w, const core::Bitmap& b, int x,
                                   int y) {
    Texture& t = textures[id];
    int ww = 0, wh = 0;
    SDL_GetWindowSize(w, &ww, &wh);
    if (!t.renderer) t.renderer = SDL_CreateRenderer(w, -1, 0);
    if (!t.renderer) return;
    int tw = 0, th = 0;
    if (t.texture) SDL_QueryTexture(t.texture, nullptr, nullptr, &tw, &th);
    if (!t.texture || tw != ww || th != wh) {
        if (t.texture) SDL_DestroyTexture(t.texture);
        t.texture = SDL_CreateTexture(t.renderer, SDL_PIXELFORMAT_RGB888,
                                      SDL_TEXTUREACCESS_STREAMING, ww, wh);
        if (!t.texture) return;
    }
    SDL_Rect dst{std::max(x, 0), std::max(y, 0), 0, 0};
    dst.w = std::min(x + b.width(), ww) - dst.x;
    dst.h = std::min(y + b.height(), wh) - dst.y;
    if (dst.w > 0 && dst.h > 0) {
        const core::Pixel* first = b.row(dst.y - y) + (dst.x - x);
        SDL_UpdateTexture(t.texture, &dst, first, b.stride() * 4);
    }
    SDL_RenderCopy(t.renderer, t.texture, nullptr, nullptr);
    SDL_RenderPresent(t.renderer);
}

void SdlHost::present(ui::WindowId window, const core::Bitmap& bitmap, int x, int y) {
    const core::Rect whole{0, 0, bitmap.width(), bitmap.height()};
    present(window, bitmap, x, y, std::span(&whole, 1));
}

void SdlHost::present(ui::WindowId window, const core::Bitmap& bitmap, int x, int y,
                      std::span<const core::Rect> rects) {
    SDL_Window* w = m_impl->window(window);
    if (!w || bitmap.empty()) return;
    // The texture is drawn whole each time, so it takes the whole bitmap.
    if (m_impl->options.useTexture) m_impl->presentTexture(window, w, bitmap, x, y);
    else m_impl->presentSurface(window, w, bitmap, x, y, rects);
}

core::BitmapView SdlHost::drawTarget(ui::WindowId window, int x, int y, int width, int height) {
    SDL_Window* w = m_impl->window(window);
    if (!w || m_impl->options.useTexture || width <= 0 || height <= 0) return {};
    SDL_Surface* s = SDL_GetWindowSurface(w);
    // Only a surface that needs no locking keeps its pixels where they are between frames.
    if (!s || !s->pixels || SDL_MUSTLOCK(s) || !sameLayout(s->format->format) || s->pitch % 4 != 0)
        return {};
    if (x < 0 || y < 0 || width > s->w - x || height > s->h - y) return {};
    auto* first = static_cast<Uint8*>(s->pixels) + static_cast<std::ptrdiff_t>(y) * s->pitch +
                  static_cast<std::ptrdiff_t>(x) * 4;
    return core::BitmapView(reinterpret_cast<core::Pixel*>(first), width, height, s->pitch / 4);
}

void SdlHost::presentTarget(ui::WindowId window, int x, int y,
                            std::span<const core::Rect> rects) {
    SDL_Window* w = m_impl->window(window);
    SDL_Surface* s = w ? SDL_GetWindowSurface(w) : nullptr;
    if (!s) return;
    m_impl->surfaced.insert(window);
    std::vector<SDL_Rect> parts = windowParts(rects, std::nullopt, x, y, s->w, s->h);
    if (!parts.empty()) SDL_UpdateWindowSurfaceRects(w, parts.data(), static_cast<int>(parts.size()));
}

ui::Size SdlHost::screenSize() const {
    SDL_Rect r{0, 0, 0, 0};
    if (SDL_GetDisplayBounds(0, &r) != 0) return {};
    return {r.w, r.h};
}

ui::MessageResult SdlHost::messageBox(const std::string& text, const std::string& caption,
                                      ui::MessageIcon icon, ui::MessageButtons buttons) {
    Uint32 flags = icon == ui::MessageIcon::Stop      ? SDL_MESSAGEBOX_ERROR
                   : icon == ui::MessageIcon::Warning ? SDL_MESSAGEBOX_WARNING
                                                      : SDL_MESSAGEBOX_INFORMATION;
    using R = ui::MessageResult;
    std::vector<SDL_MessageBoxButtonData> list;
    switch (buttons) {
    case ui::MessageButtons::Ok:
        list = {{SDL_MESSAGEBOX_BUTTON_RETURNKEY_DEFAULT | SDL_MESSAGEBOX_BUTTON_ESCAPEKEY_DEFAULT,
                 static_cast<int>(R::Ok), "OK"}};
        break;
    case ui::MessageButtons::OkCancel:
        list = {{SDL_MESSAGEBOX_BUTTON_RETURNKEY_DEFAULT, static_cast<int>(R::Ok), "OK"},
                {SDL_MESSAGEBOX_BUTTON_ESCAPEKEY_DEFAULT, static_cast<int>(R::Cancel), "Cancel"}};
        break;
    case ui::MessageButtons::YesNo:
        list = {{SDL_MESSAGEBOX_BUTTON_RETURNKEY_DEFAULT, static_cast<int>(R::Yes), "Yes"},
                {SDL_MESSAGEBOX_BUTTON_ESCAPEKEY_DEFAULT, static_cast<int>(R::No), "No"}};
        break;
    }
    const SDL_MessageBoxData data{flags, nullptr, caption.c_str(), text.c_str(),
                                  static_cast<int>(list.size()), list.data(), nullptr};
    int pressed = -1;
    if (SDL_ShowMessageBox(&data, &pressed) != 0 || pressed < 0)
        return buttons == ui::MessageButtons::Ok ? R::Ok : buttons == ui::MessageButtons::YesNo ? R::No : R::Cancel;
    return static_cast<R>(pressed);
}

} // namespace jk::sdl
