#include "platform/sdl/WaylandSession.h"

#include <SDL.h>
#include <SDL_syswm.h>

#include <wayland-client.h>

#include <cerrno>
#include <cstdlib>
#include <cstdint>
#include <cstring>
#include <algorithm>
#include <fstream>
#include <set>
#include <string>

#include <sys/mman.h>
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

// --- Shared memory -----------------------------------------------------------------------

namespace {

// A buffer the compositor reads while it holds it: between our commit and its release.
struct Buffer {
    wl_buffer* buffer = nullptr;
    void* pixels = nullptr;
    std::size_t bytes = 0;
    bool busy = false;
    bool whole = true;             // holds nothing of the surface yet
    std::vector<SDL_Rect> behind;  // parts of the surface changed since it was last filled
};

// Enough for the compositor to hold one while we fill another and a third waits.
constexpr std::size_t kMostBuffers = 3;

void onRelease(void* data, wl_buffer*) { static_cast<Buffer*>(data)->busy = false; }
const wl_buffer_listener kBufferListener{onRelease};

void onGlobal(void* data, wl_registry* registry, std::uint32_t name, const char* interface, std::uint32_t) {
    if (std::strcmp(interface, wl_shm_interface.name) == 0)
        *static_cast<wl_shm**>(data) = static_cast<wl_shm*>(wl_registry_bind(registry, name, &wl_shm_interface, 1));
}
void onGlobalRemove(void*, wl_registry*, std::uint32_t) {}
const wl_registry_listener kRegistryListener{onGlobal, onGlobalRemove};

} // namespace

struct ShmSurface::Impl {
    SDL_Window* window = nullptr;
    wl_display* display = nullptr;
    wl_surface* target = nullptr;
    wl_event_queue* queue = nullptr;  // ours, so that SDL's dispatching never sees our objects
    wl_shm* shm = nullptr;
    SDL_Surface* pixels = nullptr;
    std::vector<std::unique_ptr<Buffer>> buffers;
    std::vector<SDL_Rect> unshown;  // changed since the last commit: its damage

    ~Impl() {
        dropBuffers();
        if (pixels) SDL_FreeSurface(pixels);
        if (shm) wl_shm_destroy(shm);
        if (queue) wl_event_queue_destroy(queue);
    }
    void dropBuffers() {
        for (auto& b : buffers) {
            if (b->buffer) wl_buffer_destroy(b->buffer);
            if (b->pixels) munmap(b->pixels, b->bytes);
        }
        buffers.clear();
    }
    Buffer* freeBuffer();
};

ShmSurface::ShmSurface(std::unique_ptr<Impl> impl) : m_impl(std::move(impl)) {}
ShmSurface::~ShmSurface() = default;

std::unique_ptr<ShmSurface> ShmSurface::create(SDL_Window* window) {
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (!window || !SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_WAYLAND) return nullptr;
    auto impl = std::make_unique<Impl>();
    impl->window = window;
    impl->display = info.info.wl.display;
    impl->target = info.info.wl.surface;
    if (!impl->display || !impl->target) return nullptr;
    impl->queue = wl_display_create_queue(impl->display);
    if (!impl->queue) return nullptr;
    auto* wrapper = static_cast<wl_display*>(wl_proxy_create_wrapper(impl->display));
    if (!wrapper) return nullptr;
    wl_proxy_set_queue(reinterpret_cast<wl_proxy*>(wrapper), impl->queue);
    wl_registry* registry = wl_display_get_registry(wrapper);
    wl_proxy_wrapper_destroy(wrapper);
    wl_registry_add_listener(registry, &kRegistryListener, &impl->shm);
    wl_display_roundtrip_queue(impl->display, impl->queue);
    wl_registry_destroy(registry);
    if (!impl->shm) return nullptr;
    return std::unique_ptr<ShmSurface>(new ShmSurface(std::move(impl)));
}

SDL_Surface* ShmSurface::surface() {
    Impl& m = *m_impl;
    int width = 0, height = 0;
    SDL_GetWindowSize(m.window, &width, &height);
    if (width <= 0 || height <= 0) return nullptr;
    if (m.pixels && m.pixels->w == width && m.pixels->h == height) return m.pixels;
    // A new size: new pixels and new buffers (the compositor may still read the old ones
    // until their release, which destroying them tells it to skip).
    m.dropBuffers();
    m.unshown.clear();
    if (m.pixels) SDL_FreeSurface(m.pixels);
    m.pixels = SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, SDL_PIXELFORMAT_RGB888);
    return m.pixels;
}

Buffer* ShmSurface::Impl::freeBuffer() {
    for (auto& b : buffers)
        if (!b->busy) return b.get();
    if (buffers.size() >= kMostBuffers) return nullptr;
    const int stride = pixels->pitch;
    const std::size_t bytes = static_cast<std::size_t>(stride) * static_cast<std::size_t>(pixels->h);
    const int fd = memfd_create("jangleshanks-frame", MFD_CLOEXEC);
    if (fd < 0) return nullptr;
    void* memory = MAP_FAILED;
    if (ftruncate(fd, static_cast<off_t>(bytes)) == 0)
        memory = mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
    if (memory == MAP_FAILED) {
        close(fd);
        return nullptr;
    }
    wl_shm_pool* pool = wl_shm_create_pool(shm, fd, static_cast<std::int32_t>(bytes));
    auto b = std::make_unique<Buffer>();
    b->buffer = wl_shm_pool_create_buffer(pool, 0, pixels->w, pixels->h, stride, WL_SHM_FORMAT_XRGB8888);
    wl_shm_pool_destroy(pool);
    close(fd);
    b->pixels = memory;
    b->bytes = bytes;
    wl_buffer_add_listener(b->buffer, &kBufferListener, b.get());
    buffers.push_back(std::move(b));
    return buffers.back().get();
}

bool ShmSurface::update(const SDL_Rect* rects, int count) {
    Impl& m = *m_impl;
    if (!m.pixels || count <= 0) return false;
    // Releases the compositor has sent, read by whoever read the connection last.
    wl_display_dispatch_queue_pending(m.display, m.queue);
    for (auto& b : m.buffers) b->behind.insert(b->behind.end(), rects, rects + count);
    m.unshown.insert(m.unshown.end(), rects, rects + count);
    Buffer* b = m.freeBuffer();
    if (!b) return false;  // all held: these parts go with the next update
    const auto copy = [&](const SDL_Rect& r) {
        const std::size_t rowBytes = static_cast<std::size_t>(r.w) * 4;
        for (int row = r.y; row < r.y + r.h; ++row) {
            const std::ptrdiff_t at = static_cast<std::ptrdiff_t>(row) * m.pixels->pitch + r.x * 4;
            std::memcpy(static_cast<std::uint8_t*>(b->pixels) + at, static_cast<std::uint8_t*>(m.pixels->pixels) + at,
                        rowBytes);
        }
    };
    if (b->whole) {
        copy({0, 0, m.pixels->w, m.pixels->h});
        b->whole = false;
    } else {
        for (const SDL_Rect& r : b->behind) copy(r);
    }
    b->behind.clear();
    if (b->behind.capacity() > 4096) b->behind.shrink_to_fit();
    wl_surface_attach(m.target, b->buffer, 0, 0);
    for (const SDL_Rect& r : m.unshown) wl_surface_damage(m.target, r.x, r.y, r.w, r.h);
    m.unshown.clear();
    wl_surface_commit(m.target);
    b->busy = true;
    return wl_display_flush(m.display) >= 0 || errno == EAGAIN;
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
