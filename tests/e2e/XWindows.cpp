/*
 * Looks for one window among the direct children of the root window, reads its state from
 * attributes and properties through plain Xlib calls, and can post a close request to it. The
 * constructor opens the connection and the destructor closes it. Both queries test the handle
 * first, so a display that did not open gives an empty or false result. Nothing is cached: each
 * search asks the server again.
 */
#include "XWindows.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <cstring>
#include <vector>

namespace jk::e2e {

namespace {

Display* dpy(void* d) { return static_cast<Display*>(d); }

/// The items of a property as longs (Xlib returns 32-bit items as longs), empty when absent.
std::vector<unsigned long> property(Display* d, Window w, const char* name, Atom type) {
    Atom actual = None;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    std::vector<unsigned long> out;
    const Atom atom = XInternAtom(d, name, False);
    // The length counts 32-bit units, so at most 65536 items come back and a longer value is cut
    // there. A property of another type is returned with a count of zero, which leaves the result
    // empty.
    if (XGetWindowProperty(d, w, atom, 0, 1 << 16, False, type, &actual, &format, &count, &after,
                           &data) == Success &&
        data) {
        // Only format 32 is laid out as longs; reading 8-bit or 16-bit items this way would run
        // past the buffer.
        if (format == 32) {
            const auto* items = reinterpret_cast<const unsigned long*>(data);
            out.assign(items, items + count);
        }
        XFree(data);
    }
    return out;
}

// Prefers the UTF-8 _NET_WM_NAME and falls back to WM_NAME when that is absent or empty. The first
// is read up to 1024 units of 32 bits, which is 4096 bytes.
std::string caption(Display* d, Window w) {
    std::string out;
    Atom actual = None;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    const Atom utf8 = XInternAtom(d, "UTF8_STRING", False);
    if (XGetWindowProperty(d, w, XInternAtom(d, "_NET_WM_NAME", False), 0, 1024, False, utf8,
                           &actual, &format, &count, &after, &data) == Success &&
        data) {
        out.assign(reinterpret_cast<const char*>(data), count);
        XFree(data);
    }
    if (out.empty()) {
        char* name = nullptr;
        if (XFetchName(d, w, &name) && name) {
            out = name;
            XFree(name);
        }
    }
    return out;
}

} // namespace

XWindows::XWindows(const std::string& display) : m_display(XOpenDisplay(display.c_str())) {}

XWindows::~XWindows() {
    if (m_display) XCloseDisplay(dpy(m_display));
}

std::optional<XWindowInfo> XWindows::find(pid_t pid, const std::string& wanted) const {
    if (!m_display) return std::nullopt;
    Display* d = dpy(m_display);
    const Window root = DefaultRootWindow(d);
    Window rootOut = 0, parent = 0;
    Window* children = nullptr;
    unsigned int count = 0;
    if (!XQueryTree(d, root, &rootOut, &parent, &children, &count)) return std::nullopt;
    std::optional<XWindowInfo> found;
    // Children come in stacking order from the bottom up, so of several matches the lowest one
    // wins.
    for (unsigned int i = 0; i < count && !found; ++i) {
        const Window w = children[i];
        const auto pids = property(d, w, "_NET_WM_PID", XA_CARDINAL);
        // The emptiness test must precede pids[0], and the caption is fetched only for windows of
        // the right process.
        if (pids.empty() || static_cast<pid_t>(pids[0]) != pid || caption(d, w) != wanted) continue;
        XWindowAttributes attributes{};
        if (!XGetWindowAttributes(d, w, &attributes)) continue;
        XWindowInfo info;
        info.id = w;
        info.width = attributes.width;
        info.height = attributes.height;
        info.mapped = attributes.map_state == IsViewable;
        Window child = 0;
        // Translating the window's own origin gives the corner inside its border, whereas the
        // attributes' x and y give the border's outer corner.
        XTranslateCoordinates(d, w, root, 0, 0, &info.x, &info.y, &child);
        const Atom dialog = XInternAtom(d, "_NET_WM_WINDOW_TYPE_DIALOG", False);
        for (unsigned long type : property(d, w, "_NET_WM_WINDOW_TYPE", XA_ATOM))
            if (type == dialog) info.dialogType = true;
        info.hasIcon = !property(d, w, "_NET_WM_ICON", XA_CARDINAL).empty();
        const Atom above = XInternAtom(d, "_NET_WM_STATE_ABOVE", False);
        for (unsigned long state : property(d, w, "_NET_WM_STATE", XA_ATOM))
            if (state == above) info.above = true;
        XSizeHints hints{};
        long supplied = 0;
        // The limits mean something only when their flags are set. A 300 by 200 window counts as
        // fixed when both limits are 300 by 200, but not when the largest width is 400.
        if (XGetWMNormalHints(d, w, &hints, &supplied) && (hints.flags & PMinSize) &&
            (hints.flags & PMaxSize))
            info.fixedSize = hints.min_width == info.width && hints.max_width == info.width &&
                             hints.min_height == info.height && hints.max_height == info.height;
        Window owner = 0;
        if (XGetTransientForHint(d, w, &owner)) info.transientFor = owner;
        found = info;
    }
    if (children) XFree(children);
    return found;
}

bool XWindows::requestClose(unsigned long window) const {
    if (!m_display) return false;
    Display* d = dpy(m_display);
    XEvent event;
    std::memset(&event, 0, sizeof event);
    event.xclient.type = ClientMessage;
    event.xclient.window = window;
    event.xclient.message_type = XInternAtom(d, "WM_PROTOCOLS", False);
    event.xclient.format = 32;
    event.xclient.data.l[0] = static_cast<long>(XInternAtom(d, "WM_DELETE_WINDOW", False));
    event.xclient.data.l[1] = CurrentTime;
    // With an empty event mask the server delivers the event to the client that created the
    // window. A true result means the event was sent, not that the window has closed.
    const bool sent = XSendEvent(d, window, False, NoEventMask, &event) != 0;
    // Xlib buffers requests, so without the flush the message could wait until a later call.
    XFlush(d);
    return sent;
}

} // namespace jk::e2e
