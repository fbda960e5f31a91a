#include "platform/sdl/X11Session.h"

#include <SDL.h>
#include <SDL_syswm.h>

#include <X11/Xlib.h>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <string>

#include <unistd.h>

namespace jk::sdl::x11 {
namespace {

// Set from Xlib's handlers, which may run inside any Xlib call.
volatile std::sig_atomic_t g_lost = 0;
Display* g_watched = nullptr;
// One foreign window per process: the one a failed request named last.
volatile unsigned long g_failedWindow = 0;

Display* displayOf(SDL_Window* window, ::Window* xwindow = nullptr) {
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (!window || !SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11)
        return nullptr;
    if (xwindow) *xwindow = info.info.x11.window;
    return info.info.x11.display;
}

void sayLost() {
    // Only async-signal-safe calls: this runs deep inside Xlib.
    const char* name = program_invocation_short_name;
    static const char kText[] = ": lost the connection to the display\n";
    if (write(STDERR_FILENO, name, std::strlen(name)) < 0) return;
    if (write(STDERR_FILENO, kText, sizeof kText - 1) < 0) return;
}

extern "C" int onError(Display*, XErrorEvent* error) {
    // A request on a window that is gone says the window's owner destroyed it. Any
    // other error is no reason for a saver to stop; Xlib's default would exit.
    if (error->error_code == BadWindow || error->error_code == BadDrawable)
        g_failedWindow = error->resourceid;
    return 0;
}

extern "C" int onConnectionError(Display* display) {
    if (!g_lost) sayLost();
    g_lost = 1;
    if (display == g_watched) return 0;  // onConnectionGone below lets Xlib's caller return
    _exit(1);
}

extern "C" void onConnectionGone(Display*, void*) {
    // Returning lets the Xlib call return with nothing done; every later call on this
    // connection returns at once, and the host reports the loss to the loop.
    g_lost = 1;
}

} // namespace

bool serverAnswers() {
    Display* display = XOpenDisplay(nullptr);
    if (!display) return false;
    XCloseDisplay(display);
    return true;
}

void installHandlers() {
    XSetErrorHandler(onError);
    XSetIOErrorHandler(onConnectionError);
}

void watchConnection(SDL_Window* window) {
    Display* display = displayOf(window);
    if (!display || display == g_watched) return;
    XSetIOErrorExitHandler(display, onConnectionGone, nullptr);
    g_watched = display;
}

bool connectionLost() { return g_lost != 0; }

bool windowExists(std::uint64_t xwindow) {
    Display* display = XOpenDisplay(nullptr);
    if (!display) return false;
    XWindowAttributes attributes;
    g_failedWindow = 0;
    const Status found = XGetWindowAttributes(display, static_cast<::Window>(xwindow), &attributes);
    XCloseDisplay(display);
    g_failedWindow = 0;
    return found != 0;
}

void selectForeignEvents(SDL_Window* window) {
    ::Window xwindow = 0;
    if (Display* display = displayOf(window, &xwindow)) {
        XSelectInput(display, xwindow, StructureNotifyMask | ExposureMask);
        XFlush(display);
    }
}

bool windowFailed(std::uint64_t xwindow) { return xwindow != 0 && g_failedWindow == xwindow; }

bool isDestroyNotify(const SDL_SysWMmsg& message, std::uint64_t xwindow) {
    if (message.subsystem != SDL_SYSWM_X11) return false;
    const XEvent& event = message.msg.x11.event;
    return event.type == DestroyNotify && event.xdestroywindow.window == xwindow;
}

bool windowManagerRuns(SDL_Window* window) {
    Display* display = displayOf(window);
    if (!display) return false;
    const std::string selection = "WM_S" + std::to_string(DefaultScreen(display));
    const Atom atom = XInternAtom(display, selection.c_str(), False);
    return atom != None && XGetSelectionOwner(display, atom) != None;
}

bool grabInput(SDL_Window* window) {
    ::Window xwindow = 0;
    Display* display = displayOf(window, &xwindow);
    if (!display) return false;
    // Owner events: our own windows (a message box above the saver) still get theirs.
    const int keyboard = XGrabKeyboard(display, xwindow, True, GrabModeAsync, GrabModeAsync, CurrentTime);
    const unsigned mask = ButtonPressMask | ButtonReleaseMask | PointerMotionMask;
    const int pointer = XGrabPointer(display, xwindow, True, mask, GrabModeAsync, GrabModeAsync,
                                     None, None, CurrentTime);
    XFlush(display);
    return keyboard == GrabSuccess && pointer == GrabSuccess;
}

} // namespace jk::sdl::x11
