#include "platform/sdl/WaylandSession.h"

#include <SDL.h>
#include <SDL_syswm.h>

#include <wayland-client.h>

#include "platform/kernel/Stderr.h"

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstdint>
#include <cstring>
#include <algorithm>
#include <fstream>
#include <set>
#include <string>

#include <fcntl.h>
#include <poll.h>
#include <sys/mman.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

namespace jk::sdl::wayland {

namespace {

// The probe's connection, kept open for the run; -1 without one.
volatile int g_keptFd = -1;
wl_display* g_kept = nullptr;
std::atomic<bool> g_probing{false};

extern "C" void onLog(const char* format, va_list arguments) {
    if (g_probing || displayGone()) return;
    char line[512];
    std::vsnprintf(line, sizeof line, format, arguments);
    std::string text = line;
    while (!text.empty() && text.back() == '\n') text.pop_back();
    kernel::sayLine(text);
}

void onSyncDone(void* data, wl_callback*, std::uint32_t) { *static_cast<bool*>(data) = true; }
const wl_callback_listener kSyncListener{onSyncDone};

int msLeft(std::chrono::steady_clock::time_point until) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(until - std::chrono::steady_clock::now());
    return static_cast<int>(std::max<std::int64_t>(left.count(), 0));
}

// Connects to the socket with a time limit (a compositor too busy to accept fills
// its queue); -1 when it does not accept.
int connectWithin(const sockaddr_un& address, std::chrono::steady_clock::time_point until) {
    const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (fd < 0) return -1;
    if (connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
        pollfd writable{fd, POLLOUT, 0};
        int error = 0;
        socklen_t size = sizeof error;
        if ((errno != EAGAIN && errno != EINPROGRESS) || poll(&writable, 1, msLeft(until)) != 1 ||
            getsockopt(fd, SOL_SOCKET, SO_ERROR, &error, &size) != 0 || error != 0) {
            close(fd);
            return -1;
        }
    }
    // The client library expects a blocking socket, and every wait below is a poll.
    fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    return fd;
}

// A round trip on a new connection with a time limit: the compositor answers a sync.
bool roundTripWithin(wl_display* display, std::chrono::steady_clock::time_point until) {
    bool done = false;
    wl_callback* sync = wl_display_sync(display);
    if (!sync) return false;
    wl_callback_add_listener(sync, &kSyncListener, &done);
    const int fd = wl_display_get_fd(display);
    while (!done) {
        while (wl_display_prepare_read(display) != 0)
            if (wl_display_dispatch_pending(display) < 0) break;
        if (done) {
            wl_display_cancel_read(display);
            break;
        }
        if (wl_display_flush(display) < 0 && errno != EAGAIN) {
            wl_display_cancel_read(display);
            break;
        }
        pollfd readable{fd, POLLIN, 0};
        if (poll(&readable, 1, msLeft(until)) != 1 || !(readable.revents & POLLIN)) {
            wl_display_cancel_read(display);
            break;
        }
        if (wl_display_read_events(display) < 0 || wl_display_dispatch_pending(display) < 0) break;
    }
    wl_callback_destroy(sync);
    return done;
}

} // namespace

void installLogHandler() { wl_log_set_handler_client(onLog); }

bool compositorAnswers(int timeoutMs) {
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
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    const int fd = connectWithin(address, until);
    if (fd < 0) return false;
    g_probing = true;
    wl_display* display = wl_display_connect_to_fd(fd);  // the display owns the socket now
    if (!display) {  // the library closed the socket
        g_probing = false;
        return false;
    }
    const bool answered = roundTripWithin(display, until);
    g_probing = false;
    if (!answered) {
        wl_display_disconnect(display);
        return false;
    }
    // Never read again, and closed by the process's end (or by a probe made again).
    g_keptFd = fd;
    if (g_kept) wl_display_disconnect(g_kept);
    g_kept = display;
    return true;
}

bool displayGone() {
    const int fd = g_keptFd;
    if (fd < 0) return false;
    // Only the compositor's closing of the kept connection shows; what it may still
    // have sent stays unread.
    pollfd kept{fd, POLLRDHUP, 0};
    return poll(&kept, 1, 0) > 0 && (kept.revents & (POLLHUP | POLLRDHUP | POLLERR)) != 0;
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
