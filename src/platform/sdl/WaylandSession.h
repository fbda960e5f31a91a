#pragma once
// The Wayland side of the SDL host. SDL's Wayland driver does the drawing and the
// input itself; what is left here is finding out, before SDL starts, whether a
// compositor answers at all, the way the Wayland client library finds its socket; and
// tidying up after SDL's pointer shapes.

struct SDL_Window;

namespace jk::sdl::wayland {

/// Asks the compositor to show the full-screen window on the output of its own choice
/// (the one with the focus) rather than on SDL's first output. For a window that SDL
/// has just shown full screen, before its first picture; nothing off Wayland.
void fullScreenWhereTheCompositorChooses(SDL_Window* window);

/// SDL 2.26 leaves behind, in XDG_RUNTIME_DIR, the file that backs each pointer shape it
/// makes (sdl-shared-*), one per shape and run. The memory needs no name once mapped:
/// this removes the names of those this process maps, and no other files.
void removeSharedMemoryNames();

/// Whether a compositor accepts a connection at WAYLAND_SOCKET, or at WAYLAND_DISPLAY
/// (wayland-0 when unset) in XDG_RUNTIME_DIR. The probe's connection is closed again.
bool compositorAnswers();

} // namespace jk::sdl::wayland
