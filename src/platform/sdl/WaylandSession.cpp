#include "platform/sdl/WaylandSession.h"

#include <SDL.h>
#include <SDL_syswm.h>

#include <wayland-client.h>

#include <cstdlib>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <set>
#include <string>

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

namespace jk::sdl::wayland {

bool compositorAnswers() {
    // A socket handed over by the compositor that started us: the client library takes
    // it as it is, and probing would use it up.
    if (const char* handed = std::getenv("WAYLAND_SOCKET"); handed && *handed) return true;
    const char* name = std::getenv("WAYLAND_DISPLAY");
    std::string path = name && *name ? name : "wayland-0";
    if (path.front() != '/') {
        const char* runtime = std::getenv("XDG_RUNTIME_DIR");
        if (!runtime || !*runtime) return false;
        path = std::string(runtime) + "/" + path;
    }
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    if (path.size() >= sizeof address.sun_path) return false;
    std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
    const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return false;
    const bool answered = connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0;
    close(fd);
    return answered;
}

namespace {

// xdg_toplevel's set_fullscreen request (xdg-shell), whose one argument is the output:
// none lets the compositor choose. SDL 2.26 always names one, its first.
constexpr std::uint32_t kSetFullscreen = 11;

} // namespace

void fullScreenWhereTheCompositorChooses(SDL_Window* window) {
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (!window || !SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_WAYLAND) return;
    auto* toplevel = reinterpret_cast<wl_proxy*>(info.info.wl.xdg_toplevel);
    if (!toplevel || !info.info.wl.display) return;
    wl_proxy_marshal_flags(toplevel, kSetFullscreen, nullptr, wl_proxy_get_version(toplevel), 0,
                           static_cast<wl_proxy*>(nullptr));
    wl_display_flush(info.info.wl.display);
}

void removeSharedMemoryNames() {
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    if (!runtime || !*runtime) return;
    const std::string prefix = std::string(runtime) + "/sdl-shared-";
    std::set<std::string> names;
    std::ifstream maps("/proc/self/maps");
    for (std::string line; std::getline(maps, line);) {
        // The path is the last field; a file already removed is marked "(deleted)".
        const auto at = line.find(prefix);
        if (at != std::string::npos && line.find(" (deleted)", at) == std::string::npos)
            names.insert(line.substr(at));
    }
    for (const std::string& name : names) unlink(name.c_str());
}

} // namespace jk::sdl::wayland
