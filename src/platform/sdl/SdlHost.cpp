#include "platform/sdl/SdlHost.h"

#include "platform/core/Bitmap.h"
#include "platform/kernel/Stderr.h"
#include "platform/sdl/DisplayChoice.h"
#include "platform/sdl/MonitorWatch.h"
#include "platform/sdl/WaylandOutputs.h"
#include "platform/sdl/WaylandSession.h"
#include "platform/sdl/X11Enlarger.h"
#include "platform/sdl/X11Session.h"
#include "platform/ui/Cursor.h"
#include "platform/ui/MonitorLayout.h"
#include "platform/ui/Watchdog.h"

#include <SDL.h>
#include <sys/stat.h>

#include <algorithm>
#include <cmath>
#include <numeric>
#include <set>
#include <span>
#include <cstdio>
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
    case SDL_BUTTON_X1: return ui::MouseButton::X1;
    case SDL_BUTTON_X2: return ui::MouseButton::X2;
    default: return std::nullopt;
    }
}

ui::KeyModifiers modifiers(Uint16 mod) {
    ui::KeyModifiers m = ui::modifier::kNone;
    if (mod & KMOD_SHIFT) m |= ui::modifier::kShift;
    if (mod & KMOD_CTRL) m |= ui::modifier::kControl;
    if (mod & KMOD_ALT) m |= ui::modifier::kAlt;
    return m;
}

HostEvent textInputEvent(const SDL_TextInputEvent& e) {
    HostEvent event{HostEvent::Type::TextInput, e.windowID, 0, ui::MouseButton::Left, 0, 0,
                    ui::modifier::kNone, {}};
    event.text.assign(e.text, strnlen(e.text, sizeof e.text));
    return event;
}

// SDL_Init connects to the session bus for its input-method and inhibit calls. With
// no address given and no bus in XDG_RUNTIME_DIR, libdbus would start one with
// `dbus-launch --autolaunch`, whose daemon and small window outlive the saver. A
// saver needs no bus, so it gives an address of a kind libdbus does not know, which
// fails at once (SDL then never tries again); a given address, or the user's bus
// where libdbus looks first, is used as before.
void keepFromStartingABus() {
    if (std::getenv("DBUS_SESSION_BUS_ADDRESS")) return;
    if (const char* runtime = std::getenv("XDG_RUNTIME_DIR"); runtime && *runtime) {
        struct stat s {};
        if (stat((std::string(runtime) + "/bus").c_str(), &s) == 0 && S_ISSOCK(s.st_mode)) return;
    }
    setenv("DBUS_SESSION_BUS_ADDRESS", "disabled:", 0);
}

// Both are 0x00RRGGBB in a 32-bit word, the layout of core::Bitmap.
bool sameLayout(Uint32 format) {
    return format == SDL_PIXELFORMAT_RGB888 || format == SDL_PIXELFORMAT_ARGB8888;
}

// The icon as SDL wants it, with alpha: opaque where the mask is black (or everywhere
// without a mask), clear around the shape.
void setWindowIcon(SDL_Window* w, const core::Bitmap& icon, const core::Bitmap* mask) {
    if (icon.empty()) return;
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, icon.width(), icon.height(), 32, SDL_PIXELFORMAT_ARGB8888);
    if (!s) return;
    for (int y = 0; y < icon.height(); ++y) {
        auto* row = reinterpret_cast<Uint32*>(static_cast<Uint8*>(s->pixels) + static_cast<std::ptrdiff_t>(y) * s->pitch);
        for (int x = 0; x < icon.width(); ++x) {
            const bool shows = !mask || x >= mask->width() || y >= mask->height() ||
                               (mask->at(x, y) & 0xFFFFFF) == core::kBlack;
            row[x] = (shows ? 0xFF000000u : 0u) | (icon.at(x, y) & 0xFFFFFFu);
        }
    }
    SDL_SetWindowIcon(w, s);
    SDL_FreeSurface(s);
}

// A dialog: centred, fixed size, typed as a dialog for the window manager (which
// then gives it a close box only), with the program's icon, taking typed text.
SDL_Window* createDialogWindow(const ui::WindowSpec& spec, Uint32 flags) {
    // The type is read when the window is made, so it is set just for this one.
    SDL_SetHint(SDL_HINT_X11_WINDOW_TYPE, "_NET_WM_WINDOW_TYPE_DIALOG");
    const int width = std::max(spec.clientWidth, 1), height = std::max(spec.clientHeight, 1);
    int x = SDL_WINDOWPOS_CENTERED, y = SDL_WINDOWPOS_CENTERED;
    if (!spec.centreIn.empty()) {
        const core::Rect at = ui::centredIn(spec.centreIn, width, height);
        x = at.x;
        y = at.y;
    }
    SDL_Window* w = SDL_CreateWindow(spec.caption.c_str(), x, y, width, height, flags);
    SDL_SetHint(SDL_HINT_X11_WINDOW_TYPE, "_NET_WM_WINDOW_TYPE_NORMAL");
    if (!w) return nullptr;
    // A close box only: some window managers offer minimise and maximise even to a dialog.
    x11::allowMoveAndCloseOnly(w);
    if (spec.icon) setWindowIcon(w, *spec.icon, spec.iconMask);
    SDL_StartTextInput();
    return w;
}

} // namespace

// Without a window manager nobody hands a new dialog the keyboard, and SDL passes typed
// text only to the window that has it: the dialog takes it itself once it is mapped. A
// window manager (and every Wayland compositor) is left to do it its own way.
void focusDialog(SDL_Window* w) {
    if (SDL_GetWindowFlags(w) & (SDL_WINDOW_BORDERLESS | SDL_WINDOW_HIDDEN)) return;
    if (!x11::windowManagerRuns(w)) SDL_SetWindowInputFocus(w);
}

namespace {

// What each kind of display lets the program do. X11 has it all. A Wayland compositor
// keeps the pointer's place, other clients' windows and the input of other windows to
// itself; the saver covers every output with a window on each.
ui::HostAbilities abilitiesOf(std::string_view driver) {
    if (driver == "x11") return {};
    return {.takeKeyboard = false, .movePointer = false, .adoptForeignWindow = false};
}

} // namespace

struct SdlHost::Impl {
    SdlOptions options;
    bool onX11 = false;  // DisplayChoice picked X; otherwise Wayland (or a test's offscreen)
    ui::HostAbilities abilities;
    // A picture of ours reached the display: a present into a shown window went through.
    bool shown = false;
    // The compositor went away (SDL then sends its quit event): as a lost X connection.
    bool waylandLost = false;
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
    // Full-screen windows on Wayland show their pixels through shared memory of ours.
    std::map<ui::WindowId, std::unique_ptr<wayland::ShmSurface>> shm;
    // The size each window in shared memory last told the form: its output's pixels
    // change without a configure when the window turns out to be on another output.
    std::map<ui::WindowId, ui::Size> toldSize;
    // Dialogs on a scaled Wayland output: drawn in the output's pixels, their sizes in them.
    std::map<ui::WindowId, wayland::PixelRatio> dialogRatios;
    /// Each monitor's rectangle in its output's own pixels: on Wayland SDL has them in
    /// logical pixels, which a scaled output enlarges.
    std::vector<core::Rect> inOutputPixels(std::vector<core::Rect> logical) const;
    /// The ratio a Wayland dialog centred in that monitor (output pixels) is drawn at;
    /// none where the output is not scaled, or scaled by a fraction without viewports.
    std::optional<wayland::PixelRatio> dialogRatioFor(const core::Rect& monitor) const;
    /// A Resized event for the first window whose size in its output's pixels is not the
    /// one last told.
    std::optional<HostEvent> outputResize();
    /// The window's size in its output's own pixels, from its logical size: the same but
    /// on a scaled Wayland output, where our shared memory holds the output's pixels.
    ui::Size pixelSize(ui::WindowId id, int logicalWidth, int logicalHeight) const {
        if (const auto d = dialogRatios.find(id); d != dialogRatios.end()) {
            const wayland::BufferPlan p = d->second.plan(logicalWidth, logicalHeight);
            return {p.width, p.height};
        }
        const auto it = shm.find(id);
        if (it == shm.end()) return {logicalWidth, logicalHeight};
        const wayland::BufferPlan p = it->second->plan(logicalWidth, logicalHeight);
        return {p.width, p.height};
    }
    /// Positions in a window's events in the same pixels as its size.
    HostEvent inPixels(HostEvent event) const;
    // Windows on X whose pictures the server enlarges; null where it cannot.
    std::map<ui::WindowId, std::unique_ptr<x11::ServerEnlarger>> enlargers;
    SDL_Surface* surfaceOf(ui::WindowId id, SDL_Window* w) {
        const auto it = shm.find(id);
        return it != shm.end() ? it->second->surface() : SDL_GetWindowSurface(w);
    }
    /// Shows rectangles of surfaceOf(id); 0 when they went to the display.
    int updateRects(ui::WindowId id, SDL_Window* w, const SDL_Rect* rects, int count) {
        const auto it = shm.find(id);
        if (it == shm.end()) return SDL_UpdateWindowSurfaceRects(w, rects, count);
        return it->second->update(rects, count) ? 0 : -1;
    }

    // Someone else's window we draw into (hack mode): at most one per run.
    ui::WindowId foreign = 0;
    std::uint64_t foreignXid = 0;
    bool foreignGoneReported = false;
    std::set<ui::WindowId> covering;  // the saver's full-screen windows (on X over every monitor)
    // On Wayland the saver's window: one on each output, known above as one.
    std::unique_ptr<wayland::OutputWindows> outputs;
    bool isOutputs(ui::WindowId id) const { return outputs && id == wayland::OutputWindows::kId; }
    /// Forgets what was kept of one of SDL's windows, before it goes.
    void forget(ui::WindowId window);
    /// Shared memory for the parts of the Wayland window that are shown.
    void giveOutputsMemory();
    // The shown covering window holds the keyboard and the pointer (on X).
    x11::GrabKeeper grab;
    bool lostReported = false;

    /// After the display went away no SDL call touches it again: the process ends soon.
    /// The probe's kept connection tells a server's end before SDL meets it inside a
    /// call that would wait for it without end.
    bool lost() const { return waylandLost || (onX11 ? x11::displayGone() : wayland::displayGone()); }
    SDL_Window* window(ui::WindowId id) const {
        return id && !lost() ? SDL_GetWindowFromID(id) : nullptr;
    }
    void presentSurface(ui::WindowId id, SDL_Window* w, const core::Bitmap& b, int x, int y,
                        std::span<const core::Rect> rects);
    /// An uncovered window or a new window surface, told to the form as Expose.
    std::optional<HostEvent> exposeEvent(const SDL_WindowEvent& e);
    void presentTexture(ui::WindowId id, SDL_Window* w, const core::Bitmap& b, int x, int y);
    std::vector<core::Rect> monitors() const;
    SDL_Window* createForeign(const ui::WindowSpec& spec);
    SDL_Window* createCovering(const ui::WindowSpec& spec);
    std::optional<HostEvent> displayEvent(const SDL_Event& e);
    // The monitors as last seen; the covering windows follow them when they change.
    MonitorWatch monitorWatch;
    /// MonitorsChanged when the list differs from the last one seen.
    std::optional<HostEvent> monitorsChanged(const SdlHost& host);
    /// The window the keyboard and pointer are held for: the first covering window shown.
    SDL_Window* grabWindow() const;
    /// A picture went to the window: shown, when the window is (someone else's window
    /// is its owner's to map, and counts as shown).
    void noteShown(SDL_Window* w) {
        if (SDL_GetWindowID(w) == foreign || (SDL_GetWindowFlags(w) & SDL_WINDOW_SHOWN)) shown = true;
    }
};

std::optional<HostEvent> SdlHost::Impl::outputResize() {
    for (auto& [id, told] : toldSize) {
        SDL_Window* w = window(id);
        if (!w) continue;
        int width = 0, height = 0;
        SDL_GetWindowSize(w, &width, &height);
        const ui::Size now = pixelSize(id, width, height);
        if (now == told) continue;
        told = now;
        return HostEvent::of(HostEvent::Type::Resized, id, now.width, now.height);
    }
    return std::nullopt;
}

HostEvent SdlHost::Impl::inPixels(HostEvent event) const {
    using Type = HostEvent::Type;
    if (event.type != Type::MouseDown && event.type != Type::MouseUp && event.type != Type::MouseMove)
        return event;
    SDL_Window* w = shm.count(event.window) ? window(event.window) : nullptr;
    if (!w) return event;
    int width = 0, height = 0;
    SDL_GetWindowSize(w, &width, &height);
    const ui::Size pixels = pixelSize(event.window, width, height);
    if (width <= 0 || height <= 0 || ui::Size{width, height} == pixels) return event;
    // The middle of the logical pixel: its output pixels' own middle at a whole scale.
    const auto scaled = [](int at, int from, int to) {
        return static_cast<int>(std::floor((at + 0.5) * to / from));
    };
    event.x = scaled(event.x, width, pixels.width);
    event.y = scaled(event.y, height, pixels.height);
    return event;
}

std::optional<HostEvent> SdlHost::Impl::exposeEvent(const SDL_WindowEvent& e) {
    if (e.event == SDL_WINDOWEVENT_EXPOSED) {
        // The surface keeps the last frame; show it again at once where it was uncovered,
        // before the form presents anew.
        SDL_Window* w = window(e.windowID);
        if (w && surfaced.count(e.windowID)) {
            if (SDL_Surface* s = surfaceOf(e.windowID, w)) {
                const SDL_Rect whole{0, 0, s->w, s->h};
                updateRects(e.windowID, w, &whole, 1);
            }
        }
        if (const auto it = enlargers.find(e.windowID); w && it != enlargers.end() && it->second)
            it->second->showAgain();
    } else if (e.event != SDL_WINDOWEVENT_SIZE_CHANGED) {
        // A new size means a new surface with none of the earlier presents in it.
        return std::nullopt;
    }
    return HostEvent::of(HostEvent::Type::Expose, e.windowID);
}

SdlHost::SdlHost(const SdlOptions& options) : m_impl(std::make_unique<Impl>()) {
    m_impl->options = options;
    // Let the system's own blanking and power saving go on while the saver runs.
    SDL_SetHint(SDL_HINT_VIDEO_ALLOW_SCREENSAVER, "1");
    // Signals are the window layer's (ui::TerminationSignals), and closing the last
    // window is the forms' business.
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    SDL_SetHint(SDL_HINT_QUIT_ON_LAST_WINDOW_CLOSE, "0");
    SDL_SetHint(SDL_HINT_MOUSE_FOCUS_CLICKTHROUGH, "1");
    // Our handlers before any connection opens, the probe's own included: then no
    // library speaks for us, and none ends the process its own way. (SDL chains its own
    // X error handler to the one it finds, and puts that one back when it closes.)
    x11::installHandlers();
    wayland::installLogHandler();
    // With nothing to connect to, say so before SDL's probing prints its own complaints.
    const DisplayChoice choice = chooseDisplay(probeSession(options.allowOffscreen));
    if (choice.driver.empty()) throw NoDisplay(choice.reason);
    // From here a display that dies or stops while SDL waits on it ends the run all the same.
    if (choice.driver == "x11" || choice.driver == "wayland")
        ui::watchdog::watchDisplay(choice.driver == "x11" ? &x11::displayGone : &wayland::displayGone,
                                   &sayDisplayLost);
    // Overriding, so that the user's own SDL_VIDEODRIVER cannot take SDL elsewhere.
    SDL_SetHintWithPriority(SDL_HINT_VIDEODRIVER, choice.driver.c_str(), SDL_HINT_OVERRIDE);
    m_impl->onX11 = choice.driver == "x11";
    m_impl->abilities = abilitiesOf(choice.driver);
    if (m_impl->onX11) {
        // The window surface in plain memory is the fastest way to show a frame; the
        // default would route it through a software OpenGL. SDL's Wayland driver has no
        // surface in plain memory and always shows one through a renderer.
        SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    }
    // SDL 2.26 reads the app id and the window class from the environment only.
    if (!options.appId.empty()) setenv("SDL_VIDEO_WAYLAND_WMCLASS", options.appId.c_str(), 1);
    if (!options.windowClass.empty()) setenv("SDL_VIDEO_X11_WMCLASS", options.windowClass.c_str(), 1);
    keepFromStartingABus();
    if (SDL_Init(SDL_INIT_VIDEO) != 0)
        throw NoDisplay("cannot open the display (" + choice.reason + "): " + SDL_GetError());
}

ui::HostAbilities SdlHost::abilities() const { return m_impl->abilities; }

bool SdlHost::windowShown() const { return m_impl->shown; }

SdlHost::~SdlHost() {
    // With the connection gone, closing it would only fail again: leave it to the exit.
    // (SDL's second connection would break too, and Xlib ends the process on that.)
    const bool gone = m_impl->lost() || !x11::serverAnswers();
    x11::forgetConnection();
    if (gone) {
        // Its windows went with the compositor; the process ends next.
        (void)m_impl->outputs.release();
        return;
    }
    for (auto& [id, t] : m_impl->textures) {
        if (t.texture) SDL_DestroyTexture(t.texture);
        if (t.renderer) SDL_DestroyRenderer(t.renderer);
    }
    for (SDL_Cursor* c : m_impl->cursors)
        if (c) SDL_FreeCursor(c);
    m_impl->shm.clear();  // its buffers go before the connection they were made on
    m_impl->outputs.reset();
    m_impl->enlargers.clear();
    SDL_Quit();
}

ui::WindowId SdlHost::createWindow(const ui::WindowSpec& spec) {
    if (m_impl->lost()) return 0;
    SDL_Window* w = nullptr;
    if (spec.kind == ui::WindowKind::Foreign) {
        w = m_impl->createForeign(spec);
    } else if (spec.kind == ui::WindowKind::FullScreen && !m_impl->onX11) {
        // Off X a client cannot place a window over other clients' outputs: a window on
        // each, full screen there, each sized by the compositor's configure.
        if (m_impl->outputs) return 0;  // the saver has one full-screen window
        m_impl->outputs = std::make_unique<wayland::OutputWindows>(spec.caption);
        m_impl->outputs->setSizeOf([impl = m_impl.get()](SDL_Window* part) {
            int width = 0, height = 0;
            SDL_GetWindowSize(part, &width, &height);
            return impl->pixelSize(SDL_GetWindowID(part), width, height);
        });
        if (!m_impl->outputs->create()) {
            m_impl->outputs.reset();
            return 0;
        }
        if (spec.icon)
            for (const auto& part : m_impl->outputs->parts())
                setWindowIcon(part.window, *spec.icon, spec.iconMask);
        m_impl->covering.insert(wayland::OutputWindows::kId);
        m_impl->monitorWatch.start(m_impl->monitors(), SDL_GetTicks64());
        return wayland::OutputWindows::kId;
    } else if (spec.kind == ui::WindowKind::FullScreen) {
        w = m_impl->createCovering(spec);
    } else {
        // On a scaled Wayland output the dialog is asked for in the output's pixels; its
        // logical size is a whole number of the ratio's steps that holds them (a column
        // or row to spare at most), so that its buffer meets the output's pixels one to one.
        const auto ratio = m_impl->onX11 ? std::nullopt : m_impl->dialogRatioFor(spec.centreIn);
        if (ratio) {
            const auto steps = [&](int pixels) { return ratio->den * ((pixels + ratio->num - 1) / ratio->num); };
            ui::WindowSpec logical = spec;
            logical.clientWidth = steps(std::max(spec.clientWidth, 1));
            logical.clientHeight = steps(std::max(spec.clientHeight, 1));
            w = createDialogWindow(logical, SDL_WINDOW_HIDDEN | SDL_WINDOW_ALWAYS_ON_TOP);
            if (w) m_impl->dialogRatios[SDL_GetWindowID(w)] = *ratio;
        } else {
            w = createDialogWindow(spec, SDL_WINDOW_HIDDEN | SDL_WINDOW_ALWAYS_ON_TOP);
        }
    }
    if (!w) return 0;
    if (spec.kind == ui::WindowKind::FullScreen && spec.icon) setWindowIcon(w, *spec.icon, spec.iconMask);
    if (m_impl->onX11) x11::watchConnection(w);
    return SDL_GetWindowID(w);
}

void SdlHost::Impl::forget(ui::WindowId window) {
    if (auto it = textures.find(window); it != textures.end()) {
        if (it->second.texture) SDL_DestroyTexture(it->second.texture);
        if (it->second.renderer) SDL_DestroyRenderer(it->second.renderer);
        textures.erase(it);
    }
    surfaced.erase(window);
    lastSurface.erase(window);
    shm.erase(window);
    toldSize.erase(window);
    dialogRatios.erase(window);
    enlargers.erase(window);
}

void SdlHost::Impl::giveOutputsMemory() {
    if (!outputs || !outputs->visible() || options.useTexture) return;
    for (const auto& part : outputs->parts()) {
        if (shm.count(part.id)) continue;
        if (auto memory = wayland::ShmSurface::create(part.window)) {
            shm[part.id] = std::move(memory);
            // The parts are laid out in their logical sizes so far; outputResize tells
            // when the output's own pixels differ.
            int width = 0, height = 0;
            SDL_GetWindowSize(part.window, &width, &height);
            toldSize[part.id] = {width, height};
        }
    }
}

void SdlHost::destroyWindow(ui::WindowId window) {
    if (window == m_impl->foreign) m_impl->foreign = 0;
    m_impl->covering.erase(window);
    if (m_impl->isOutputs(window)) {
        for (const auto& part : m_impl->outputs->parts()) m_impl->forget(part.id);
        if (!m_impl->lost()) m_impl->outputs.reset();
        return;
    }
    m_impl->forget(window);
    // SDL waits on X for the window's unmapping, and on a connection whose server has
    // just gone that wait never ends: a round trip first tells (a lost connection then
    // leaves the window to the exit).
    if (m_impl->onX11 && !x11::serverAnswers()) return;
    if (SDL_Window* w = m_impl->window(window)) SDL_DestroyWindow(w);
    if (m_impl->onX11) m_impl->grab.keep(m_impl->grabWindow());
}

void SdlHost::showWindow(ui::WindowId window, bool visible) {
    // The foreign window's owner alone maps and unmaps it.
    if (window == m_impl->foreign) return;
    if (m_impl->isOutputs(window)) {
        if (m_impl->lost()) return;
        m_impl->outputs->show(visible);
        m_impl->giveOutputsMemory();
        return;
    }
    SDL_Window* w = m_impl->window(window);
    if (!w) return;
    if (!visible) {
        SDL_HideWindow(w);
        return;
    }
    // A window manager drops the state of a window it saw withdrawn, and SDL maps it again
    // without it: a dialog shown a second time (the About box) asks to be on top anew.
    if (m_impl->onX11 && (SDL_GetWindowFlags(w) & SDL_WINDOW_ALWAYS_ON_TOP) && !m_impl->covering.count(window)) {
        SDL_SetWindowAlwaysOnTop(w, SDL_FALSE);
        SDL_SetWindowAlwaysOnTop(w, SDL_TRUE);
    }
    SDL_ShowWindow(w);
    const bool covers = m_impl->covering.count(window) != 0;
    if (const auto d = m_impl->dialogRatios.find(window); d != m_impl->dialogRatios.end())
        if (!m_impl->shm.count(window) && !m_impl->options.useTexture)
            if (auto shm = wayland::ShmSurface::create(w, d->second)) m_impl->shm[window] = std::move(shm);
    if (!m_impl->onX11 && !covers) {
        // SDL 2.26 tells a Wayland compositor a fixed size only when asked after the
        // window has its role, and a compositor reads it when the first picture comes:
        // so here, between the two. A tiling compositor then floats the dialog at its size.
        int width = 0, height = 0;
        SDL_GetWindowSize(w, &width, &height);
        SDL_SetWindowMinimumSize(w, width, height);
        SDL_SetWindowMaximumSize(w, width, height);
    }
    if (m_impl->onX11 && covers) {
        // Held from the first picture on, whatever comes before the next turn of the loop.
        m_impl->grab.keep(m_impl->grabWindow());
        // The window hears nothing of the pointer's entering (x11::GrabKeeper::prepare):
        // where the pointer stands comes as the first move, as it would on entering.
        int px = 0, py = 0, wx = 0, wy = 0, ww = 0, wh = 0;
        SDL_GetGlobalMouseState(&px, &py);
        SDL_GetWindowPosition(w, &wx, &wy);
        SDL_GetWindowSize(w, &ww, &wh);
        if (px >= wx && py >= wy && px < wx + ww && py < wy + wh) {
            SDL_Event motion{};
            motion.type = SDL_MOUSEMOTION;
            motion.motion.windowID = window;
            motion.motion.x = px - wx;
            motion.motion.y = py - wy;
            SDL_PushEvent(&motion);
        }
    }
}

void SdlHost::raiseWindow(ui::WindowId window) {
    if (window == m_impl->foreign) return;
    if (m_impl->isOutputs(window)) {
        if (!m_impl->lost())
            for (const auto& part : m_impl->outputs->parts()) SDL_RaiseWindow(part.window);
        return;
    }
    SDL_Window* w = m_impl->window(window);
    if (!w) return;
    SDL_RaiseWindow(w);
    if (m_impl->onX11) focusDialog(w);
}

void SdlHost::setModalFor(ui::WindowId window, ui::WindowId parent) {
    // Honoured by X11 window managers (as a transient window); elsewhere it fails quietly.
    // Ending it needs nothing: the modal window is hidden then.
    SDL_Window* w = m_impl->window(window);
    SDL_Window* p = m_impl->window(parent);
    if (w && p) SDL_SetWindowModalFor(w, p);
}

ui::Size SdlHost::windowSize(ui::WindowId window) const {
    if (m_impl->isOutputs(window)) return m_impl->outputs->size();
    ui::Size s;
    if (SDL_Window* w = m_impl->window(window)) SDL_GetWindowSize(w, &s.width, &s.height);
    return m_impl->pixelSize(window, s.width, s.height);
}

core::Rect SdlHost::windowBounds(ui::WindowId window) const {
    SDL_Window* w = m_impl->window(window);
    if (!w || m_impl->lost()) return {};
    if (m_impl->onX11) return x11::screenBounds(w);
    // Off X the compositor places windows and tells nobody where.
    return {};
}

std::optional<HostEvent> SdlHost::pollEvent() {
    std::optional<HostEvent> event = pollDisplay();
    if (event) event = m_impl->inPixels(*event);
    else if (!m_impl->lost()) event = m_impl->outputResize();
    if (event && m_impl->outputs) {
        if (event->type == HostEvent::Type::Resized && m_impl->outputs->part(event->window))
            m_impl->outputs->place();
        m_impl->outputs->translate(*event);
    }
    return event;
}

std::optional<HostEvent> SdlHost::pollDisplay() {
    if (m_impl->lost()) {
        if (m_impl->lostReported) return std::nullopt;
        m_impl->lostReported = true;
        sayDisplayLost();
        return HostEvent::of(HostEvent::Type::DisplayLost);
    }
    if (m_impl->onX11) m_impl->grab.keep(m_impl->grabWindow());
    if (auto changed = m_impl->monitorsChanged(*this)) return changed;
    SDL_Event e;
    while (SDL_PollEvent(&e)) {
        // The connection may break while SDL reads it; what it read then means nothing.
        if (m_impl->lost()) return pollDisplay();
        // The window's end may be the server's: then the connection is lost by now.
        if (auto event = m_impl->displayEvent(e)) return m_impl->lost() ? pollDisplay() : event;
        if (m_impl->lost()) return pollDisplay();
        switch (e.type) {
        case SDL_KEYDOWN:
            return HostEvent{HostEvent::Type::KeyDown, e.key.windowID, keyCode(e.key.keysym.sym),
                             ui::MouseButton::Left, 0, 0, modifiers(e.key.keysym.mod), {}};
        case SDL_TEXTINPUT:
            return textInputEvent(e.text);
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP:
            if (auto b = mouseButton(e.button.button))
                return HostEvent{e.type == SDL_MOUSEBUTTONDOWN ? HostEvent::Type::MouseDown
                                                               : HostEvent::Type::MouseUp,
                                 e.button.windowID, 0, *b, e.button.x, e.button.y, ui::modifier::kNone, {}};
            break;
        case SDL_MOUSEMOTION:
            return HostEvent{HostEvent::Type::MouseMove, e.motion.windowID, 0,
                             ui::MouseButton::Left, e.motion.x, e.motion.y, ui::modifier::kNone, {}};
        case SDL_WINDOWEVENT:
            if (e.window.event == SDL_WINDOWEVENT_CLOSE)
                return HostEvent{HostEvent::Type::CloseRequest, e.window.windowID, 0,
                                 ui::MouseButton::Left, 0, 0, ui::modifier::kNone, {}};
            if (e.window.event == SDL_WINDOWEVENT_LEAVE)
                return HostEvent{HostEvent::Type::PointerLeave, e.window.windowID, 0,
                                 ui::MouseButton::Left, 0, 0, ui::modifier::kNone, {}};
            if (e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED) {
                const ui::Size pixels = m_impl->pixelSize(e.window.windowID, e.window.data1, e.window.data2);
                if (const auto told = m_impl->toldSize.find(e.window.windowID); told != m_impl->toldSize.end())
                    told->second = pixels;
                return HostEvent::of(HostEvent::Type::Resized, e.window.windowID, pixels.width, pixels.height);
            }
            // The output whose window the compositor gives the keyboard is the focused one:
            // the primary from then on.
            if (e.window.event == SDL_WINDOWEVENT_FOCUS_GAINED && m_impl->outputs &&
                m_impl->outputs->focused(e.window.windowID))
                return HostEvent::of(HostEvent::Type::MonitorsChanged);
            if (auto exposed = m_impl->exposeEvent(e.window)) return exposed;
            break;
        default: break;
        }
    }
    return std::nullopt;
}

std::uint64_t SdlHost::nowMs() const { return SDL_GetTicks64(); }

void SdlHost::waitEvent(std::uint64_t deadlineMs) {
    if (m_impl->lost()) return;
    const std::uint64_t now = SDL_GetTicks64();
    if (deadlineMs <= now) return;
    const std::uint64_t wait = std::min<std::uint64_t>(deadlineMs - now, 1000);
    if (!x11::waitForInput(static_cast<int>(wait))) SDL_WaitEventTimeout(nullptr, static_cast<int>(wait));
}

ui::CursorId SdlHost::createCursor(const ui::Cursor& cursor) {
    if (m_impl->lost()) return 0;
    const int n = cursor.size();  // a multiple of 32, so every row is whole bytes
    std::vector<Uint8> data(static_cast<std::size_t>(n * n / 8), 0);
    std::vector<Uint8> mask(data.size(), 0);
    for (int y = 0; y < n; ++y) {
        for (int x = 0; x < n; ++x) {
            const auto byte = static_cast<std::size_t>((y * n + x) / 8);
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
    SDL_Cursor* c = SDL_CreateCursor(data.data(), mask.data(), n, n, cursor.hotX(), cursor.hotY());
    if (!m_impl->onX11) wayland::removeSharedMemoryNames();
    if (!c) return 0;
    m_impl->cursors.push_back(c);
    return static_cast<ui::CursorId>(m_impl->cursors.size());
}

void SdlHost::setCursor(ui::CursorId cursor) {
    // SDL gives every window of ours the shape, the foreign one included: not ours to change.
    if (m_impl->foreign || m_impl->lost()) return;
    SDL_Cursor* c = cursor > 0 && cursor <= m_impl->cursors.size() ? m_impl->cursors[cursor - 1]
                                                                   : SDL_GetDefaultCursor();
    if (c) SDL_SetCursor(c);
}

void SdlHost::showPointer(bool visible) {
    if (m_impl->foreign || m_impl->lost()) return;
    SDL_ShowCursor(visible ? SDL_ENABLE : SDL_DISABLE);
}

void SdlHost::warpPointer(int x, int y) {
    if (m_impl->foreign || m_impl->lost() || !m_impl->abilities.movePointer) return;
    SDL_WarpMouseGlobal(x, y);
}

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
    SDL_Surface* s = surfaceOf(id, w);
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
    if (updateRects(id, w, parts.data(), static_cast<int>(parts.size())) == 0) noteShown(w);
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
    noteShown(w);
}

void SdlHost::present(ui::WindowId window, const core::Bitmap& bitmap, int x, int y) {
    const core::Rect whole{0, 0, bitmap.width(), bitmap.height()};
    present(window, bitmap, x, y, std::span(&whole, 1));
}

void SdlHost::present(ui::WindowId window, const core::Bitmap& bitmap, int x, int y,
                      std::span<const core::Rect> rects) {
    if (m_impl->isOutputs(window)) {
        // Each output's window shows its part of the picture.
        for (const auto& part : m_impl->outputs->parts())
            present(part.id, bitmap, x - part.area.x, y - part.area.y, rects);
        return;
    }
    SDL_Window* w = m_impl->window(window);
    if (!w || bitmap.empty()) return;
    // The texture is drawn whole each time, so it takes the whole bitmap.
    if (m_impl->options.useTexture) m_impl->presentTexture(window, w, bitmap, x, y);
    else m_impl->presentSurface(window, w, bitmap, x, y, rects);
}

core::BitmapView SdlHost::drawTarget(ui::WindowId window, int x, int y, int width, int height) {
    if (m_impl->isOutputs(window)) {
        // Only a picture wholly on one output has pixels of one window under it.
        for (const auto& part : m_impl->outputs->parts())
            if (core::intersection(part.area, {x, y, width, height}) == core::Rect{x, y, width, height})
                return drawTarget(part.id, x - part.area.x, y - part.area.y, width, height);
        return {};
    }
    SDL_Window* w = m_impl->window(window);
    if (!w || m_impl->options.useTexture || width <= 0 || height <= 0) return {};
    SDL_Surface* s = m_impl->surfaceOf(window, w);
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
    if (m_impl->isOutputs(window)) {
        for (const auto& part : m_impl->outputs->parts())
            presentTarget(part.id, x - part.area.x, y - part.area.y, rects);
        return;
    }
    SDL_Window* w = m_impl->window(window);
    SDL_Surface* s = w ? m_impl->surfaceOf(window, w) : nullptr;
    if (!s) return;
    m_impl->surfaced.insert(window);
    std::vector<SDL_Rect> parts = windowParts(rects, std::nullopt, x, y, s->w, s->h);
    if (!parts.empty() && m_impl->updateRects(window, w, parts.data(), static_cast<int>(parts.size())) == 0)
        m_impl->noteShown(w);
}

bool SdlHost::presentEnlarged(ui::WindowId window, const core::Bitmap& bitmap, int x, int y,
                              std::span<const core::Rect> rects, int scale) {
    // On Wayland the compositor's own enlargement may filter the pixels: ours stays.
    SDL_Window* w = m_impl->window(window);
    if (!w || !m_impl->onX11 || m_impl->options.useTexture) return false;
    auto [it, added] = m_impl->enlargers.try_emplace(window);
    if (added) it->second = x11::ServerEnlarger::create(w, m_impl->options.serverEnlargesInSoftware);
    if (!it->second || !it->second->show(bitmap, x, y, rects, scale)) return false;
    m_impl->noteShown(w);
    return true;
}

ui::Size SdlHost::screenSize() const {
    // On Wayland in the outputs' own pixels, as monitors() has them.
    const core::Rect r = ui::coveringBounds(m_impl->onX11 ? m_impl->monitors() : monitors());
    return {r.w, r.h};
}

std::vector<core::Rect> SdlHost::monitors() const {
    if (m_impl->lost()) return {};
    if (m_impl->outputs) return m_impl->outputs->outputs();
    // On X, RandR's list also holds monitors that share one output; SDL's has one per output.
    const char* driver = SDL_GetCurrentVideoDriver();
    if (driver && std::string_view(driver) == "x11")
        if (std::vector<core::Rect> listed = x11::listedMonitors(); !listed.empty()) return listed;
    if (!m_impl->onX11) return m_impl->inOutputPixels(m_impl->monitors());
    return m_impl->monitors();
}

std::optional<core::Point> SdlHost::pointerPosition() const {
    if (m_impl->lost()) return std::nullopt;
    core::Point p;
    SDL_GetGlobalMouseState(&p.x, &p.y);
    return p;
}

// --- The display: every monitor, someone else's window, the connection --------------

std::vector<core::Rect> SdlHost::Impl::monitors() const {
    std::vector<core::Rect> list;
    if (lost()) return list;
    const int count = SDL_GetNumVideoDisplays();
    for (int i = 0; i < count; ++i) {
        SDL_Rect r{0, 0, 0, 0};
        if (SDL_GetDisplayBounds(i, &r) == 0) list.push_back({r.x, r.y, r.w, r.h});
    }
    return list;
}

std::vector<core::Rect> SdlHost::Impl::inOutputPixels(std::vector<core::Rect> logical) const {
    const std::vector<wayland::OutputMode> modes = wayland::listedOutputs().outputs;
    for (std::size_t i = 0; i < logical.size() && i < modes.size(); ++i) {
        core::Rect& r = logical[i];
        const wayland::OutputMode& o = modes[i];
        if (r.w <= 0 || r.h <= 0 || o.width <= 0 || o.height <= 0) continue;
        r = {static_cast<int>(std::int64_t{r.x} * o.width / r.w), static_cast<int>(std::int64_t{r.y} * o.height / r.h),
             o.width, o.height};
    }
    return logical;
}

std::optional<wayland::PixelRatio> SdlHost::Impl::dialogRatioFor(const core::Rect& monitor) const {
    const wayland::OutputList listed = wayland::listedOutputs();
    const std::vector<wayland::OutputMode>& modes = listed.outputs;
    const std::vector<core::Rect> logical = monitors();
    const std::vector<core::Rect> pixels = inOutputPixels(logical);
    // The dialog's monitor, else the first: the compositor puts it where it likes.
    std::size_t at = 0;
    for (std::size_t i = 0; i < pixels.size(); ++i)
        if (pixels[i] == monitor) at = i;
    if (at >= modes.size() || at >= logical.size()) return std::nullopt;
    const wayland::OutputMode& o = modes[at];
    const core::Rect& r = logical[at];
    if (o.width <= r.w || r.w <= 0 || r.h <= 0) return std::nullopt;
    const int g = std::gcd(o.width, r.w);
    const wayland::PixelRatio ratio{o.width / g, r.w / g};
    // One ratio both ways, in steps of a few pixels; a fraction needs a viewport.
    if (std::int64_t{o.height} * ratio.den != std::int64_t{r.h} * ratio.num || ratio.den > 8) return std::nullopt;
    if (ratio.den > 1 && !listed.viewporter) return std::nullopt;
    return ratio;
}

SDL_Window* SdlHost::Impl::createCovering(const ui::WindowSpec& spec) {
    // One window over every monitor. SDL's full-screen state would cover one monitor
    // only, so the window is made at the monitors' bounds and left to no window manager
    // (override-redirect, as savers' windows are): it lies over panels and docks, and
    // it takes the keyboard and pointer itself when shown.
    // RandR's list, as monitors() gives it to the layers above, which lay the scenes out
    // over these bounds.
    std::vector<core::Rect> listed = x11::listedMonitors();
    if (listed.empty()) listed = monitors();
    core::Rect r = ui::coveringBounds(listed);
    if (r.empty()) r = {0, 0, 640, 480};
    const Uint32 flags = SDL_WINDOW_HIDDEN | SDL_WINDOW_BORDERLESS | SDL_WINDOW_ALWAYS_ON_TOP |
                         SDL_WINDOW_SKIP_TASKBAR;
    SDL_SetHint(SDL_HINT_X11_FORCE_OVERRIDE_REDIRECT, "1");
    SDL_Window* w = SDL_CreateWindow(spec.caption.c_str(), r.x, r.y, r.w, r.h, flags);
    SDL_SetHint(SDL_HINT_X11_FORCE_OVERRIDE_REDIRECT, "0");
    if (w) {
        grab.prepare(w);
        covering.insert(SDL_GetWindowID(w));
    }
    monitorWatch.start(std::move(listed), SDL_GetTicks64());
    return w;
}

SDL_Window* SdlHost::Impl::createForeign(const ui::WindowSpec& spec) {
    if (!onX11 || foreign != 0 || spec.foreignWindow == 0 || !x11::windowExists(spec.foreignWindow))
        return nullptr;
    SDL_Window* w = SDL_CreateWindowFrom(reinterpret_cast<const void*>(spec.foreignWindow));
    if (!w) return nullptr;
    x11::selectForeignEvents(w);
    // DestroyNotify comes only as a system event.
    SDL_EventState(SDL_SYSWMEVENT, SDL_ENABLE);
    foreign = SDL_GetWindowID(w);
    foreignXid = spec.foreignWindow;
    surfaced.insert(foreign);
    return w;
}

std::optional<HostEvent> SdlHost::Impl::displayEvent(const SDL_Event& e) {
    const auto gone = [this] {
        foreignGoneReported = true;
        // A server that is ending destroys every window before it drops our connection:
        // the window is gone by its owner only if the server still answers (else the
        // connection is lost now, and pollEvent says so instead).
        x11::serverAnswers();
        return HostEvent::of(HostEvent::Type::CloseRequest, foreign);
    };
    if (foreign && !foreignGoneReported && x11::windowFailed(foreignXid)) return gone();
    switch (e.type) {
    case SDL_QUIT:
        // With SDL's own signal handlers and last-window quit off, its quit event comes
        // only from a broken Wayland connection.
        if (!onX11 && !waylandLost) {
            waylandLost = true;
            sayDisplayLost();
        }
        break;
    case SDL_DISPLAYEVENT:
        monitorWatch.lookSoon();
        break;
    case SDL_SYSWMEVENT:
        if (foreign && !foreignGoneReported && e.syswm.msg && x11::isDestroyNotify(*e.syswm.msg, foreignXid))
            return gone();
        break;
    case SDL_MOUSEWHEEL:
        // A turn of the wheel is a press of a button that is never released.
        if (e.wheel.which == SDL_TOUCH_MOUSEID) break;
        {
            int x = 0, y = 0;
            SDL_GetMouseState(&x, &y);
            HostEvent wheel = HostEvent::of(HostEvent::Type::MouseDown, e.wheel.windowID, x, y);
            wheel.button = ui::MouseButton::Wheel;
            wheel.wheel = e.wheel.direction == SDL_MOUSEWHEEL_FLIPPED ? -e.wheel.y : e.wheel.y;
            return wheel;
        }
    default: break;
    }
    return std::nullopt;
}

std::optional<HostEvent> SdlHost::Impl::monitorsChanged(const SdlHost& host) {
    if (covering.empty() || lost()) return std::nullopt;
    if (outputs) {
        if (!monitorWatch.due(SDL_GetTicks64())) return std::nullopt;
        bool changed = false;
        for (const ui::WindowId gone : outputs->follow(changed)) forget(gone);
        giveOutputsMemory();
        if (!changed) return std::nullopt;
        return HostEvent::of(HostEvent::Type::MonitorsChanged);
    }
    if (!monitorWatch.changed(SDL_GetTicks64(), [&host] { return host.monitors(); })) return std::nullopt;
    if (onX11) {
        // The one window over every monitor takes their new bounds (Resized follows).
        const core::Rect r = ui::coveringBounds(monitorWatch.last());
        for (const ui::WindowId id : covering) {
            if (SDL_Window* w = window(id)) {
                SDL_SetWindowPosition(w, r.x, r.y);
                SDL_SetWindowSize(w, r.w, r.h);
            }
        }
    }
    return HostEvent::of(HostEvent::Type::MonitorsChanged);
}

SDL_Window* SdlHost::Impl::grabWindow() const {
    for (const ui::WindowId id : covering)
        if (SDL_Window* w = window(id); w && (SDL_GetWindowFlags(w) & SDL_WINDOW_SHOWN)) return w;
    return nullptr;
}

} // namespace jk::sdl
