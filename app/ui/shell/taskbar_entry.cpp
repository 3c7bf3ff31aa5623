#include "app/ui/shell/taskbar_entry.hpp"

#include <QGuiApplication>
// Xlib after Qt, whose headers its macros break.
#include <X11/Xatom.h>
#include <X11/Xlib.h>

namespace quorvane::ui {
namespace {

Display* display() {
    auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    return x11 ? x11->display() : nullptr;
}

}  // namespace

void TaskbarEntry::setSkipped(QWidget& window, bool skipped) {
    Display* x = display();
    if (x == nullptr) return;
    const Window id = static_cast<Window>(window.winId());
    const Atom state = XInternAtom(x, "_NET_WM_STATE", False);
    const Atom skip = XInternAtom(x, "_NET_WM_STATE_SKIP_TASKBAR", False);
    // The window manager keeps the property of a mapped window; before that it is ours to set.
    if (window.isVisible()) {
        XEvent event{};
        event.xclient.type = ClientMessage;
        event.xclient.window = id;
        event.xclient.message_type = state;
        event.xclient.format = 32;
        event.xclient.data.l[0] = skipped ? 1 : 0;  // _NET_WM_STATE_ADD or _REMOVE
        event.xclient.data.l[1] = static_cast<long>(skip);
        event.xclient.data.l[3] = 1;  // from a normal program
        XSendEvent(x, DefaultRootWindow(x), False, SubstructureRedirectMask | SubstructureNotifyMask, &event);
    }
    // Without a window manager (or before mapping) the property itself carries it.
    Atom* atoms = nullptr;
    Atom type = 0;
    int format = 0;
    unsigned long count = 0;
    unsigned long after = 0;
    unsigned char* data = nullptr;
    std::vector<Atom> kept;
    if (XGetWindowProperty(x, id, state, 0, 64, False, XA_ATOM, &type, &format, &count, &after, &data) == Success &&
        data != nullptr) {
        atoms = reinterpret_cast<Atom*>(data);
        for (unsigned long i = 0; i < count; ++i) {
            if (atoms[i] != skip) kept.push_back(atoms[i]);
        }
        XFree(data);
    }
    if (skipped) kept.push_back(skip);
    XChangeProperty(x, id, state, XA_ATOM, 32, PropModeReplace, reinterpret_cast<unsigned char*>(kept.data()),
                    static_cast<int>(kept.size()));
    XFlush(x);
}

bool TaskbarEntry::isSkipped(const QWidget& window) {
    Display* x = display();
    if (x == nullptr) return false;
    const Atom state = XInternAtom(x, "_NET_WM_STATE", False);
    const Atom skip = XInternAtom(x, "_NET_WM_STATE_SKIP_TASKBAR", False);
    Atom type = 0;
    int format = 0;
    unsigned long count = 0;
    unsigned long after = 0;
    unsigned char* data = nullptr;
    bool found = false;
    if (XGetWindowProperty(x, static_cast<Window>(window.winId()), state, 0, 64, False, XA_ATOM, &type, &format,
                           &count, &after, &data) == Success &&
        data != nullptr) {
        const auto* atoms = reinterpret_cast<Atom*>(data);
        for (unsigned long i = 0; i < count; ++i) found = found || atoms[i] == skip;
        XFree(data);
    }
    return found;
}

}  // namespace quorvane::ui
