#include "platform/sdl/WaylandSession.h"

#include <cstdlib>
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
