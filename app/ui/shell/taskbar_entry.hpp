#pragma once

#include <QWidget>

namespace quorvane::ui {

// The taskbar side of DockPresence on X11: an accessory program keeps its
// windows out of the taskbar (_NET_WM_STATE_SKIP_TASKBAR), a regular one
// shows them. Does nothing on other window systems.
struct TaskbarEntry {
    static void setSkipped(QWidget& window, bool skipped);
    // Whether the window manager's state of the window lists it as skipped.
    static bool isSkipped(const QWidget& window);
};

}  // namespace quorvane::ui
