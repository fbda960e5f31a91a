#pragma once
// The Wayland side of the SDL host. SDL's Wayland driver does the drawing and the
// input itself; what is left here is finding out, before SDL starts, whether a
// compositor answers at all, the way the Wayland client library finds its socket.

namespace jk::sdl::wayland {

/// Whether a compositor accepts a connection at WAYLAND_SOCKET, or at WAYLAND_DISPLAY
/// (wayland-0 when unset) in XDG_RUNTIME_DIR. The probe's connection is closed again.
bool compositorAnswers();

} // namespace jk::sdl::wayland
