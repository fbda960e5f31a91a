#pragma once
// The X side of the SDL host, which SDL leaves to its caller: Xlib's own answer to a
// protocol error or a broken connection is to end the process, so the handlers here
// turn them into states the host reports; and the few requests SDL has no call for
// (input selection on someone else's window, grabbing the keyboard and pointer).
// Only this file's source includes Xlib.

#include <cstdint>

struct SDL_Window;
struct SDL_SysWMmsg;

namespace jk::sdl::x11 {

/// Whether an X server accepts a connection at DISPLAY; the probe's connection is closed again.
bool serverAnswers();

/// Installs the process's X error and connection handlers, before SDL opens the display.
/// A broken connection is said in one line on stderr.
void installHandlers();
/// Lets the connection of this window's display break without Xlib ending the process.
/// Until a window is watched, a broken connection ends the process at once with
/// exit code 1 and one line on stderr (there is nothing of ours to shut down yet).
void watchConnection(SDL_Window* window);
/// True once the connection to the display broke.
bool connectionLost();

/// Whether the display (DISPLAY) has a window of that id; asked on a connection of
/// its own, so that SDL never adopts a window that is not there.
bool windowExists(std::uint64_t xwindow);
/// Asks for the foreign window's structure and exposure events only: its owner may
/// hold the input events, and selecting them would fail.
void selectForeignEvents(SDL_Window* window);
/// True once a request on that window failed because it is gone (BadWindow, BadDrawable).
bool windowFailed(std::uint64_t xwindow);
/// True when the system event says that window was destroyed.
bool isDestroyNotify(const SDL_SysWMmsg& message, std::uint64_t xwindow);

/// Whether a window manager runs on the window's X screen: it then owns the screen's
/// WM_Sn selection. False off X11.
bool windowManagerRuns(SDL_Window* window);

/// Takes the keyboard and the pointer for the window, so that every key and button
/// reaches it whatever has the focus; true when both were taken.
bool grabInput(SDL_Window* window);

} // namespace jk::sdl::x11
