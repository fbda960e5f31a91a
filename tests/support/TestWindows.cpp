#include "support/TestWindows.h"

#include <X11/Xlib.h>

namespace jk::test {
namespace {

Display* dpy(void* display) { return static_cast<Display*>(display); }

// The windows are the test's; the saver may destroy nothing of them, but a test that
// looks at a destroyed one must not end the test program.
int ignoreErrors(Display*, XErrorEvent*) { return 0; }

constexpr unsigned long kGrey = 0x808080;

} // namespace

TestWindows::TestWindows(const std::string& display) : m_display(XOpenDisplay(display.c_str())) {
    XSetErrorHandler(ignoreErrors);
}

TestWindows::~TestWindows() {
    if (m_display) XCloseDisplay(dpy(m_display));
}

std::uint64_t TestWindows::create(int x, int y, int width, int height) {
    Display* d = dpy(m_display);
    if (!d) return 0;
    XSetWindowAttributes attributes{};
    attributes.background_pixel = kGrey;
    const Window w = XCreateWindow(d, DefaultRootWindow(d), x, y, static_cast<unsigned>(width),
                                   static_cast<unsigned>(height), 0, CopyFromParent, InputOutput,
                                   CopyFromParent, CWBackPixel, &attributes);
    XMapRaised(d, w);
    XSync(d, False);
    return w;
}

WindowState TestWindows::state(std::uint64_t window) {
    Display* d = dpy(m_display);
    WindowState s;
    XWindowAttributes a;
    if (!d || !XGetWindowAttributes(d, static_cast<Window>(window), &a)) return s;
    s = {a.x, a.y, a.width, a.height, a.map_state != IsUnmapped, true};
    return s;
}

std::vector<std::uint64_t> TestWindows::topLevel() {
    Display* d = dpy(m_display);
    std::vector<std::uint64_t> list;
    Window root = 0, parent = 0;
    Window* children = nullptr;
    unsigned count = 0;
    if (!d || !XQueryTree(d, DefaultRootWindow(d), &root, &parent, &children, &count)) return list;
    for (unsigned i = 0; i < count; ++i) list.push_back(children[i]);
    if (children) XFree(children);
    return list;
}

void TestWindows::resize(std::uint64_t window, int width, int height) {
    if (Display* d = dpy(m_display)) {
        XResizeWindow(d, static_cast<Window>(window), static_cast<unsigned>(width),
                      static_cast<unsigned>(height));
        XSync(d, False);
    }
}

void TestWindows::destroy(std::uint64_t window) {
    if (Display* d = dpy(m_display)) {
        XDestroyWindow(d, static_cast<Window>(window));
        XSync(d, False);
    }
}

} // namespace jk::test
